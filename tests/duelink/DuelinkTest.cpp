#include "Duelink.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using boost::asio::ip::tcp;
using namespace std::chrono_literals;

// Every wait is bounded, so a fault fails the test instead of hanging it.
constexpr auto WAIT = 10s;
constexpr auto NO_PING = std::chrono::seconds(3600);

const std::string AI_ID = "0123abcd-4567-89ab-cdef-0123456789ab";
const std::string GAME_ID = "fedcba98-7654-3210-fedc-ba9876543210";

// A game server stand-in on 127.0.0.1: accepts connections one after the
// other, records the bytes of each and sends what the test gives it.
class LoopbackPeer {
public:
    LoopbackPeer() : acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0))
    {
        acceptNext();
        ioThread = std::thread([this] { io.run(); });
    }

    ~LoopbackPeer()
    {
        io.stop();
        ioThread.join();
    }

    Port port() const { return Port(acceptor.local_endpoint().port()); }

    // The lines that connection number `connection` has received, each
    // without its CR LF, once there are at least `count` of them.
    std::vector<std::string> waitForLines(std::size_t connection, std::size_t count)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, WAIT, [&] { return linesOf(connection).size() >= count; });
        return linesOf(connection);
    }

    std::string bytes(std::size_t connection)
    {
        std::lock_guard lock(mutex);
        return connection < received.size() ? received[connection] : std::string();
    }

    bool waitForClosedByClient(std::size_t connection)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, WAIT, [&] { return connection < closed.size() && closed[connection]; });
    }

    std::size_t connectionCount()
    {
        std::lock_guard lock(mutex);
        return received.size();
    }

    void send(std::size_t connection, const std::string& text)
    {
        auto data = std::make_shared<std::string>(text);
        boost::asio::post(io, [this, connection, data] {
            boost::asio::async_write(*sockets.at(connection), boost::asio::buffer(*data),
                [data](const boost::system::error_code&, std::size_t) {});
        });
    }

    void close(std::size_t connection)
    {
        boost::asio::post(io, [this, connection] {
            boost::system::error_code ignored;
            sockets.at(connection)->shutdown(tcp::socket::shutdown_both, ignored);
            sockets.at(connection)->close(ignored);
        });
    }

private:
    std::vector<std::string> linesOf(std::size_t connection) const
    {
        std::vector<std::string> lines;
        if (connection >= received.size()) {
            return lines;
        }
        const std::string& text = received[connection];
        std::size_t begin = 0;
        for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", begin)) {
            lines.push_back(text.substr(begin, end - begin));
            begin = end + 2;
        }
        return lines;
    }

    void acceptNext()
    {
        acceptor.async_accept([this](const boost::system::error_code& errorCode, tcp::socket socket) {
            if (errorCode) {
                return;
            }
            sockets.push_back(std::make_unique<tcp::socket>(std::move(socket)));
            readBuffers.push_back(std::make_unique<std::array<char, 4096>>());
            std::size_t index = 0;
            {
                std::lock_guard lock(mutex);
                index = received.size();
                received.emplace_back();
                closed.push_back(false);
            }
            changed.notify_all();
            read(index);
            acceptNext();
        });
    }

    void read(std::size_t connection)
    {
        sockets[connection]->async_read_some(boost::asio::buffer(*readBuffers[connection]),
            [this, connection](const boost::system::error_code& errorCode, std::size_t size) {
                {
                    std::lock_guard lock(mutex);
                    if (errorCode) {
                        closed[connection] = true;
                    } else {
                        received[connection].append(readBuffers[connection]->data(), size);
                    }
                }
                changed.notify_all();
                if (!errorCode) {
                    read(connection);
                }
            });
    }

    boost::asio::io_context io;
    tcp::acceptor acceptor;
    std::vector<std::unique_ptr<tcp::socket>> sockets; // I/O thread only
    std::vector<std::unique_ptr<std::array<char, 4096>>> readBuffers; // I/O thread only
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> received;
    std::vector<bool> closed;
    std::thread ioThread;
};

// Records every event as a line of text, with the thread that raised it.
class RecordingListener : public DuelinkListener {
public:
    std::function<void()> onConnected; // set before start

