/*
 * Drives the Connection wrapper against a ScriptedServer on the loopback address. The tests cover
 * form validation, the order of status and text changes, server lines turned into signals, game
 * messages sent out, the serial order of requests, and which thread destroys the wrapper and stops
 * its client. ConnectionRecorder collects the signals on the test thread through blocking queued
 * connections, so each emitter waits until the test thread processes events. The wrapper is held
 * by shared_ptr, and a use count of one means no worker still holds it. Subclasses swap the client
 * or thread factory to force failures or attach a StopWatcher.
 */
#include "Connection.hpp"

#include "ClosedPort.hpp"
#include "Duelink.hpp"
#include "DuelinkListener.hpp"
#include "EventLoopWait.hpp"
#include "ReceiverTeardown.hpp"
#include "ScriptedServer.hpp"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One text shared by every port rejection, whatever was wrong with the port.
const std::string PORT_TEXT_ERROR = "Invalid port number; must be between 0-65535";

// Receives the wrapper's signals on the GUI thread, as the setup tab does, and
// reads the text back in the slot while the emitter waits.
class ConnectionRecorder : public QObject {
public:
    // The slots run on the recorder's thread. A blocking queued emit from that same thread would
    // deadlock, so these connections work only for signals sent from other threads.
    explicit ConnectionRecorder(Connection& connection) : connection(connection)
    {
        QObject::connect(&connection, &Connection::onConnectionStatusChanged, this, &ConnectionRecorder::recordStatus,
                         Qt::BlockingQueuedConnection);
        QObject::connect(&connection, &Connection::onErrorMessageChanged, this, &ConnectionRecorder::recordText,
                         Qt::BlockingQueuedConnection);
        QObject::connect(&connection, &Connection::onNetworkAiAvailable, this, &ConnectionRecorder::recordAiAvailable,
                         Qt::BlockingQueuedConnection);
        QObject::connect(&connection, &Connection::onNetworkAiUnavailable, this,
                         &ConnectionRecorder::recordAiUnavailable, Qt::BlockingQueuedConnection);
        QObject::connect(&connection, &Connection::onNetworkGameStarted, this, &ConnectionRecorder::recordGameStarted,
                         Qt::BlockingQueuedConnection);
        QObject::connect(&connection, &Connection::onNetworkGameRequest, this, &ConnectionRecorder::recordGameRequest,
                         Qt::BlockingQueuedConnection);
        QObject::connect(&connection, &Connection::onNetworkGameAbandoned, this,
                         &ConnectionRecorder::recordGameAbandoned, Qt::BlockingQueuedConnection);
        QObject::connect(&connection, &Connection::onNetworkGameMove, this, &ConnectionRecorder::recordGameMove,
                         Qt::BlockingQueuedConnection);
    }

    void recordStatus(ConnectionStatus status) { statuses.push_back(status); }
    void recordText() { texts.push_back(connection.getErrorMessage()); }
    void recordAiAvailable(const AiId& aiId, const Username& username, const AiName& aiName)
    {
        events.push_back("aiAvailable " + aiId.toString() + " " + username.toString() + " " + aiName.toString());
    }
    void recordAiUnavailable(const AiId& aiId) { events.push_back("aiUnavailable " + aiId.toString()); }
    void recordGameStarted(int gameNumber, const GameId& gameId)
    {
        events.push_back("gameStarted " + std::to_string(gameNumber) + " " + gameId.toString());
    }
    void recordGameRequest(const GameId& gameId, const AiName& aiName, bool isBlack, const Username& opponentUsername,
                           const AiName& opponentAiName)
    {
        // The colour flag becomes a word, so the expected strings read like the server's lines.
        events.push_back("gameRequest " + gameId.toString() + " " + aiName.toString()
                         + (isBlack ? " black " : " white ") + opponentUsername.toString() + " "
                         + opponentAiName.toString());
    }
    void recordGameAbandoned(const GameId& gameId) { events.push_back("gameAbandoned " + gameId.toString()); }
    void recordGameMove(const GameId& gameId, int x, int y)
    {
        events.push_back("gameMove " + gameId.toString() + " " + std::to_string(x) + " " + std::to_string(y));
    }

