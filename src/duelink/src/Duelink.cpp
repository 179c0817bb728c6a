/*
 * Runs a game-server client on a LineProtocolClient. Transport events arrive through ClientBridge,
 * each received line is parsed and turned into a DuelinkListener event, and outgoing messages are
 * formatted into lines. Each connection opens with the login, and until a WelcomeUserMessage
 * arrives only the welcome, duplicate-user and unsupported-version messages have any effect. A
 * keep-alive thread sends a ping every pingInterval. start and stop are serialised by
 * startStopMutex: start launches the transport and then the keep-alive thread, while stop stops
 * the transport and then joins that thread.
 */
#include "Duelink.hpp"

#include "AiAvailableMessage.hpp"
#include "AiUnavailableMessage.hpp"
#include "DuplicateUserMessage.hpp"
#include "GameAbandonedMessage.hpp"
#include "GameEndedMessage.hpp"
#include "GameMoveMessage.hpp"
#include "GameRequestMessage.hpp"
#include "GameStartMessage.hpp"
#include "GameStartedMessage.hpp"
#include "LineProtocolClientListener.hpp"
#include "OthelloHelloMessage.hpp"
#include "OthelloMessage.hpp"
#include "OthelloMessageFormatter.hpp"
#include "OthelloMessageParseException.hpp"
#include "OthelloMessageParser.hpp"
#include "PingMessage.hpp"
#include "UnsupportedProtocolVersionMessage.hpp"
#include "WelcomeUserMessage.hpp"

#include <stdexcept>

namespace {

// Sent in each login; a server that rejects this version answers with the unsupported-version
// message, which becomes an error event.
const int PROTOCOL_VERSION_NUMBER = 2;

} // namespace

// The client's own listener on its transport: hands each event, on the thread
// that raised it, to the client's private handler of the same event.
class ClientBridge : public LineProtocolClientListener {
public:
    explicit ClientBridge(Duelink& client) : client(client) {}
    virtual ~ClientBridge() {}

    void started() override { client.onLineProtocolClientStarted(); }
    void stopped() override { client.onLineProtocolClientStopped(); }
    void connecting() override { client.onLineProtocolClientConnecting(); }
    void connected() override { client.onLineProtocolClientConnected(); }
    void connectFailed(const std::string& reason) override { client.onLineProtocolClientConnectFailed(reason); }
    void disconnected() override { client.onLineProtocolClientDisconnected(); }
    void lineSent(const std::string& line) override { client.onLineProtocolClientLineSent(line); }
    void lineReceived(const std::string& line) override { client.onLineProtocolClientLineReceived(line); }
    void error(const std::string& reason) override { client.onLineProtocolClientError(reason); }

private:
    // A plain reference: the bridge is made by the client's constructor and listens only to the
    // client's own transport member.
    Duelink& client;
};

// Builds the transport without connecting. The bridge is registered once here, so repeated start
// and stop cycles reuse one listener instead of adding another each time.
Duelink::Duelink(const std::string& host, Port port, const Username& username, const std::vector<AiName>& aiNames,
                 std::chrono::seconds pingInterval)
    : protocolVersion(PROTOCOL_VERSION_NUMBER)
    , username(username)
    , aiNames(aiNames)
    , pingInterval(pingInterval)
    , isRunning(false)
    , isLoggedIn(false)
    , protocol(host, port)
    , bridge(std::make_shared<ClientBridge>(*this))
    , formatter(std::make_unique<OthelloMessageFormatter>())
    , parser(std::make_unique<OthelloMessageParser>())
{
    protocol.addObserver(bridge);
}

// Joins the keep-alive thread before the members it uses are destroyed; for an idle client, stop
// returns at once.
Duelink::~Duelink()
{
    stop();
}

// A second call while running returns without touching the transport. Resetting isLoggedIn makes
// the messages of the new connection wait for their own welcome again.
void Duelink::start()
{
    const std::lock_guard lock(startStopMutex);
    if (isRunning) {
        return;
    }
    isRunning = true;
    isLoggedIn = false;
    try {
        protocol.start();
        // isRunning was set before this thread existed, so its first wait already sees the client
        // as running instead of returning at once.
        pingThread = std::make_unique<std::thread>(&Duelink::runPingThread, this);
    } catch (...) {
        // A thread that cannot be created leaves the client idle, as before
        // this call, so that a later start tries again instead of doing nothing.
        protocol.stop();
        isRunning = false;
        throw;
    }
}

void Duelink::stop()
{
    const std::lock_guard lock(startStopMutex);
    if (!isRunning) {
        return;
    }
    // The transport is stopped first, and that joins its I/O thread, so no line handler is still
    // running when the login state is cleared below.
    protocol.stop();
    {
        // Cleared under the keep-alive mutex so that the keep-alive thread,
        // which tests it under the same mutex, cannot miss it.
        const std::lock_guard pingLock(pingThreadStoppedMutex);
        isRunning = false;
    }
    // With the I/O thread gone, no late welcome can set this back to true.
    isLoggedIn = false;
    // Wakes the keep-alive thread now; otherwise it would notice the stop only at its next
    // deadline, up to a full pingInterval later.
    pingThreadStopped.notify_all();
    if (pingThread) {
        pingThread->join();
        pingThread.reset();
    }
}

