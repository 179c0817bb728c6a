#include "Connection.hpp"

#include "Duelink.hpp"
#include "DuelinkListener.hpp"

#include <cctype>
#include <chrono>
#include <exception>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

namespace {

constexpr std::chrono::seconds PING_INTERVAL{15};
// Gives the server a moment between a move and the next line of the same game.
constexpr std::chrono::milliseconds SEND_PAUSE{100};

void trim(std::string& text)
{
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t end = text.size();
    while (end > 0 && isSpace(text[end - 1])) {
        --end;
    }
    std::size_t begin = 0;
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    text = text.substr(begin, end - begin);
}

} // namespace

// The wrapper's listener on its clients: forwards every event, on the thread that raised
// it, to the wrapper's handler of that event. The wrapper outlives every call: its
// destructor stops the client, which joins the thread that makes the calls.
class ClientToConnectionBridge : public DuelinkListener {
public:
    explicit ClientToConnectionBridge(Connection& connection) : connection(connection) {}

    void started() override { connection.onClientStarted(); }
    void stopped() override { connection.onClientStopped(); }
    void connecting() override { connection.onClientConnecting(); }
    void connected() override { connection.onClientConnected(); }
    void connectFailed(const std::string& reason) override { connection.onClientConnectFailed(reason); }
    void disconnected() override { connection.onClientDisconnected(); }
    void loggedIn() override { connection.onClientLoggedIn(); }
    void error(const std::string& reason) override { connection.onClientError(reason); }
    void aiAvailable(const AiId& aiId, const Username& username, const AiName& aiName) override
    {
        connection.onClientAiAvailable(aiId, username, aiName);
    }
    void aiUnavailable(const AiId& aiId) override { connection.onClientAiUnavailable(aiId); }
    void gameStarted(int gameNumber, const GameId& gameId) override
    {
        connection.onClientGameStarted(gameNumber, gameId);
    }
    void gameRequest(const GameId& gameId, const AiName& aiName, bool isBlack, const Username& opponentUsername,
                     const AiName& opponentAiName) override
    {
        connection.onClientGameRequest(gameId, aiName, isBlack, opponentUsername, opponentAiName);
    }
    void gameAbandoned(const GameId& gameId) override { connection.onClientGameAbandoned(gameId); }
    void gameMove(const GameId& gameId, int x, int y) override { connection.onClientGameMove(gameId, x, y); }
    void pongReceived() override { connection.onClientPongReceived(); }

private:
    Connection& connection;
};

Connection::Connection() : bridge(std::make_shared<ClientToConnectionBridge>(*this))
{
    qRegisterMetaType<ConnectionStatus>();
    qRegisterMetaType<AiId>();
    qRegisterMetaType<AiName>();
    qRegisterMetaType<GameId>();
    qRegisterMetaType<Username>();
}

// No worker runs here: each shares ownership of the wrapper. The bridge goes first, so
// what the client reports while it stops reaches nobody; stopping joins the client's
// threads, which by the rule in ReceiverTeardown.hpp are not parked on this thread.
Connection::~Connection()
{
    bridge.reset();
    client.reset();
}

bool Connection::connect(std::string usernameText, std::string hostText, std::string portText,
                         std::vector<std::string> offeredAis)
{
    return startWorker("Unable to connect: ",
                       [usernameText = std::move(usernameText), hostText = std::move(hostText),
                        portText = std::move(portText), offeredAis = std::move(offeredAis)](Connection& self) mutable {
                           self.runConnectWorker(std::move(usernameText), std::move(hostText), std::move(portText),
                                                 std::move(offeredAis));
                       });
}

bool Connection::disconnect()
{
    return startWorker("Unable to disconnect: ", [](Connection& self) { self.runDisconnectWorker(); });
}

void Connection::waitForWorkers()
{
    workers.waitForAll();
}