    Connection& connection;
    std::vector<ConnectionStatus> statuses;
    std::vector<std::string> texts;
    std::vector<std::string> events;
};

// Short names keep the expected sequences readable: D is disconnected, C connecting, K connected.
constexpr auto D = ConnectionStatus::disconnected;
constexpr auto C = ConnectionStatus::connecting;
constexpr auto K = ConnectionStatus::connected;

bool containsLine(const ScriptedServer& server, const std::string& line)
{
    // Exact match against the received lines of every connection, taken without their CR LF.
    const auto lines = server.receivedLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ConnectionTest : public testing::Test {
protected:
    // Leaves no worker and no running client behind: a client's I/O thread may
    // be waiting on the GUI thread, which must not then stop it in a destructor.
    void TearDown() override
    {
        // Requests run one at a time in order, so waiting for the workers also waits for this
        // disconnect to finish.
        connection->disconnect();
        EXPECT_TRUE(waitForWorkers());
    }

    bool waitForWorkers()
    {
        // A count of one, the fixture's own reference, means no worker still holds the wrapper.
        return waitUntil([this]() { return connection.use_count() == 1; });
    }

    void answerHelloWith(const std::string& reply)
    {
        // Runs on the server thread for every line, and answers only the hello with one reply
        // line.
        server.setLineHandler([this, reply](const std::string& line) {
            // rfind at position 0 tests only for the prefix.
            if (line.rfind("OTHELLO_HELLO", 0) == 0) {
                server.sendLine(reply);
            }
        });
    }

    void connectAndLogIn(std::vector<std::string> offeredAis = {})
    {
        answerHelloWith("WELCOME @alice");
        connection->connect("alice", "127.0.0.1", std::to_string(server.port()), std::move(offeredAis));
        // Logging in ends with the status, then the clearing of the text.
        ASSERT_TRUE(waitUntil([this]() { return recorder.statuses.size() == 4 && recorder.texts.size() == 4; }));
        // A worker may still hold the wrapper after the last signal, so tests go on only once it
        // has let go.
        ASSERT_TRUE(waitForWorkers());
    }

    ScriptedServer server;
    // Shared from the start because the wrapper's workers take references of their own.
    std::shared_ptr<Connection> connection = std::make_shared<Connection>();
    // Declared after connection, so it is built on a live wrapper and destroyed before the
    // fixture's reference is released.
    ConnectionRecorder recorder{*connection};
};

struct RejectedForm {
    const char* name;
    std::string username;
    std::string host;
    std::string port;
    std::vector<std::string> offeredAis;
    std::string expectedText;
};

class ConnectionRejectedFormTest : public ConnectionTest, public testing::WithParamInterface<RejectedForm> {};

TEST_P(ConnectionRejectedFormTest, EndsDisconnectedWithTheFirstFailure)
{
    const RejectedForm& form = GetParam();

    // Every form here fails a check before any client is made, so no server is contacted.
    connection->connect(form.username, form.host, form.port, form.offeredAis);

    ASSERT_TRUE(waitForWorkers());
    // One connecting report, then disconnected; the text is first cleared, then set by the first
    // check that fails.
    EXPECT_EQ(recorder.statuses, (std::vector<ConnectionStatus>{C, D}));
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{"", form.expectedText}));
    EXPECT_EQ(connection->getErrorMessage(), form.expectedText);
    EXPECT_EQ(connection->getConnectionStatus(), D);
}

