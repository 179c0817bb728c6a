/*
 * Tests Duelink, the game client, against a scripted loopback server. The tests cover the hello
 * sent first on each connection, which server lines raise which listener events before and after
 * WELCOME, and how a rejected line is reported while the connection and login stay. They also
 * cover what outgoing calls put on the wire, pings, and start, stop and restart. RecordingListener
 * turns each event into a line of text. eventsFor sends a batch followed by a marker the client
 * always rejects; waiting for the marker's nth error shows the batch was handled, so its events
 * can be cut out of the log.
 */
#include "Duelink.hpp"

#include "ClosedPort.hpp"
#include "EventLog.hpp"
#include "ScriptedServer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// An hour: long enough that no ping goes out during a test, so the wire holds only what the test
// itself causes.
constexpr auto NO_PING = std::chrono::seconds(3600);

// Both ids are 36 characters of lowercase hex digits and dashes, the form the id types accept.
const std::string AI_ID = "0123abcd-4567-89ab-cdef-0123456789ab";
const std::string GAME_ID = "fedcba98-7654-3210-fedc-ba9876543210";
// What the default client of makeClient (user alice, one AI named Alpha) must send first on every
// connection; each AI name is quoted.
const std::string HELLO = "OTHELLO_HELLO  2 @alice \"Alpha\"\r\n";
// A line that the client rejects whether logged in or not, so its error
// shows that every line sent before it has been handled.
const std::string MARKER = "MARKER\r\n";
// The error the marker raises: the parser's text for an unknown word, after the "error " prefix
// the listener adds.
const std::string MARKER_EVENT = "error Unrecognized token: MARKER";

// Records every event as a line of text. The events that belong to the
// controlling thread say so when they arrive on another.
class RecordingListener : public DuelinkListener {
public:
    EventLog log;
    // Called inside connected, on whatever thread raises it, so a test can send from within that
    // event.
    std::function<void()> onConnected; // set before start