// A worker keeps the wrapper alive for as long as it runs, so a detached worker never
// meets a destroyed wrapper. Workers run one after another in request order, so two of
// them never create, start, stop or release the client at once, and a quick connect then
// disconnect ends disconnected.
bool Connection::startWorker(const std::string& failurePrefix, std::function<void(Connection&)> work)
{
    try {
        createThread(workers.chain([self = shared_from_this(), work = std::move(work)] {
            try {
                work(*self);
            } catch (...) {
                // Nothing may leave a detached thread; the workers report their own failures.
            }
        })).detach();
        return true;
    } catch (const std::exception& exception) {
        // The caller is the GUI thread, which the blocking signals would wait for: the
        // text is stored for the caller to show, bypassing the error lock since this is a
        // new request of the user's, and the status stays what it is, since without a
        // worker no client was started or stopped.
        const std::lock_guard lock(stateMutex);
        errorMessage = failurePrefix + exception.what();
        return false;
    }
}

std::thread Connection::createThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

void Connection::runConnectWorker(std::string usernameText, std::string hostText, std::string portText,
                                  std::vector<std::string> offeredAis)
{
    clearErrorMessage();
    setConnectionStatus(ConnectionStatus::connecting);

    trim(usernameText);
    if (usernameText.empty()) {
        reportConnectFailure("Must specify a username");
        return;
    }
    std::optional<Username> username;
    try {
        username.emplace(usernameText);
    } catch (const InvalidUsernameException&) {
        reportConnectFailure("Invalid username");
        return;
    }

    trim(hostText);
    if (hostText.empty()) {
        reportConnectFailure("Must specify a host");
        return;
    }

    // Ordinary extraction: leading blanks and a sign are taken, trailing text
    // is ignored, and a number outside int fails the stream.
    std::istringstream portReader(portText);
    int portNumber = 0;
    if (!(portReader >> portNumber)) {
        reportConnectFailure("Invalid port number; must be between 0-65535");
        return;
    }
    std::optional<Port> port;
    try {
        port.emplace(portNumber);
    } catch (const InvalidPortException&) {
        reportConnectFailure("Invalid port number; must be between 0-65535");
        return;
    }

    std::vector<AiName> offeredAiNames;
    try {
        for (const std::string& offeredAi : offeredAis) {
            offeredAiNames.emplace_back(offeredAi);
        }
    } catch (const InvalidAiNameException&) {
        reportConnectFailure("Invalid AI name");
        return;
    }

    // A client that cannot be built leaves the earlier one alone, as a failed
    // validation does; one that cannot be started is released at once, so the
    // next attempt begins from a clean slate. Either way the attempt ends
    // disconnected with the reason as the text.
    std::unique_ptr<Duelink> newClient;
    try {
        newClient = createClient(hostText, *port, *username, offeredAiNames);
    } catch (const std::exception& exception) {
        reportConnectFailure(std::string("Unable to create the connection: ") + exception.what());
        return;
    } catch (...) {
        reportConnectFailure("Unable to create the connection");
        return;
    }

    std::unique_ptr<Duelink> previousClient;
    Duelink* startingClient = newClient.get();
    {
        const std::lock_guard lock(clientMutex);
        previousClient = std::exchange(client, std::move(newClient));
    }
    // Destroyed outside the lock: it stops, and its events reach the handlers.
    previousClient.reset();

    startingClient->addObserver(bridge);
    // Only workers release the client, one at a time, so it stays alive here
    // without the lock, which start must not run under.
    std::string startFailure;
    try {
        startingClient->start();
    } catch (const std::exception& exception) {
        startFailure = std::string("Unable to start the connection: ") + exception.what();
    } catch (...) {
        startFailure = "Unable to start the connection";
    }
    if (!startFailure.empty()) {
        std::unique_ptr<Duelink> failedClient;
        {
            const std::lock_guard lock(clientMutex);
            failedClient = std::move(client);
        }
        failedClient.reset();
        reportConnectFailure(startFailure);
    }
}

void Connection::runDisconnectWorker()
{
    std::unique_ptr<Duelink> releasedClient;
    {
        const std::lock_guard lock(clientMutex);
        releasedClient = std::move(client);
    }
    // Stopping it (by destroying it) reports disconnected and stopped through
    // the bridge, outside every lock of this wrapper.
    releasedClient.reset();
    setConnectionStatus(ConnectionStatus::disconnected);
    clearErrorMessage();
}

void Connection::reportConnectFailure(const std::string& text)
{
    setErrorMessage(text);
    setConnectionStatus(ConnectionStatus::disconnected);
}