// Checks run in the order username, host, port, then AI names: HyphenInUsername also has an empty
// host, port and AI name, yet reports only the username. 65536 is out of range and 99999999999
// does not fit an int, and both are rejected.
INSTANTIATE_TEST_SUITE_P(
    Validation, ConnectionRejectedFormTest,
    testing::Values(RejectedForm{"EmptyUsername", "", "", "x", {}, "Must specify a username"},
                    RejectedForm{"BlankUsername", " \t\n\v\f\r ", "127.0.0.1", "80", {}, "Must specify a username"},
                    RejectedForm{"HyphenInUsername", "al-ice", "", "", {""}, "Invalid username"},
                    RejectedForm{"BlankHost", "alice", " \t ", "80", {}, "Must specify a host"},
                    RejectedForm{"EmptyPort", "alice", "localhost", "", {}, PORT_TEXT_ERROR},
                    RejectedForm{"LettersPort", "alice", "localhost", "abc", {}, PORT_TEXT_ERROR},
                    RejectedForm{"NegativePort", "alice", "localhost", "-1", {}, PORT_TEXT_ERROR},
                    RejectedForm{"PortAboveRange", "alice", "localhost", "65536", {}, PORT_TEXT_ERROR},
                    RejectedForm{"PortBeyondInt", "alice", "localhost", "99999999999", {}, PORT_TEXT_ERROR},
                    RejectedForm{"BlankAiName", "alice", "localhost", "80", {"Good AI", "  "}, "Invalid AI name"}),
    [](const testing::TestParamInfo<RejectedForm>& info) { return std::string(info.param.name); });

struct AcceptedPort {
    const char* name;
    std::string before;
    std::string after;
};

class ConnectionAcceptedPortTest : public ConnectionTest, public testing::WithParamInterface<AcceptedPort> {};

// The trimmed user name and host reach the client, and the port is read as
// the stream reads an int: the server on that port gets the login.
TEST_P(ConnectionAcceptedPortTest, ConnectsToTheNumberRead)
{
    // For port 4000, PlusSign gives "+4000" and TrailingLetters gives "4000abc", and both are read
    // as 4000.
    const std::string portText = GetParam().before + std::to_string(server.port()) + GetParam().after;

    connection->connect("  alice  ", " \t127.0.0.1 \r\n", portText, {});

    // The user name arrives trimmed in the hello, so trimming happened before the hello was built.
    ASSERT_TRUE(waitUntil([this]() { return containsLine(server, "OTHELLO_HELLO  2 @alice"); }));
    ASSERT_TRUE(waitUntil([this]() { return recorder.statuses.size() == 3; }));
    // No WELCOME is sent here, so the sequence stops without the fourth status that logging in
    // brings.
    EXPECT_EQ(recorder.statuses, (std::vector<ConnectionStatus>{C, C, K}));
}

