#include "Connection.hpp"

#include "Duelink.hpp"
#include "DuelinkListener.hpp"
#include "ThreadCount.hpp"

#include <cctype>
#include <chrono>
#include <exception>
#include <optional>
#include <sstream>
#include <system_error>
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

// Bridge calls under way on this thread. The wrapper's last owner may be
// released at the end of one, on the client's own I/O thread, where the
// client cannot be stopped (stopping joins that thread).
thread_local int bridgeCallDepth = 0;

// The wrapper's detached threads still running: its workers and the threads
// that stop a client. Never destroyed: a thread still running at the end of
// the process finds it.
ThreadCount& detachedThreads()
{
    static auto* const count = new ThreadCount;
    return *count;
}

} // namespace

// The wrapper's listener on its clients: forwards every event, on the thread
// that raised it, to the wrapper's handler of that event. Each call shares
// ownership of the wrapper while it runs, so a wrapper released meanwhile by
// its other owners (its handler may wait on the GUI thread) outlives the call;
// once destruction has begun, the calls reach nothing.
class ClientToConnectionBridge : public DuelinkListener {
public:
    explicit ClientToConnectionBridge(Connection& connection) : connection(connection) {}
    ~ClientToConnectionBridge() override {}

    void setOwner(std::weak_ptr<Connection> newOwner)
    {
        std::lock_guard<std::mutex> lock(ownerMutex);
        owner = std::move(newOwner);
    }

    void started() override
    {
        forward([](Connection& c) { c.onClientStarted(); });
    }
    void stopped() override
    {
        forward([](Connection& c) { c.onClientStopped(); });
    }
    void connecting() override
    {
        forward([](Connection& c) { c.onClientConnecting(); });
    }
    void connected() override
    {
        forward([](Connection& c) { c.onClientConnected(); });
    }
    void connectFailed(const std::string& reason) override
    {
        forward([&](Connection& c) { c.onClientConnectFailed(reason); });
    }
    void disconnected() override
    {
        forward([](Connection& c) { c.onClientDisconnected(); });
    }
    void loggedIn() override
    {
        forward([](Connection& c) { c.onClientLoggedIn(); });
    }
    void error(const std::string& reason) override
    {
        forward([&](Connection& c) { c.onClientError(reason); });
    }
    void aiAvailable(const AiId& aiId, const Username& username, const AiName& aiName) override
    {
        forward([&](Connection& c) { c.onClientAiAvailable(aiId, username, aiName); });
    }
    void aiUnavailable(const AiId& aiId) override
    {
        forward([&](Connection& c) { c.onClientAiUnavailable(aiId); });
    }
    void gameStarted(int gameNumber, const GameId& gameId) override
    {
        forward([&](Connection& c) { c.onClientGameStarted(gameNumber, gameId); });
    }
    void gameRequest(const GameId& gameId, const AiName& aiName, bool isBlack, const Username& opponentUsername,
                     const AiName& opponentAiName) override
    {
        forward(
            [&](Connection& c) { c.onClientGameRequest(gameId, aiName, isBlack, opponentUsername, opponentAiName); });
    }
    void gameAbandoned(const GameId& gameId) override
    {
        forward([&](Connection& c) { c.onClientGameAbandoned(gameId); });
    }
    void gameMove(const GameId& gameId, int x, int y) override
    {
        forward([&](Connection& c) { c.onClientGameMove(gameId, x, y); });
    }
    void pongReceived() override
    {
        forward([](Connection& c) { c.onClientPongReceived(); });
    }

private:
    template <typename Handler> void forward(Handler handler)
    {
        // Counted until after keepAlive is released, so a destructor that this
        // release runs knows it is inside a bridge call.
        struct CallDepth {
            CallDepth() { ++bridgeCallDepth; }
            ~CallDepth() { --bridgeCallDepth; }
            CallDepth(const CallDepth&) = delete;
            CallDepth& operator=(const CallDepth&) = delete;
        } callDepth;
        std::shared_ptr<Connection> keepAlive;
        {
            std::lock_guard<std::mutex> lock(ownerMutex);
            keepAlive = owner.lock();
        }
        if (keepAlive) {
            handler(connection);
        }
    }

    Connection& connection;
    std::mutex ownerMutex;
    std::weak_ptr<Connection> owner;
};

Connection::Connection() : bridge(std::make_shared<ClientToConnectionBridge>(*this))
{
    qRegisterMetaType<ConnectionStatus>();
    qRegisterMetaType<AiId>();
    qRegisterMetaType<AiName>();
    qRegisterMetaType<GameId>();
    qRegisterMetaType<Username>();
}