std::unique_ptr<Duelink> Connection::createClient(const std::string& host, const Port& port, const Username& username,
                                                  const std::vector<AiName>& offeredAiNames)
{
    return std::make_unique<Duelink>(host, port, username, offeredAiNames, PING_INTERVAL);
}

ConnectionStatus Connection::getConnectionStatus() const
{
    const std::lock_guard lock(stateMutex);
    return status;
}

std::string Connection::getErrorMessage() const
{
    const std::lock_guard lock(stateMutex);
    return errorMessage;
}

void Connection::startGame(int gameNumber, const AiId& aiId, bool isBlack, const AiName& opponentAiName)
{
    const std::lock_guard lock(clientMutex);
    if (client) {
        client->startGame(gameNumber, aiId, isBlack, opponentAiName);
    }
}

void Connection::sendGameMove(const GameId& gameId, int x, int y)
{
    std::this_thread::sleep_for(SEND_PAUSE);
    const std::lock_guard lock(clientMutex);
    if (client) {
        client->sendGameMove(gameId, x, y);
    }
}

void Connection::sendGameEnded(const GameId& gameId)
{
    std::this_thread::sleep_for(SEND_PAUSE);
    const std::lock_guard lock(clientMutex);
    if (client) {
        client->sendGameEnded(gameId);
    }
}

void Connection::setConnectionStatus(ConnectionStatus newStatus)
{
    {
        const std::lock_guard lock(stateMutex);
        status = newStatus;
    }
    emit onConnectionStatusChanged(newStatus);
}

void Connection::setErrorMessage(const std::string& newErrorMessage)
{
    {
        const std::lock_guard lock(stateMutex);
        if (errorMessageLocked) {
            return;
        }
        errorMessage = newErrorMessage;
    }
    emit onErrorMessageChanged();
}

void Connection::clearErrorMessage()
{
    setErrorMessage(std::string());
}

void Connection::onClientStarted() {}

void Connection::onClientStopped() {}

void Connection::onClientConnecting()
{
    setConnectionStatus(ConnectionStatus::connecting);
    {
        const std::lock_guard lock(stateMutex);
        errorMessageLocked = false;
    }
    clearErrorMessage();
}

void Connection::onClientConnected()
{
    setConnectionStatus(ConnectionStatus::connected);
    clearErrorMessage();
}

void Connection::onClientConnectFailed(const std::string& reason)
{
    setConnectionStatus(ConnectionStatus::disconnected);
    setErrorMessage(reason);
}

void Connection::onClientDisconnected()
{
    setConnectionStatus(ConnectionStatus::disconnected);
}

void Connection::onClientLoggedIn()
{
    setConnectionStatus(ConnectionStatus::connected);
    clearErrorMessage();
}

// The first reason stays on display until a later attempt's client reports
// connecting; storing it and locking happen in one step, so no other text can
// slip in between.
void Connection::onClientError(const std::string& reason)
{
    bool stored = false;
    {
        const std::lock_guard lock(stateMutex);
        if (!errorMessageLocked) {
            errorMessage = reason;
            stored = true;
        }
        errorMessageLocked = true;
    }
    if (stored) {
        emit onErrorMessageChanged();
    }
}

void Connection::onClientAiAvailable(const AiId& aiId, const Username& username, const AiName& aiName)
{
    emit onNetworkAiAvailable(aiId, username, aiName);
}

void Connection::onClientAiUnavailable(const AiId& aiId)
{
    emit onNetworkAiUnavailable(aiId);
}

void Connection::onClientGameStarted(int gameNumber, const GameId& gameId)
{
    emit onNetworkGameStarted(gameNumber, gameId);
}

void Connection::onClientGameRequest(const GameId& gameId, const AiName& aiName, bool isBlack,
                                     const Username& opponentUsername, const AiName& opponentAiName)
{
    emit onNetworkGameRequest(gameId, aiName, isBlack, opponentUsername, opponentAiName);
}

void Connection::onClientGameAbandoned(const GameId& gameId)
{
    emit onNetworkGameAbandoned(gameId);
}

void Connection::onClientGameMove(const GameId& gameId, int x, int y)
{
    emit onNetworkGameMove(gameId, x, y);
}

void Connection::onClientPongReceived() {}