INSTANTIATE_TEST_SUITE_P(Validation, ConnectionAcceptedPortTest,
                         testing::Values(AcceptedPort{"Plain", "", ""}, AcceptedPort{"LeadingBlank", " ", ""},
                                         AcceptedPort{"PlusSign", "+", ""}, AcceptedPort{"TrailingLetters", "", "abc"}),
                         [](const testing::TestParamInfo<AcceptedPort>& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, PortZeroPassesValidation)
{
    // 0 is in range, so validation passes and a client tries to connect; how that attempt ends is
    // not checked.
    connection->connect("alice", "127.0.0.1", "0", {});

    ASSERT_TRUE(waitForWorkers());
    ASSERT_TRUE(waitUntil([this]() { return recorder.statuses.size() >= 3; }));
    EXPECT_EQ(recorder.statuses[1], C);
    // Only the port error is ruled out; anything the transport reports may stand.
    EXPECT_NE(connection->getErrorMessage(), PORT_TEXT_ERROR);
}

TEST_F(ConnectionTest, SuccessfulAttemptReportsEveryStepAndOffersTheAis)
{
    connectAndLogIn({"Alpha", "Beta \"Two\""});

    // Each AI name follows the user name, quoted, with inner quotes doubled: Beta "Two" is sent as
    // "Beta ""Two""".
    EXPECT_EQ(server.receivedLines().front(), "OTHELLO_HELLO  2 @alice \"Alpha\" \"Beta \"\"Two\"\"\"");
    // Connecting comes from the worker and then from the client; connected comes once when the
    // socket connects and again after the WELCOME.
    EXPECT_EQ(recorder.statuses, (std::vector<ConnectionStatus>{C, C, K, K}));
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(connection->getConnectionStatus(), K);
}

TEST_F(ConnectionTest, PassesTheServersAnnouncementsOnUnchanged)
{
    connectAndLogIn();
    const std::string aiId = "0123abcd-0000-4000-8000-00000000beef";
    const std::string gameId = "fedc9876-1111-4222-8333-444455556666";

    // Each line maps to one signal with its fields unchanged; WHITE in the request arrives as
    // isBlack false.
    server.sendLine("AI_AVAILABLE \"" + aiId + "\" @bob \"Bob AI\"");
    server.sendLine("AI_UNAVAILABLE \"" + aiId + "\"");
    server.sendLine("GAME_STARTED 7 \"" + gameId + "\"");
    server.sendLine("GAME_REQUEST \"" + gameId + "\" \"Alpha\" WHITE @carol \"Carol AI\"");
    server.sendLine("GAME_MOVE \"" + gameId + "\" 2 5");
    server.sendLine("GAME_ABANDONED \"" + gameId + "\"");

    // Six signals arrive, in the order the lines were sent.
    ASSERT_TRUE(waitUntil([this]() { return recorder.events.size() == 6; }));
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{
                  "aiAvailable " + aiId + " @bob Bob AI",
                  "aiUnavailable " + aiId,
                  "gameStarted 7 " + gameId,
                  "gameRequest " + gameId + " Alpha white @carol Carol AI",
                  "gameMove " + gameId + " 2 5",
                  "gameAbandoned " + gameId,
              }));
}

// The refusal stays on display through the disconnection that follows and
// through a later attempt that fails validation, until a later client reports
// connecting.
TEST_F(ConnectionTest, FirstClientErrorStaysUntilALaterClientConnects)
{
    answerHelloWith("DUPLICATE @alice");
    connection->connect("alice", "127.0.0.1", std::to_string(server.port()), {});
    ASSERT_TRUE(waitUntil([this]() { return connection->getErrorMessage() == "Duplicate username; try another"; }));
    // The server ends the connection, so the client reports disconnected while the refusal text
    // stays.
    server.closeConnection();
    ASSERT_TRUE(waitUntil([this]() { return recorder.statuses.back() == D; }));

    // An empty user name fails validation, yet the text stays the earlier refusal instead of the
    // validation message.
    connection->connect("", "127.0.0.1", "1", {});
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(connection->getErrorMessage(), "Duplicate username; try another");
    EXPECT_EQ(recorder.texts.back(), "Duplicate username; try another");
    EXPECT_EQ(std::vector<ConnectionStatus>(recorder.statuses.end() - 2, recorder.statuses.end()),
              (std::vector<ConnectionStatus>{C, D}));

    // Cleared so that the checks below see only what the successful attempt emits.
    recorder.texts.clear();
    answerHelloWith("WELCOME @alice");
    connection->connect("alice", "127.0.0.1", std::to_string(server.port()), {});
    ASSERT_TRUE(waitUntil([this]() { return connection->getConnectionStatus() == K; }));
    ASSERT_FALSE(recorder.texts.empty());
    EXPECT_EQ(recorder.texts.back(), "");
    EXPECT_EQ(connection->getErrorMessage(), "");
}

TEST_F(ConnectionTest, RefusedConnectionEndsDisconnectedWithTheTransportsReason)
{
    // The attempt below connects to this port and is expected to be refused by the transport.
    const ClosedPort closedPort;

    connection->connect("alice", "127.0.0.1", std::to_string(closedPort.port()), {});

    // The status changes before the reason is stored, so wait for both.
    ASSERT_TRUE(
        waitUntil([this]() { return recorder.statuses.size() == 3 && !connection->getErrorMessage().empty(); }));
    EXPECT_EQ(recorder.statuses, (std::vector<ConnectionStatus>{C, C, D}));
    // rfind at 0 checks only the start of the text and leaves the system's wording of the error
    // free.
    EXPECT_EQ(connection->getErrorMessage().rfind("while connecting (111): ", 0), 0u) << connection->getErrorMessage();
}