    void started() override { record("started"); }
    void stopped() override { record("stopped"); }
    void connecting() override { record("connecting"); }
    void connected() override
    {
        record("connected");
        if (onConnected) {
            onConnected();
        }
    }
    void connectFailed(const std::string& reason) override { record("connectFailed " + reason); }
    void disconnected() override { record("disconnected"); }
    void loggedIn() override { record("loggedIn"); }
    void error(const std::string& reason) override { record("error " + reason); }
    void aiAvailable(const AiId& aiId, const Username& username, const AiName& aiName) override
    {
        record("aiAvailable " + aiId.toString() + " " + username.toString() + " " + aiName.toString());
    }
    void aiUnavailable(const AiId& aiId) override { record("aiUnavailable " + aiId.toString()); }
    void gameStarted(int gameNumber, const GameId& gameId) override
    {
        record("gameStarted " + std::to_string(gameNumber) + " " + gameId.toString());
    }
    void gameRequest(const GameId& gameId, const AiName& aiName, bool isBlack, const Username& opponentUsername,
        const AiName& opponentAiName) override
    {
        record("gameRequest " + gameId.toString() + " " + aiName.toString() + (isBlack ? " BLACK " : " WHITE ")
            + opponentUsername.toString() + " " + opponentAiName.toString());
    }
    void gameAbandoned(const GameId& gameId) override { record("gameAbandoned " + gameId.toString()); }
    void gameMove(const GameId& gameId, int x, int y) override
    {
        record("gameMove " + gameId.toString() + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void pongReceived() override { record("pongReceived"); }

    std::vector<std::string> events()
    {
        std::lock_guard lock(mutex);
        return recorded;
    }

    std::vector<std::thread::id> threads()
    {
        std::lock_guard lock(mutex);
        return recordedThreads;
    }

    // The events so far, once `event` is among those recorded after the first `from`.
    std::vector<std::string> waitFor(const std::string& event, std::size_t from = 0)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, WAIT, [&] {
            return std::find(recorded.begin() + static_cast<std::ptrdiff_t>(std::min(from, recorded.size())),
                       recorded.end(), event)
                != recorded.end();
        });
        return recorded;
    }

private:
    void record(const std::string& event)
    {
        {
            std::lock_guard lock(mutex);
            recorded.push_back(event);
            recordedThreads.push_back(std::this_thread::get_id());
        }
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> recorded;
    std::vector<std::thread::id> recordedThreads;
};

std::vector<std::string> tail(const std::vector<std::string>& events, std::size_t from)
{
    return {events.begin() + static_cast<std::ptrdiff_t>(std::min(from, events.size())), events.end()};
}

class DuelinkTest : public ::testing::Test {
protected:
    void makeClient(std::vector<AiName> aiNames = {AiName("Alpha")}, std::chrono::seconds pingInterval = NO_PING)
    {
        client = std::make_unique<Duelink>("127.0.0.1", peer.port(), Username("alice"), aiNames, pingInterval);
        client->addObserver(listener);
    }

    // Starts the client and waits until the peer has the hello of connection `connection`.
    void connect(std::size_t connection = 0)
    {
        client->start();
        ASSERT_EQ(peer.waitForLines(connection, 1).size(), 1u);
    }

    void logIn(std::size_t connection = 0)
    {
        connect(connection);
        const auto before = listener->events().size();
        peer.send(connection, "WELCOME @alice\r\n");
        ASSERT_EQ(tail(listener->waitFor("loggedIn", before), before), std::vector<std::string>{"loggedIn"});
    }

    // Sends `lines` in one write, then a marker line that the client rejects
    // whether logged in or not, and gives the events raised for the lines.
    std::vector<std::string> eventsFor(const std::string& lines)
    {
        const auto before = listener->events().size();
        peer.send(0, lines + "MARKER\r\n");
        auto events = tail(listener->waitFor("error Unrecognized token: MARKER", before), before);
        EXPECT_FALSE(events.empty());
        if (!events.empty()) {
            events.pop_back();
        }
        return events;
    }

    LoopbackPeer peer;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    std::unique_ptr<Duelink> client;
};

TEST_F(DuelinkTest, ClientNeverStartedRaisesNothingAndSendsNothing)
{
    makeClient();
    client->startGame(0, AiId(AI_ID), true, AiName("Mine"));
    client->sendPing();
    client.reset();

    EXPECT_TRUE(listener->events().empty());
    EXPECT_EQ(peer.connectionCount(), 0u);
}

TEST_F(DuelinkTest, StartAndStopRaiseTheirEventsOnceEach)
{
    makeClient();

    client->start();
    const auto atReturn = listener->events();
    const auto threadsAtReturn = listener->threads();
    client->start();
    listener->waitFor("connected");
    client->stop();
    client->stop();

    ASSERT_GE(atReturn.size(), 2u);
    EXPECT_EQ(atReturn[0], "started");
    EXPECT_EQ(atReturn[1], "connecting");
    EXPECT_EQ(threadsAtReturn[0], std::this_thread::get_id());
    EXPECT_EQ(threadsAtReturn[1], std::this_thread::get_id());
    EXPECT_EQ(listener->events(),
        (std::vector<std::string>{"started", "connecting", "connected", "disconnected", "stopped"}));
    EXPECT_EQ(peer.connectionCount(), 1u);
}

struct HelloCase {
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