// No worker and no handler can be running here: each shares ownership of the
// wrapper, and a bridge call only lets go of it once its handler has returned.
// The bridge goes first, so stopping the client reports to nobody. Released at
// the end of a bridge call, the wrapper is destroyed on the client's I/O
// thread, which cannot stop the client (stopping joins that thread): a thread
// of its own stops and destroys the client instead, touching nothing of the
// wrapper.
Connection::~Connection()
{
    isClosing = true;
    bridge.reset();
    if (bridgeCallDepth == 0 || !client) {
        client.reset();
        return;
    }
    Duelink* stoppingClient = client.release();
    detachedThreads().enter();
    try {
        std::thread([stoppingClient]() {
            {
                const std::unique_ptr<Duelink> owned(stoppingClient);
            }
            detachedThreads().leave();
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread to stop it on, the client is left running rather
        // than joining the thread this destructor runs on.
        detachedThreads().leave();
    }
}

bool Connection::waitForDetachedThreads(std::chrono::milliseconds timeout)
{
    return detachedThreads().waitUntilNoneRuns(timeout);
}

void Connection::connect(std::string usernameText, std::string hostText, std::string portText,
                         std::vector<std::string> offeredAis)
{
    startWorker([usernameText = std::move(usernameText), hostText = std::move(hostText), portText = std::move(portText),
                 offeredAis = std::move(offeredAis)](Connection& self) mutable {
        self.runConnectWorker(std::move(usernameText), std::move(hostText), std::move(portText), std::move(offeredAis));
    });
}

void Connection::disconnect()
{
    startWorker([](Connection& self) { self.runDisconnectWorker(); });
}

// A worker keeps the wrapper alive through a shared pointer for as long as it
// runs, so a detached worker never meets a destroyed wrapper; if it holds the
// last reference, the wrapper is destroyed on the worker when it ends.
// Workers take tickets and run strictly one after another in request order,
// so two of them never create, start, stop or release the client at once, and
// a quick connect then disconnect ends disconnected. No lock is held while a
// worker runs, only its turn.
void Connection::startWorker(std::function<void(Connection&)> work)
{
    std::shared_ptr<Connection> self = shared_from_this();
    std::lock_guard<std::mutex> lock(workerMutex);
    const std::uint64_t ticket = nextWorkerTicket;
    // Created under the lock so that, if the thread cannot be created, the
    // ticket is handed back before anyone else draws one.
    detachedThreads().enter();
    std::thread worker;
    try {
        worker = std::thread([self, ticket, work = std::move(work)]() mutable {
            {
                std::unique_lock<std::mutex> turnLock(self->workerMutex);
                self->workerTurn.wait(turnLock, [&]() { return self->currentWorkerTicket == ticket; });
            }
            try {
                work(*self);
            } catch (...) {
                // Nothing may leave a detached thread; the workers report their own failures.
            }
            {
                std::lock_guard<std::mutex> turnLock(self->workerMutex);
                ++self->currentWorkerTicket;
            }
            self->workerTurn.notify_all();
            // The wrapper may end here, stopping its client: that belongs to
            // this thread's work, so it is done before the thread counts as gone.
            self.reset();
            detachedThreads().leave();
        });
    } catch (...) {
        detachedThreads().leave();
        throw;
    }
    ++nextWorkerTicket;
    worker.detach();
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
        std::lock_guard<std::mutex> lock(clientMutex);
        previousClient = std::exchange(client, std::move(newClient));
    }
    // Destroyed outside the lock: it stops, and its events reach the handlers.
    previousClient.reset();

    bridge->setOwner(weak_from_this());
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
            std::lock_guard<std::mutex> lock(clientMutex);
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
        std::lock_guard<std::mutex> lock(clientMutex);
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
    std::lock_guard<std::mutex> lock(stateMutex);
    return status;
}

std::string Connection::getErrorMessage() const
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return errorMessage;
}

void Connection::startGame(int gameNumber, const AiId& aiId, bool isBlack, const AiName& opponentAiName)
{
    std::lock_guard<std::mutex> lock(clientMutex);
    if (client) {
        client->startGame(gameNumber, aiId, isBlack, opponentAiName);
    }
}

void Connection::sendGameMove(const GameId& gameId, int x, int y)
{
    std::this_thread::sleep_for(SEND_PAUSE);
    std::lock_guard<std::mutex> lock(clientMutex);
    if (client) {
        client->sendGameMove(gameId, x, y);
    }
}

void Connection::sendGameEnded(const GameId& gameId)
{
    std::this_thread::sleep_for(SEND_PAUSE);
    std::lock_guard<std::mutex> lock(clientMutex);
    if (client) {
        client->sendGameEnded(gameId);
    }
}

void Connection::setConnectionStatus(ConnectionStatus newStatus)
{
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        status = newStatus;
    }
    if (!isClosing) {
        emit onConnectionStatusChanged(newStatus);
    }
}

void Connection::setErrorMessage(const std::string& newErrorMessage)
{
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (errorMessageLocked) {
            return;
        }
        errorMessage = newErrorMessage;
    }
    if (!isClosing) {
        emit onErrorMessageChanged();
    }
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
        std::lock_guard<std::mutex> lock(stateMutex);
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
        std::lock_guard<std::mutex> lock(stateMutex);
        if (!errorMessageLocked) {
            errorMessage = reason;
            stored = true;
        }
        errorMessageLocked = true;
    }
    if (stored && !isClosing) {
        emit onErrorMessageChanged();
    }
}

void Connection::onClientAiAvailable(const AiId& aiId, const Username& username, const AiName& aiName)
{
    if (!isClosing) {
        emit onNetworkAiAvailable(aiId, username, aiName);
    }
}

void Connection::onClientAiUnavailable(const AiId& aiId)
{
    if (!isClosing) {
        emit onNetworkAiUnavailable(aiId);
    }
}

void Connection::onClientGameStarted(int gameNumber, const GameId& gameId)
{
    if (!isClosing) {
        emit onNetworkGameStarted(gameNumber, gameId);
    }
}

void Connection::onClientGameRequest(const GameId& gameId, const AiName& aiName, bool isBlack,
                                     const Username& opponentUsername, const AiName& opponentAiName)
{
    if (!isClosing) {
        emit onNetworkGameRequest(gameId, aiName, isBlack, opponentUsername, opponentAiName);
    }
}

void Connection::onClientGameAbandoned(const GameId& gameId)
{
    if (!isClosing) {
        emit onNetworkGameAbandoned(gameId);
    }
}

void Connection::onClientGameMove(const GameId& gameId, int x, int y)
{
    if (!isClosing) {
        emit onNetworkGameMove(gameId, x, y);
    }
}

void Connection::onClientPongReceived() {}