TEST_F(ConnectionTest, SendsWithoutAClientAreDroppedAfterThePause)
{
    const GameId gameId("fedc9876-1111-4222-8333-444455556666");
    const auto start = std::chrono::steady_clock::now();

    // No connect came first, so there is no client, yet each call still waits out its pause before
    // dropping the message.
    connection->startGame(0, AiId("0123abcd-0000-4000-8000-00000000beef"), true, AiName("Alpha"));
    connection->sendGameMove(gameId, 2, 5);
    connection->sendGameEnded(gameId);

    // The three calls take at least 200 ms in all, and neither the status nor the text changes.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(connection->getConnectionStatus(), D);
    EXPECT_EQ(connection->getErrorMessage(), "");
}

TEST_F(ConnectionTest, SendsReachTheServerInOrderEachMoveAfterThePause)
{
    connectAndLogIn();
    const GameId gameId("fedc9876-1111-4222-8333-444455556666");

    // With isBlack false this is sent as WHITE, followed by the logged-in user name and the quoted
    // AI name.
    connection->startGame(3, AiId("0123abcd-0000-4000-8000-00000000beef"), false, AiName("Local AI"));
    // Timed around the move alone: sending a move waits at least 100 ms before it returns.
    const auto beforeMove = std::chrono::steady_clock::now();
    connection->sendGameMove(gameId, 2, 5);
    EXPECT_GE(std::chrono::steady_clock::now() - beforeMove, 100ms);
    connection->sendGameEnded(gameId);

    // Four lines: the hello from logging in, then the three messages in call order.
    ASSERT_TRUE(waitUntil([this]() { return server.receivedLines().size() == 4; }));
    EXPECT_EQ(server.receivedLines(),
              (std::vector<std::string>{
                  "OTHELLO_HELLO  2 @alice",
                  "GAME_START 3 \"0123abcd-0000-4000-8000-00000000beef\" WHITE @alice \"Local AI\"",
                  "GAME_MOVE \"fedc9876-1111-4222-8333-444455556666\" 2 5",
                  "GAME_ENDED \"fedc9876-1111-4222-8333-444455556666\"",
              }));
}

TEST_F(ConnectionTest, DisconnectReleasesTheClient)
{
    connectAndLogIn();

    connection->disconnect();
    ASSERT_TRUE(waitForWorkers());
    // Sent after disconnecting, so it must not reach the server, which still holds only the hello.
    connection->sendGameEnded(GameId("fedc9876-1111-4222-8333-444455556666"));

    // disconnect reports disconnected twice, after the four statuses of logging in.
    EXPECT_EQ(recorder.statuses, (std::vector<ConnectionStatus>{C, C, K, K, D, D}));
    EXPECT_EQ(connection->getConnectionStatus(), D);
    EXPECT_EQ(server.receivedLines(), (std::vector<std::string>{"OTHELLO_HELLO  2 @alice"}));
}

// Requests made faster than the workers run are carried out one at a time in
// the order made: both attempts reach the server, and the last request wins.
TEST_F(ConnectionTest, WorkersRunOneAtATimeInRequestOrder)
{
    answerHelloWith("WELCOME @alice");
    const std::string port = std::to_string(server.port());

    // Five requests made back to back; each connect that runs may log in before the next request
    // is taken.
    connection->connect("alice", "127.0.0.1", port, {});
    connection->disconnect();
    connection->connect("alice", "127.0.0.1", port, {});
    connection->connect("alice", "127.0.0.1", port, {});
    connection->disconnect();

    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(connection->getConnectionStatus(), D);
    EXPECT_EQ(recorder.statuses.back(), D);
    // At least one connecting report per connect, and never more than three connections, since
    // only three connects were requested.
    EXPECT_GE(std::count(recorder.statuses.begin(), recorder.statuses.end(), C), 3);
    EXPECT_LE(server.connectionCount(), 3U);
}