    connect();

    EXPECT_EQ(peer.bytes(0), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(AiNames, DuelinkHelloTest,
    ::testing::Values(HelloCase{{}, "OTHELLO_HELLO  2 @alice\r\n"},
        HelloCase{{"Zeta", "Alpha Two", "say \"hi\""},
            "OTHELLO_HELLO  2 @alice \"Zeta\" \"Alpha Two\" \"say \"\"hi\"\"\"\r\n"}));

TEST_F(DuelinkTest, HelloFollowsWhatListenersSendFromInsideConnected)
{
    makeClient();
    listener->onConnected = [this] { client->sendGameEnded(GameId(GAME_ID)); };

    client->start();

    EXPECT_EQ(peer.waitForLines(0, 2),
        (std::vector<std::string>{"GAME_ENDED \"" + GAME_ID + "\"", "OTHELLO_HELLO  2 @alice \"Alpha\""}));
}

// Every server message, once before and once after the login.
const std::string SERVER_MESSAGES = "AI_AVAILABLE \"" + AI_ID + "\" @bob \"Deep Blue\"\r\n"
    "AI_UNAVAILABLE \"" + AI_ID + "\"\r\n"
    "GAME_STARTED 3 \"" + GAME_ID + "\"\r\n"
    "GAME_REQUEST \"" + GAME_ID + "\" \"Alpha\" BLACK @bob \"Deep Blue\"\r\n"
    "GAME_REQUEST \"" + GAME_ID + "\" \"Alpha\" WHITE @carol \"Other\"\r\n"
    "GAME_MOVE \"" + GAME_ID + "\" 2 5\r\n"
    "GAME_ABANDONED \"" + GAME_ID + "\"\r\n"
    "PONG\r\n"
    "PING\r\n"
    "GAME_START 1 \"" + AI_ID + "\" WHITE @bob \"Deep Blue\"\r\n"
    "GAME_ENDED \"" + GAME_ID + "\"\r\n"
    "OTHELLO_HELLO  2 @bob \"Deep Blue\"\r\n"
    "DUPLICATE @alice\r\n"
    "UNSUPPORTED_PROTOCOL_VERSION 3\r\n";

TEST_F(DuelinkTest, ServerMessagesCountOnlyAfterWelcome)
{
    makeClient();
    connect();

    const auto beforeLogin = eventsFor(SERVER_MESSAGES);
    const auto atLogin = eventsFor("WELCOME @alice\r\n");
    const auto afterLogin = eventsFor(SERVER_MESSAGES + "WELCOME @alice\r\n");

    EXPECT_EQ(beforeLogin,
        (std::vector<std::string>{
            "error Duplicate username; try another", "error Unsupported protocol version (client too old?)"}));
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
    // The client answers nothing, not even a PING, and never closes: a line
    // sent now is the second of the connection.
    client->sendGameEnded(GameId(GAME_ID));
    EXPECT_EQ(peer.waitForLines(0, 2).back(), "GAME_ENDED \"" + GAME_ID + "\"");
}

struct RejectedLineCase {
    std::string name;
    std::string line;
    std::string reason;
};

class DuelinkRejectedLineTest : public DuelinkTest, public ::testing::WithParamInterface<RejectedLineCase> {};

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

INSTANTIATE_TEST_SUITE_P(Lines, DuelinkRejectedLineTest,
    ::testing::Values(RejectedLineCase{"UnknownWord", "PINGS", "Unrecognized token: PINGS"},
        RejectedLineCase{"EmptyLine", "", "Unexpected token ''"},
        RejectedLineCase{"MissingField", "GAME_MOVE \"" + GAME_ID + "\" 3", "Unexpected token: ''"},
        RejectedLineCase{"BadAiId", "AI_UNAVAILABLE \"not-an-id\"", "Invalid AI id: \"not-an-id\""},
        RejectedLineCase{"BadGameId", "GAME_ABANDONED \"0123\"", "Invalid game id: \"0123\""},
        RejectedLineCase{"BlankAiName", "AI_AVAILABLE \"" + AI_ID + "\" @bob \"  \"", "Invalid AI name: \"  \""},
        RejectedLineCase{"VersionZero", "UNSUPPORTED_PROTOCOL_VERSION 0", "Invalid protocol version: 0"},
        RejectedLineCase{
            "IntegerTooLarge", "GAME_MOVE \"" + GAME_ID + "\" 2147483648 1", "Integer out of range"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DuelinkTest, SendsGoOutAsFormattedOnceConnectedEvenBeforeWelcome)
{
    makeClient();
    connect();

    client->startGame(4, AiId(AI_ID), true, AiName("Local Hero"));
    client->sendGameMove(GameId(GAME_ID), 2, 5);
    client->sendGameEnded(GameId(GAME_ID));
    client->sendPing();

    EXPECT_EQ(peer.waitForLines(0, 5),
        (std::vector<std::string>{
            "OTHELLO_HELLO  2 @alice \"Alpha\"",
            "GAME_START 4 \"" + AI_ID + "\" BLACK @alice \"Local Hero\"",
            "GAME_MOVE \"" + GAME_ID + "\" 2 5",
            "GAME_ENDED \"" + GAME_ID + "\"",
            "PING",
        }));
}

TEST_F(DuelinkTest, SendsBeforeStartAndAfterStopGoNowhere)
{
    makeClient();
    client->sendGameEnded(GameId(GAME_ID));
    connect(0);
    client->stop();
    client->sendGameMove(GameId(GAME_ID), 1, 1);
    client->startGame(1, AiId(AI_ID), false, AiName("Mine"));

    connect(1);
    client->sendPing();

    EXPECT_EQ(peer.waitForLines(0, 1), std::vector<std::string>{"OTHELLO_HELLO  2 @alice \"Alpha\""});
    EXPECT_EQ(peer.waitForLines(1, 2), (std::vector<std::string>{"OTHELLO_HELLO  2 @alice \"Alpha\"", "PING"}));
}

TEST_F(DuelinkTest, FirstPingFollowsOneIntervalAfterStartAndNoneAnswersTheServer)
{
    makeClient({AiName("Alpha")}, 1s);
    const auto startedAt = std::chrono::steady_clock::now();
    connect();

    peer.send(0, "PING\r\n");
    const auto lines = peer.waitForLines(0, 2);
    const auto elapsed = std::chrono::steady_clock::now() - startedAt;

    EXPECT_EQ(lines, (std::vector<std::string>{"OTHELLO_HELLO  2 @alice \"Alpha\"", "PING"}));
    EXPECT_GE(elapsed, 1s);
}

TEST_F(DuelinkTest, StopDuringThePingIntervalReturnsAtOnce)
{
    makeClient();
    connect();

    auto stopping = std::async(std::launch::async, [this] { client->stop(); });

    ASSERT_EQ(stopping.wait_for(WAIT), std::future_status::ready);
    EXPECT_TRUE(peer.waitForClosedByClient(0));
    EXPECT_EQ(listener->events(),
        (std::vector<std::string>{"started", "connecting", "connected", "disconnected", "stopped"}));
}

TEST_F(DuelinkTest, StopAfterLostConnectionRaisesOnlyStopped)
{
    makeClient();
    logIn();
    const auto beforeLoss = listener->events().size();
    peer.close(0);
    const auto loss = tail(listener->waitFor("disconnected", beforeLoss), beforeLoss);

    const auto beforeStop = listener->events().size();
    client->stop();

    EXPECT_EQ(loss, (std::vector<std::string>{"error read error: (2) End of file", "disconnected"}));
    EXPECT_EQ(tail(listener->events(), beforeStop), std::vector<std::string>{"stopped"});
}

TEST_F(DuelinkTest, RefusedConnectKeepsRunningUntilStop)
{
    boost::asio::io_context io;
    tcp::acceptor unused(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    const Port refusingPort(unused.local_endpoint().port());
    unused.close();
    Duelink refused("127.0.0.1", refusingPort, Username("alice"), {}, NO_PING);
    refused.addObserver(listener);

    refused.start();
    listener->waitFor("connectFailed while connecting (111): Connection refused");
    refused.stop();

    EXPECT_EQ(listener->events(),
        (std::vector<std::string>{"started", "connecting", "connectFailed while connecting (111): Connection refused",
            "disconnected", "stopped"}));
}

TEST_F(DuelinkTest, StartAfterStopConnectsAndLogsInAgain)
{
    makeClient();
    logIn(0);
    client->stop();
    const auto beforeRestart = listener->events().size();

    connect(1);
    peer.send(1, "AI_UNAVAILABLE \"" + AI_ID + "\"\r\nWELCOME @alice\r\nAI_UNAVAILABLE \"" + AI_ID + "\"\r\n");
    const auto events = listener->waitFor("aiUnavailable " + AI_ID, beforeRestart);

    EXPECT_EQ(tail(events, beforeRestart),
        (std::vector<std::string>{"started", "connecting", "connected", "loggedIn", "aiUnavailable " + AI_ID}));
    EXPECT_EQ(peer.waitForLines(1, 1), std::vector<std::string>{"OTHELLO_HELLO  2 @alice \"Alpha\""});
}

} // namespace