    // Only started, stopped and connecting are checked for their thread; the other events are
    // recorded as they come.
    void started() override { log.add(onControllingThread("started")); }
    void stopped() override { log.add(onControllingThread("stopped")); }
    void connecting() override { log.add(onControllingThread("connecting")); }
    void connected() override
    {
        log.add("connected");
        if (onConnected) {
            onConnected();
        }
    }
    void connectFailed(const std::string& reason) override { log.add("connectFailed " + reason); }
    void disconnected() override { log.add("disconnected"); }
    void loggedIn() override { log.add("loggedIn"); }
    void error(const std::string& reason) override { log.add("error " + reason); }
    void aiAvailable(const AiId& aiId, const Username& username, const AiName& aiName) override
    {
        log.add("aiAvailable " + aiId.toString() + " " + username.toString() + " " + aiName.toString());
    }
    void aiUnavailable(const AiId& aiId) override { log.add("aiUnavailable " + aiId.toString()); }
    void gameStarted(int gameNumber, const GameId& gameId) override
    {
        log.add("gameStarted " + std::to_string(gameNumber) + " " + gameId.toString());
    }
    void gameRequest(const GameId& gameId, const AiName& aiName, bool isBlack, const Username& opponentUsername,
                     const AiName& opponentAiName) override
    {
        log.add("gameRequest " + gameId.toString() + " " + aiName.toString() + (isBlack ? " BLACK " : " WHITE ")
                + opponentUsername.toString() + " " + opponentAiName.toString());
    }
    void gameAbandoned(const GameId& gameId) override { log.add("gameAbandoned " + gameId.toString()); }
    void gameMove(const GameId& gameId, int x, int y) override
    {
        log.add("gameMove " + gameId.toString() + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void pongReceived() override { log.add("pongReceived"); }

private:
    // Appends a note when the caller is not the thread that built the listener. In the fixture
    // that thread is the test's own, because the listener is a member initialised there.
    std::string onControllingThread(const std::string& event) const
    {
        return std::this_thread::get_id() == controllingThread ? event : event + " off the controlling thread";
    }

    // Captured when the listener is constructed; that thread counts as the controlling one.
    const std::thread::id controllingThread = std::this_thread::get_id();
};

// Gives the entries from index first on. A first past the end is clamped to the size, so it yields
// an empty vector rather than an invalid iterator: with 5 events and first 7, nothing is returned.
std::vector<std::string> from(const std::vector<std::string>& events, std::size_t first)
{
    return {events.begin() + static_cast<std::ptrdiff_t>(std::min(first, events.size())), events.end()};
}

class DuelinkTest : public ::testing::Test {
protected:
    // Aims the client at the server's port as user alice, with one AI named Alpha and pings
    // effectively off by default. Each test calls it before any other use of client.
    void makeClient(const std::vector<AiName>& aiNames = {AiName("Alpha")}, std::chrono::seconds pingInterval = NO_PING)
    {
        client = std::make_unique<Duelink>("127.0.0.1", Port(server.port()), Username("alice"), aiNames, pingInterval);
        // Added before start, so no event of the run is missed.
        client->addObserver(listener);
    }

    // Starts the client and waits until connection number `connection`
    // (counted from 1) has received the hello.
    void connect(std::size_t connection = 1)
    {
        client->start();
        ASSERT_TRUE(server.waitForConnections(connection));
        // Reads exactly the hello's byte count; anything sent before the hello would make this
        // comparison fail.
        ASSERT_EQ(server.waitForReceived(HELLO.size()), HELLO);
    }

    // Sends `lines` in one write, followed by the marker, and gives the
    // events raised for the lines.
    std::vector<std::string> eventsFor(const std::string& lines)
    {
        // The log size before sending, so only this batch's events are returned.
        const auto first = events().size();
        // The lines and the marker go out in one write, so the client may read them in one
        // segment.
        server.send(lines + MARKER);
        // markersSent grows by one on each call, and waiting for that many marker errors skips
        // those of earlier batches: the second call waits for the second one.
        EXPECT_TRUE(listener->log.waitForTimes(MARKER_EVENT, ++markersSent));
        auto raised = from(events(), first);
        // Drops the marker's own error, leaving just the batch's events; if the wait failed, the
        // list may not end with it and is returned as it is.
        if (!raised.empty() && raised.back() == MARKER_EVENT) {
            raised.pop_back();
        }
        return raised;
    }

    std::vector<std::string> events() const { return listener->log.entries(); }

    ScriptedServer server;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    std::unique_ptr<Duelink> client;
    // Markers sent over all calls so far: the count eventsFor waits for.
    std::size_t markersSent = 0;
};

// Without start, the calls that send are dropped, no connection is made, and destroying the client
// raises nothing, not even stopped.
TEST_F(DuelinkTest, ClientNeverStartedRaisesNothingAndSendsNothing)
{
    makeClient();
    client->startGame(0, AiId(AI_ID), true, AiName("Mine"));
    client->sendPing();
    client.reset();

    EXPECT_TRUE(events().empty());
    EXPECT_EQ(server.connectionCount(), 0u);
}

// A second start and a second stop change nothing: each event appears once and the server sees one
// connection.
TEST_F(DuelinkTest, StartAndStopRaiseTheirEventsOnceEach)
{
    makeClient();

    client->start();
    // Taken as start returns: started and connecting were already raised, on the calling thread,
    // before start returned.
    const auto atReturn = events();
    // The client is already running; this makes no second connection, as the count of 1 below
    // shows.
    client->start();
    ASSERT_TRUE(listener->log.waitFor("connected"));
    client->stop();
    client->stop();

    ASSERT_GE(atReturn.size(), 2u);
    EXPECT_EQ(atReturn[0], "started");
    EXPECT_EQ(atReturn[1], "connecting");
    // disconnected comes before stopped; loggedIn never appears because the server sends no
    // WELCOME.
    EXPECT_EQ(events(), (std::vector<std::string>{"started", "connecting", "connected", "disconnected", "stopped"}));
    // The server counts a connection when it accepts it, which may come after the client's stop.
    EXPECT_TRUE(server.waitForConnections(1));
    EXPECT_EQ(server.connectionCount(), 1u);
}

// name labels the instance; bytes is the whole hello expected for aiNames.
struct HelloCase {
    std::string name;
    std::vector<std::string> aiNames;
    std::string bytes;
};

class DuelinkHelloTest : public DuelinkTest, public ::testing::WithParamInterface<HelloCase> {};

TEST_P(DuelinkHelloTest, HelloIsTheFirstLineOfTheConnection)
{
    std::vector<AiName> aiNames;
    for (const auto& name : GetParam().aiNames) {
        aiNames.emplace_back(name);
    }
    makeClient(aiNames);

    client->start();

    ASSERT_TRUE(server.waitForConnections(1));
    EXPECT_EQ(server.waitForReceived(GetParam().bytes.size()), GetParam().bytes);
}

// With no AI names, the hello ends after the user. Names keep the caller's order, and a quote
// inside a name is doubled inside the enclosing quotes: say "hi" goes out as "say ""hi""".
INSTANTIATE_TEST_SUITE_P(
    AiNames, DuelinkHelloTest,
    ::testing::Values(HelloCase{"None", {}, "OTHELLO_HELLO  2 @alice\r\n"},
                      HelloCase{"ThreeInTheCallersOrder",
                                {"Zeta", "Alpha Two", "say \"hi\""},
                                "OTHELLO_HELLO  2 @alice \"Zeta\" \"Alpha Two\" \"say \"\"hi\"\"\"\r\n"}),
    [](const auto& info) { return info.param.name; });

// A line sent from within connected reaches the wire before the hello, so the hello is queued only
// after connected returns.
TEST_F(DuelinkTest, HelloFollowsWhatListenersSendFromInsideConnected)
{
    makeClient();
    // Runs inside connected, before the hello is queued.
    listener->onConnected = [this] { client->sendGameEnded(GameId(GAME_ID)); };
    const std::string expected = "GAME_ENDED \"" + GAME_ID + "\"\r\n" + HELLO;

    client->start();

    ASSERT_TRUE(server.waitForConnections(1));
    EXPECT_EQ(server.waitForReceived(expected.size()), expected);
}

// Every kind of server message, with both colours of a game request.
const std::string SERVER_MESSAGES = "AI_AVAILABLE \"" + AI_ID
    + "\" @bob \"Deep Blue\"\r\n"
      "AI_UNAVAILABLE \""
    + AI_ID
    + "\"\r\n"
      "GAME_STARTED 3 \""
    + GAME_ID
    + "\"\r\n"
      "GAME_REQUEST \""
    + GAME_ID
    + "\" \"Alpha\" BLACK @bob \"Deep Blue\"\r\n"
      "GAME_REQUEST \""
    + GAME_ID
    + "\" \"Alpha\" WHITE @carol \"Other\"\r\n"
      "GAME_MOVE \""
    + GAME_ID
    + "\" 2 5\r\n"
      "GAME_ABANDONED \""
    + GAME_ID
    + "\"\r\n"
      "PONG\r\n"
      "PING\r\n"
      "GAME_START 1 \""
    + AI_ID
    + "\" WHITE @bob \"Deep Blue\"\r\n"
      "GAME_ENDED \""
    + GAME_ID
    + "\"\r\n"
      "OTHELLO_HELLO  2 @bob \"Deep Blue\"\r\n"
      "DUPLICATE @alice\r\n"
      "UNSUPPORTED_PROTOCOL_VERSION 3\r\n";

// Before WELCOME only DUPLICATE and UNSUPPORTED_PROTOCOL_VERSION raise events. After it, the AI,
// game and version lines raise theirs, while PONG, PING, GAME_START, GAME_ENDED, OTHELLO_HELLO,
// DUPLICATE and a second WELCOME raise nothing.
TEST_F(DuelinkTest, ServerMessagesCountOnlyAfterWelcome)
{
    makeClient();
    connect();

    const auto beforeLogin = eventsFor(SERVER_MESSAGES);
    const auto atLogin = eventsFor("WELCOME @alice\r\n");
    // The trailing WELCOME, received while already logged in, raises no second loggedIn.
    const auto afterLogin = eventsFor(SERVER_MESSAGES + "WELCOME @alice\r\n");
    // Neither PING nor anything else was answered, and the connection stays:
    // a line sent now follows the hello directly.
    client->sendGameEnded(GameId(GAME_ID));
    const std::string sent = HELLO + "GAME_ENDED \"" + GAME_ID + "\"\r\n";

    // Before login, every line but these two is ignored without an event.
    EXPECT_EQ(beforeLogin,
              (std::vector<std::string>{"error Duplicate username; try another",
                                        "error Unsupported protocol version (client too old?)"}));
    EXPECT_EQ(atLogin, std::vector<std::string>{"loggedIn"});
    EXPECT_EQ(afterLogin,
              (std::vector<std::string>{
                  "aiAvailable " + AI_ID + " @bob Deep Blue",
                  "aiUnavailable " + AI_ID,
                  "gameStarted 3 " + GAME_ID,
                  "gameRequest " + GAME_ID + " Alpha BLACK @bob Deep Blue",
                  "gameRequest " + GAME_ID + " Alpha WHITE @carol Other",
                  "gameMove " + GAME_ID + " 2 5",
                  "gameAbandoned " + GAME_ID,
                  "error Unsupported protocol version (client too old?)",
              }));
    EXPECT_EQ(server.waitForReceived(sent.size()), sent);
}

// A DUPLICATE error does not end the login: a later WELCOME still logs in, and events flow after
// it.
TEST_F(DuelinkTest, WelcomeAfterDuplicateStillLogsIn)
{
    makeClient();
    connect();

    const auto raised = eventsFor("DUPLICATE @alice\r\nWELCOME @alice\r\nAI_UNAVAILABLE \"" + AI_ID + "\"\r\n");

    EXPECT_EQ(
        raised,
        (std::vector<std::string>{"error Duplicate username; try another", "loggedIn", "aiUnavailable " + AI_ID}));
}

// line is sent with CR LF added; reason is the text that must follow "error ".
struct RejectedLineCase {
    std::string name;
    std::string line;
    std::string reason;
};

class DuelinkRejectedLineTest : public DuelinkTest, public ::testing::WithParamInterface<RejectedLineCase> {};

// Each bad line is sent once before and once after login. It raises only its error, and the line
// after it shows that the state was kept: WELCOME still logs in, and after login AI_UNAVAILABLE is
// still delivered.
TEST_P(DuelinkRejectedLineTest, RaisesErrorAndKeepsConnectionAndLoginState)
{
    makeClient();
    connect();
    const std::string line = GetParam().line + "\r\n";

    const auto beforeLogin = eventsFor(line + "WELCOME @alice\r\n");
    const auto afterLogin = eventsFor(line + "AI_UNAVAILABLE \"" + AI_ID + "\"\r\n");

    const std::string error = "error " + GetParam().reason;
    EXPECT_EQ(beforeLogin, (std::vector<std::string>{error, "loggedIn"}));
    EXPECT_EQ(afterLogin, (std::vector<std::string>{error, "aiUnavailable " + AI_ID}));
}

// The parser's own texts pass unchanged; a value that its type rejects gets
// a text of the client's, since the value types carry only the value.
INSTANTIATE_TEST_SUITE_P(
    Lines, DuelinkRejectedLineTest,
    ::testing::Values(
        RejectedLineCase{"UnknownWord", "PINGS", "Unrecognized token: PINGS"},
        RejectedLineCase{"EmptyLine", "", "Unexpected token ''"},
        RejectedLineCase{"MissingField", "GAME_MOVE \"" + GAME_ID + "\" 3", "Unexpected token: ''"},
        RejectedLineCase{"BadAiId", "AI_UNAVAILABLE \"not-an-id\"", "Invalid AI id: \"not-an-id\""},
        RejectedLineCase{"BadGameId", "GAME_ABANDONED \"0123\"", "Invalid game id: \"0123\""},
        RejectedLineCase{"BlankAiName", "AI_AVAILABLE \"" + AI_ID + "\" @bob \"  \"", "Invalid AI name: \"  \""},
        RejectedLineCase{"VersionZero", "UNSUPPORTED_PROTOCOL_VERSION 0", "Invalid protocol version: 0"},
        RejectedLineCase{"IntegerTooLarge", "GAME_MOVE \"" + GAME_ID + "\" 2147483648 1", "Integer out of range"}),
    [](const auto& info) { return info.param.name; });

// Outgoing calls need only a connection, not a login. isBlack true gives BLACK, and the client
// adds its own user to GAME_START.
TEST_F(DuelinkTest, SendsGoOutAsFormattedOnceConnectedEvenBeforeWelcome)
{
    makeClient();
    connect();

    client->startGame(4, AiId(AI_ID), true, AiName("Local Hero"));
    client->sendGameMove(GameId(GAME_ID), 2, 5);
    client->sendGameEnded(GameId(GAME_ID));
    client->sendPing();

    // Each line reaches the wire in call order, right after the hello.
    const std::string expected = HELLO + "GAME_START 4 \"" + AI_ID + "\" BLACK @alice \"Local Hero\"\r\n"
        + "GAME_MOVE \"" + GAME_ID + "\" 2 5\r\n" + "GAME_ENDED \"" + GAME_ID + "\"\r\n" + "PING\r\n";
    EXPECT_EQ(server.waitForReceived(expected.size()), expected);
}

// Sends made before start, or between stop and the next start, are dropped rather than held for
// the next connection.
TEST_F(DuelinkTest, SendsBeforeStartAndAfterStopGoNowhere)
{
    makeClient();
    client->sendGameEnded(GameId(GAME_ID));
    connect(1);
    client->stop();
    // Taken after stop: the first connection got only its hello, not the GAME_ENDED sent before
    // start.
    const std::string firstConnection = server.received();
    client->sendGameMove(GameId(GAME_ID), 1, 1);
    client->startGame(1, AiId(AI_ID), false, AiName("Mine"));

    // The restart makes a second connection; after its hello comes only the PING, so neither call
    // made while stopped was kept.
    connect(2);
    client->sendPing();
    const std::string secondConnection = HELLO + "PING\r\n";

    EXPECT_EQ(firstConnection, HELLO);
    EXPECT_EQ(server.waitForReceived(secondConnection.size()), secondConnection);
}

// With a 1 s interval the client pings by itself about a second after start. The server's PING
// gets no answer, so the only PING on the wire is the client's own.
TEST_F(DuelinkTest, FirstPingFollowsOneIntervalAfterStartAndNoneAnswersTheServer)
{
    makeClient({AiName("Alpha")}, 1s);
    const auto startedAt = std::chrono::steady_clock::now();
    connect();

    server.send("PING\r\n");
    const std::string expected = HELLO + "PING\r\n";
    const auto received = server.waitForReceived(expected.size());
    const auto elapsed = std::chrono::steady_clock::now() - startedAt;

    EXPECT_EQ(received, expected);
    // Measured from before start, so it bounds the delay from start to the client's first ping.
    EXPECT_GE(elapsed, 1s);
}

// stop, called from another thread, returns within the server's default timeout even though an
// hour-long ping wait is pending.
TEST_F(DuelinkTest, StopDuringThePingIntervalReturnsAtOnce)
{
    makeClient();
    connect();

    // stop runs on a new thread, so stopped is recorded as off the controlling thread.
    auto stopping = std::async(std::launch::async, [this] { client->stop(); });

    ASSERT_EQ(stopping.wait_for(ScriptedServer::defaultTimeout), std::future_status::ready);
    EXPECT_TRUE(server.waitForPeerClosed());
    EXPECT_EQ(events(),
              (std::vector<std::string>{"started", "connecting", "connected", "disconnected",
                                        "stopped off the controlling thread"}));
}

// When the peer closes, the client reports the read failure and disconnected at once, so a later
// stop adds only stopped.
TEST_F(DuelinkTest, StopAfterLostConnectionRaisesOnlyStopped)
{
    makeClient();
    connect();
    eventsFor("WELCOME @alice\r\n");
    const auto beforeLoss = events().size();
    server.closeConnection();
    ASSERT_TRUE(listener->log.waitFor("disconnected"));
    const auto loss = from(events(), beforeLoss);

    client->stop();

    // The end of the stream comes as an error, then disconnected.
    EXPECT_EQ(loss, (std::vector<std::string>{"error read error: (2) End of file", "disconnected"}));
    EXPECT_EQ(from(events(), beforeLoss + loss.size()), std::vector<std::string>{"stopped"});
}

// A refused connect leaves the client running: connectFailed and disconnected come at once, and
// stopped only when stop is called.
TEST_F(DuelinkTest, RefusedConnectKeepsRunningUntilStop)
{
    const ClosedPort closedPort;
    // Built directly, aimed at a port where nothing listens, with no AI names.
    Duelink refused("127.0.0.1", Port(closedPort.port()), Username("alice"), {}, NO_PING);
    refused.addObserver(listener);
    // The text the transport gives for a refused connect.
    const std::string failure = "connectFailed while connecting (111): Connection refused";

    refused.start();
    ASSERT_TRUE(listener->log.waitFor(failure));
    refused.stop();

    EXPECT_EQ(events(), (std::vector<std::string>{"started", "connecting", failure, "disconnected", "stopped"}));
}

// A restart starts a new login: a line before WELCOME is ignored again, and lines after it raise
// events.
TEST_F(DuelinkTest, StartAfterStopConnectsAndLogsInAgain)
{
    makeClient();
    connect(1);
    eventsFor("WELCOME @alice\r\n");
    client->stop();
    // The index where the second run's events begin.
    const auto beforeRestart = events().size();

    connect(2);
    const auto raised =
        eventsFor("AI_UNAVAILABLE \"" + AI_ID + "\"\r\nWELCOME @alice\r\nAI_UNAVAILABLE \"" + AI_ID + "\"\r\n");

    // The first AI_UNAVAILABLE raises nothing because the new connection is not logged in yet; the
    // marker's error ends this list because from keeps it.
    EXPECT_EQ(from(events(), beforeRestart),
              (std::vector<std::string>{"started", "connecting", "connected", "loggedIn", "aiUnavailable " + AI_ID,
                                        MARKER_EVENT}));
    EXPECT_EQ(raised, (std::vector<std::string>{"loggedIn", "aiUnavailable " + AI_ID}));
}

} // namespace