// A client left from a refused attempt is replaced: what it reports while it
// stops comes between the new worker's connecting and the new client's.
TEST_F(ConnectionTest, LaterAttemptReplacesAFailedClient)
{
    const ClosedPort closedPort;
    connection->connect("alice", "127.0.0.1", std::to_string(closedPort.port()), {});
    ASSERT_TRUE(waitUntil([this]() { return recorder.statuses.size() == 3; }));
    ASSERT_TRUE(waitForWorkers());
    // Cleared after the refused attempt, so only the second attempt's statuses are compared.
    recorder.statuses.clear();

    answerHelloWith("WELCOME @alice");
    connection->connect("alice", "127.0.0.1", std::to_string(server.port()), {});

    ASSERT_TRUE(waitUntil([this]() { return recorder.statuses.size() == 5; }));
    // C comes from the new worker and D from the old client as it stops; then come the new
    // client's C and the K for connecting and for logging in.
    EXPECT_EQ(recorder.statuses, (std::vector<ConnectionStatus>{C, D, C, K, K}));
}

// Fails to build its client, as when no thread can be created.
class FailingConnection : public Connection {
protected:
    // Called where the wrapper builds its client; the exception's message ends up in the text.
    std::unique_ptr<Duelink> createClient(const std::string&, const Port&, const Username&,
                                          const std::vector<AiName>&) override
    {
        throw std::runtime_error("out of threads");
    }
};

TEST(ConnectionFailureTest, ClientThatCannotBeCreatedEndsTheAttemptWithItsReason)
{
    auto connection = std::make_shared<FailingConnection>();
    ConnectionRecorder recorder(*connection);

    // The form is valid, so the only failure comes from building the client.
    connection->connect("alice", "127.0.0.1", "4000", {"Alpha"});

    // A use count of one means the worker has let go of the wrapper; no server exists, so nothing
    // can follow.
    ASSERT_TRUE(waitUntil([&]() { return connection.use_count() == 1; }));
    EXPECT_EQ(recorder.statuses, (std::vector<ConnectionStatus>{C, D}));
    EXPECT_EQ(connection->getErrorMessage(), "Unable to create the connection: out of threads");
}

// The worker keeps the wrapper alive: released by its last other owner while
// the worker waits on the GUI thread, the wrapper is destroyed by the worker
// once it is done, client and all.
TEST(ConnectionLifetimeTest, WrapperReleasedWhileAWorkerRunsIsDestroyedByTheWorker)
{
    ScriptedServer server;
    auto connection = std::make_shared<Connection>();
    const std::weak_ptr<Connection> watched = connection;
    ConnectionRecorder recorder(*connection);

    connection->connect("alice", "127.0.0.1", std::to_string(server.port()), {});
    // Drops the test's only reference while a worker runs, so from here the worker owns the
    // wrapper.
    connection.reset();

    // Expires only once the worker has finished and released the last reference.
    ASSERT_TRUE(waitUntil([&]() { return watched.expired(); }));
    // The worker had already started when it was released, so its first report is connecting.
    ASSERT_FALSE(recorder.statuses.empty());
    EXPECT_EQ(recorder.statuses.front(), C);
}

// A listener of the test's own on the wrapper's client: tells when the client
// has been stopped, which nothing reports to the wrapper any more.
class StopWatcher : public DuelinkListener {
public:
    void started() override {}
    void stopped() override { isStopped = true; }
    void connecting() override {}
    void connected() override {}
    void connectFailed(const std::string&) override {}
    void disconnected() override {}
    void loggedIn() override {}
    void error(const std::string&) override {}
    void aiAvailable(const AiId&, const Username&, const AiName&) override {}
    void aiUnavailable(const AiId&) override {}
    void gameStarted(int, const GameId&) override {}
    void gameRequest(const GameId&, const AiName&, bool, const Username&, const AiName&) override {}
    void gameAbandoned(const GameId&) override {}
    void gameMove(const GameId&, int, int) override {}
    void pongReceived() override {}