void Duelink::runPingThread()
{
    std::unique_lock lock(pingThreadStoppedMutex);
    for (;;) {
        // Recomputed each round, so each ping comes one interval after the previous hand-over:
        // with a 30-second interval, at about 30 s, 60 s and 90 s after start.
        const auto deadline = std::chrono::steady_clock::now() + pingInterval;
        // With a predicate, wait_until returns true only when isRunning is false, whether it was
        // woken or timed out; a timeout while the client still runs returns false and leads to the
        // ping.
        if (pingThreadStopped.wait_until(lock, deadline, [this] { return !isRunning; })) {
            return;
        }
        // The hand-over runs under the keep-alive mutex, so stop waits for it
        // and no ping follows the stop.
        protocol.writeLine(formatter->format(PingMessage()));
    }
}

void Duelink::startGame(int gameNumber, const AiId& aiId, bool isBlack, const AiName& opponentAiName)
{
    // Calls made while idle do nothing. There is no wait for the login, and a line written while
    // unconnected is dropped by the transport.
    if (!isRunning) {
        return;
    }
    // The client's own user name fills the message's opponent user name; gameNumber is the
    // caller's label, which the server returns in GameStartedMessage.
    protocol.writeLine(formatter->format(GameStartMessage(gameNumber, aiId, isBlack, username, opponentAiName)));
}

void Duelink::sendGameMove(const GameId& gameId, int x, int y)
{
    if (!isRunning) {
        return;
    }
    protocol.writeLine(formatter->format(GameMoveMessage(gameId, x, y)));
}

void Duelink::sendGameEnded(const GameId& gameId)
{
    if (!isRunning) {
        return;
    }
    protocol.writeLine(formatter->format(GameEndedMessage(gameId)));
}

void Duelink::sendPing()
{
    if (!isRunning) {
        return;
    }
    protocol.writeLine(formatter->format(PingMessage()));
}

// Unlike the public senders, this does not test isRunning; its one caller is the connected
// handler, which runs only while the transport does.
void Duelink::writeMessage(const OthelloMessage& message)
{
    protocol.writeLine(formatter->format(message));
}

void Duelink::handleMessage(const OthelloMessage& message)
{
    // Tested before the login check, so it is reported whether or not the client has logged in.
    if (dynamic_cast<const UnsupportedProtocolVersionMessage*>(&message) != nullptr) {
        notifyError("Unsupported protocol version (client too old?)");
        return;
    }
    // Before the welcome, every other kind is dropped without an event; for example, an
    // AiAvailableMessage that arrives first is lost.
    if (!isLoggedIn) {
        if (dynamic_cast<const WelcomeUserMessage*>(&message) != nullptr) {
            // Set before the event, so a later welcome no longer counts as a login; it reaches the
            // dispatch below, matches no kind and is ignored.
            isLoggedIn = true;
            notifyLoggedIn();
        } else if (dynamic_cast<const DuplicateUserMessage*>(&message) != nullptr) {
            // The client stays logged out and connected; nothing here stops the transport.
            notifyError("Duplicate username; try another");
        }
        return;
    }
    // Kinds with no branch, such as a pong or a duplicate-user message after login, raise no
    // event.
    if (const auto* available = dynamic_cast<const AiAvailableMessage*>(&message)) {
        notifyAiAvailable(available->getAiId(), available->getUsername(), available->getAiName());
    } else if (const auto* unavailable = dynamic_cast<const AiUnavailableMessage*>(&message)) {
        notifyAiUnavailable(unavailable->getAiId());
    } else if (const auto* abandoned = dynamic_cast<const GameAbandonedMessage*>(&message)) {
        notifyGameAbandoned(abandoned->getGameId());
    } else if (const auto* move = dynamic_cast<const GameMoveMessage*>(&message)) {
        notifyGameMove(move->getGameId(), move->getX(), move->getY());
    } else if (const auto* request = dynamic_cast<const GameRequestMessage*>(&message)) {
        notifyGameRequest(request->getGameId(), request->getAiName(), request->isBlack(),
                          request->getOpponentUsername(), request->getOpponentAiName());
    } else if (const auto* gameStarted = dynamic_cast<const GameStartedMessage*>(&message)) {
        notifyGameStarted(gameStarted->getGameNumber(), gameStarted->getGameId());
    }
}

void Duelink::onLineProtocolClientStarted()
{
    notifyStarted();
}

void Duelink::onLineProtocolClientStopped()
{
    notifyStopped();
}

void Duelink::onLineProtocolClientConnecting()
{
    notifyConnecting();
}