    // Read on the test thread; atomic so that no data race arises if stopped() runs on another
    // thread.
    std::atomic<bool> isStopped{false};
};

// Builds the real client and registers the watcher with it too.
class WatchedConnection : public Connection {
public:
    explicit WatchedConnection(std::shared_ptr<StopWatcher> watcher) : watcher(std::move(watcher)) {}

protected:
    std::unique_ptr<Duelink> createClient(const std::string& host, const Port& port, const Username& username,
                                          const std::vector<AiName>& offeredAiNames) override
    {
        // The base factory builds the real client, and the watcher is added to it as one more
        // observer.
        std::unique_ptr<Duelink> client = Connection::createClient(host, port, username, offeredAiNames);
        client->addObserver(watcher);
        return client;
    }

private:
    std::shared_ptr<StopWatcher> watcher;
};

// A wrapper that cannot create its worker threads, as in a process out of resources.
class ThreadlessConnection : public Connection {
protected:
    std::thread createThread(std::function<void()>) override
    {
        // Thrown wherever the wrapper starts a worker, for connect and disconnect alike.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
};

// Without a worker nothing is started or stopped: the request reports false and leaves
// its reason as the text, and no signal is emitted towards the calling thread.
TEST(ConnectionLifetimeTest, RequestWithoutAWorkerThreadLeavesTheReasonAndEmitsNothing)
{
    const auto connection = std::make_shared<ThreadlessConnection>();
    ConnectionRecorder recorder(*connection);
    const std::string reason = std::make_error_code(std::errc::resource_unavailable_try_again).message();

    // Returns false at once, because no worker exists to carry out the request.
    EXPECT_FALSE(connection->connect("alice", "127.0.0.1", "1", {}));
    EXPECT_EQ(connection->getErrorMessage(), "Unable to connect: " + reason);
    EXPECT_FALSE(connection->disconnect());
    EXPECT_EQ(connection->getErrorMessage(), "Unable to disconnect: " + reason);
    connection->waitForWorkers();

    // Runs any queued deliveries; none arrive, which shows nothing was emitted.
    QCoreApplication::processEvents();
    EXPECT_EQ(connection->getConnectionStatus(), D);
    EXPECT_TRUE(recorder.statuses.empty());
    EXPECT_TRUE(recorder.texts.empty());
}

// Like the setup tab: shares the wrapper and receives its announcements by a blocking
// queued connection. It learns on the emitting thread that an announcement is on its way,
// and lets it through on the GUI thread only when the test runs the event loop.
class AnnouncementGate : public QObject {
public:
    explicit AnnouncementGate(std::shared_ptr<Connection> sharedConnection) : connection(std::move(sharedConnection))
    {
        // Direct, so it runs on the emitting thread as soon as the announcement is emitted, before
        // the blocking delivery that was connected after it.
        QObject::connect(connection.get(), &Connection::onNetworkAiAvailable, this, &AnnouncementGate::enter,
                         Qt::DirectConnection);
        // Blocking queued, so the emitter then waits until the test thread runs its event loop.
        QObject::connect(connection.get(), &Connection::onNetworkAiAvailable, this, &AnnouncementGate::deliver,
                         Qt::BlockingQueuedConnection);
    }
    ~AnnouncementGate() override
    {
        // Called for this receiver and the shared wrapper before the wait for the workers begins.
        releaseParkedEmitters(connection.get(), {this});
        connection->waitForWorkers();
    }

    // set_value throws if it is called twice; the scripted server announces only one AI.
    void enter(const AiId&, const Username&, const AiName&) { entered.set_value(); }
    void deliver(const AiId&, const Username&, const AiName&) { ++delivered; }

    std::shared_ptr<Connection> connection;
    std::promise<void> entered;
    std::atomic<int> delivered{0};
};

// The receiver lets go of the wrapper on the GUI thread while the client's I/O thread
// waits for it inside an announcement: the release lets the I/O thread go, and the
// wrapper's destruction stops the client there and then.
TEST(ConnectionLifetimeTest, WrapperReleasedWhileTheClientWaitsOnTheGuiThreadStopsItsClient)
{
    ScriptedServer server;
    // Answers the hello with the login line and then one AI announcement.
    server.setLineHandler([&server](const std::string& line) {
        if (line.rfind("OTHELLO_HELLO", 0) == 0) {
            server.sendLine("WELCOME @alice");
            server.sendLine("AI_AVAILABLE \"0123abcd-0000-4000-8000-00000000beef\" @bob \"Bob AI\"");
        }
    });
    const auto watcher = std::make_shared<StopWatcher>();
    // The gate holds the only reference to the wrapper, and watched merely observes it.
    auto gate = std::make_unique<AnnouncementGate>(std::make_shared<WatchedConnection>(watcher));
    const std::weak_ptr<Connection> watched = gate->connection;
    std::future<void> entered = gate->entered.get_future();

    gate->connection->connect("alice", "127.0.0.1", std::to_string(server.port()), {});
    // Waits without running the event loop, so the I/O thread stays parked in the blocking
    // delivery.
    ASSERT_EQ(entered.wait_for(20s), std::future_status::ready);

    // A release that deadlocks never returns: fail loudly instead of hanging.
    std::promise<void> released;
    // Aborts the whole process if the release has not returned within 20 s, since a deadlocked
    // reset would otherwise hang the run.
    std::thread watchdog([releasedFuture = released.get_future()]() {
        if (releasedFuture.wait_for(20s) != std::future_status::ready) {
            std::fputs("Releasing the wrapper deadlocked\n", stderr);
            std::abort();
        }
    });
    // Read before the release: no event loop has run since the announcement, so nothing can have
    // been delivered.
    const int deliveredBeforeRelease = gate->delivered.load();
    // Destroys the gate on the test thread while the I/O thread is still parked, and the wrapper
    // goes with the gate's reference.
    gate.reset();
    // Tells the watchdog that the reset has returned.
    released.set_value();
    watchdog.join();

    EXPECT_EQ(deliveredBeforeRelease, 0);
    EXPECT_TRUE(watched.expired());
    // The client was stopped during the destruction, although nothing reports that to the wrapper.
    EXPECT_TRUE(watcher->isStopped);
}

// The shutdown path: released by its last owner on the GUI thread, a logged-in
// wrapper stops its client there and then, and nothing that the stopping
// client reports is emitted.
TEST(ConnectionLifetimeTest, WrapperReleasedOnTheGuiThreadStopsItsClientSilently)
{
    ScriptedServer server;
    server.setLineHandler([&server](const std::string& line) {
        if (line.rfind("OTHELLO_HELLO", 0) == 0) {
            server.sendLine("WELCOME @alice");
        }
    });
    const auto watcher = std::make_shared<StopWatcher>();
    std::shared_ptr<Connection> connection = std::make_shared<WatchedConnection>(watcher);
    ConnectionRecorder recorder(*connection);
    connection->connect("alice", "127.0.0.1", std::to_string(server.port()), {});
    // Waits for the whole login and for every worker to let go, so the test holds the last
    // reference.
    ASSERT_TRUE(waitUntil(
        [&]() { return recorder.statuses.size() == 4 && recorder.texts.size() == 4 && connection.use_count() == 1; }));

    // Destroys the wrapper on the test thread, which stops its client at once.
    connection.reset();

    // Checked straight after the reset, with no wait in between.
    EXPECT_TRUE(watcher->isStopped);
    // Any report from the stopping client would be delivered here, so the counts must stay at the
    // four from the login.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.statuses.size(), 4u);
    EXPECT_EQ(recorder.texts.size(), 4u);
}

} // namespace