void Duelink::onLineProtocolClientConnected()
{
    notifyConnected();
    // Listeners receive connected before the login line is queued, and the login is sent again on
    // each new connection.
    writeMessage(OthelloHelloMessage(protocolVersion, username, aiNames));
}

void Duelink::onLineProtocolClientConnectFailed(const std::string& reason)
{
    notifyConnectFailed(reason);
}

void Duelink::onLineProtocolClientDisconnected()
{
    notifyDisconnected();
}

void Duelink::onLineProtocolClientLineSent(const std::string&) {}

void Duelink::onLineProtocolClientLineReceived(const std::string& line)
{
    std::unique_ptr<OthelloMessage> message;
    // Only the parse is guarded: a listener's own exception is not the line's
    // fault and is not turned into an error event. A value that the line
    // carries but its type rejects is reported like a grammar fault, so the
    // user learns that a server line was dropped; the connection and the
    // login state stay as they are.
    try {
        message = parser->parse(line);
    } catch (const OthelloMessageParseException& exception) {
        notifyError(exception.getReason());
        return;
    } catch (const InvalidAiIdException& exception) {
        notifyError("Invalid AI id: \"" + exception.getId() + "\"");
        return;
    } catch (const InvalidGameIdException& exception) {
        notifyError("Invalid game id: \"" + exception.getId() + "\"");
        return;
    } catch (const InvalidAiNameException& exception) {
        notifyError("Invalid AI name: \"" + exception.getName() + "\"");
        return;
    } catch (const InvalidProtocolVersionException& exception) {
        notifyError("Invalid protocol version: " + std::to_string(exception.getVersionNumber()));
        return;
    } catch (const std::out_of_range&) {
        notifyError("Integer out of range");
        return;
    }
    handleMessage(*message);
}

void Duelink::onLineProtocolClientError(const std::string& reason)
{
    notifyError(reason);
}

// Each notify helper passes notifyObservers a lambda that calls one DuelinkListener operation.
// notifyObservers is called on the thread that raised the event, which for most bridge events is
// the transport's I/O thread.
void Duelink::notifyStarted()
{
    notifyObservers([](std::shared_ptr<DuelinkListener> listener) { listener->started(); });
}

void Duelink::notifyStopped()
{
    notifyObservers([](std::shared_ptr<DuelinkListener> listener) { listener->stopped(); });
}

void Duelink::notifyConnecting()
{
    notifyObservers([](std::shared_ptr<DuelinkListener> listener) { listener->connecting(); });
}

void Duelink::notifyConnected()
{
    notifyObservers([](std::shared_ptr<DuelinkListener> listener) { listener->connected(); });
}

void Duelink::notifyConnectFailed(const std::string& reason)
{
    notifyObservers([&reason](std::shared_ptr<DuelinkListener> listener) { listener->connectFailed(reason); });
}

void Duelink::notifyDisconnected()
{
    notifyObservers([](std::shared_ptr<DuelinkListener> listener) { listener->disconnected(); });
}

void Duelink::notifyLoggedIn()
{
    // Raised at most once per start, because only start and stop reset isLoggedIn.
    notifyObservers([](std::shared_ptr<DuelinkListener> listener) { listener->loggedIn(); });
}

void Duelink::notifyError(const std::string& reason)
{
    notifyObservers([&reason](std::shared_ptr<DuelinkListener> listener) { listener->error(reason); });
}

void Duelink::notifyAiAvailable(const AiId& aiId, const Username& username, const AiName& aiName)
{
    notifyObservers([&](std::shared_ptr<DuelinkListener> listener) { listener->aiAvailable(aiId, username, aiName); });
}

void Duelink::notifyAiUnavailable(const AiId& aiId)
{
    notifyObservers([&aiId](std::shared_ptr<DuelinkListener> listener) { listener->aiUnavailable(aiId); });
}

void Duelink::notifyGameStarted(int gameNumber, const GameId& gameId)
{
    notifyObservers([&gameNumber, &gameId](std::shared_ptr<DuelinkListener> listener) {
        listener->gameStarted(gameNumber, gameId);
    });
}

void Duelink::notifyGameRequest(const GameId& gameId, const AiName& aiName, bool isBlack,
                                const Username& opponentUsername, const AiName& opponentAiName)
{
    notifyObservers([&](std::shared_ptr<DuelinkListener> listener) {
        listener->gameRequest(gameId, aiName, isBlack, opponentUsername, opponentAiName);
    });
}

void Duelink::notifyGameAbandoned(const GameId& gameId)
{
    notifyObservers([&gameId](std::shared_ptr<DuelinkListener> listener) { listener->gameAbandoned(gameId); });
}

void Duelink::notifyGameMove(const GameId& gameId, int x, int y)
{
    notifyObservers([&gameId, &x, &y](std::shared_ptr<DuelinkListener> listener) { listener->gameMove(gameId, x, y); });
}
