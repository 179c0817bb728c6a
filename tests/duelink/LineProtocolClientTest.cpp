/*
 * Tests LineProtocolClient, the CR LF line transport, against a scripted loopback server. The
 * tests cover how received bytes are cut into lines, the line-length cap and read failures, and
 * which thread raises each event. They also check that lines written at the same time from several
 * threads go out whole and in order, along with start, stop, restart, destruction and failed or
 * hanging connects. RecordingListener logs each event as text and keeps the thread that first
 * raised it. Helper classes supply a port with nothing listening and a listener whose accept queue
 * is full.
 */
#include "LineProtocolClient.hpp"

#include "ClosedPort.hpp"
#include "EventLog.hpp"
#include "ScriptedServer.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Records every event as text, with the thread that raised it.
class RecordingListener : public LineProtocolClientListener {
public:
    EventLog log;
    // Hooks are set before start and run inside the matching event.
    std::function<void()> onConnecting;
    std::function<void()> onConnected;

    void started() override { record("started"); }
    void stopped() override { record("stopped"); }
    // The hook runs inside connecting, before a connection exists.
    void connecting() override
    {
        record("connecting");
        if (onConnecting) {
            onConnecting();
        }
    }
    // Recorded after the hook, so a test that waits for the event sees what
    // the hook did.
    void connected() override
    {
        if (onConnected) {
            onConnected();
        }
        record("connected");
    }
    void connectFailed(const std::string& reason) override { record("connectFailed: " + reason); }
    void disconnected() override { record("disconnected"); }
    void lineSent(const std::string& line) override { record("lineSent: " + line); }
    void lineReceived(const std::string& line) override { record("lineReceived: " + line); }
    void error(const std::string& reason) override { record("error: " + reason); }

    // Gives the thread that first raised the event, or a default id, which names no thread, if it
    // never occurred.
    std::thread::id threadOf(const std::string& event) const
    {
        std::lock_guard lock(threadsMutex);
        const auto found = threads.find(event);
        return found == threads.end() ? std::thread::id() : found->second;
    }

    // The events that start with `prefix`, with the prefix removed.
    std::vector<std::string> withPrefix(const std::string& prefix) const
    {
        std::vector<std::string> result;
        for (const auto& entry : log.entries()) {
            // rfind from position 0 can match only at the start, so this is a prefix test.
            if (entry.rfind(prefix, 0) == 0) {
                result.push_back(entry.substr(prefix.size()));
            }
        }
        return result;
    }

private:
    // The thread is stored before the log entry, so once a waiter sees the entry, threadOf already
    // finds it.
    void record(const std::string& event)
    {
        {
            std::lock_guard lock(threadsMutex);
            // emplace leaves an existing key untouched, so a repeated event keeps its first
            // thread.
            threads.emplace(event, std::this_thread::get_id());
        }
        log.add(event);
    }

    mutable std::mutex threadsMutex;
    std::map<std::string, std::thread::id> threads;
};

// A transport aimed at a scripted loopback server, with one listener.
class LineProtocolClientTest : public ::testing::Test {
protected:
    // Declared before client, so it is built first and its port exists when the client is made;
    // members are destroyed in reverse order, client first.
    ScriptedServer server;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    LineProtocolClient client{"127.0.0.1", Port(server.port())};

    // Added in the constructor, so every test sees the run's events from started on.
    LineProtocolClientTest() { client.addObserver(listener); }

    // Waits for both the client's connected event and the server's count, since either side may
    // get there first.
    void connect()
    {
        client.start();
        ASSERT_TRUE(listener->log.waitFor("connected"));
        ASSERT_TRUE(server.waitForConnections(1));
    }
};

// A port on which nothing listens, held for the whole run so no other test takes it.
int unusedLoopbackPort()
{
    // A function-local static: made on the first call, and its port stays held until the process
    // ends.
    static const ClosedPort closedPort;
    return closedPort.port();
}

// A loopback listener that never accepts and whose accept queue is already
// full, so a further connect is neither accepted nor refused: the kernel
// drops its SYNs.
class FullBacklogListener {
public:
    // Binding to port 0 lets the kernel pick a free port, read back with getsockname.
    FullBacklogListener()
    {
        listenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(listenSocket, 0);
        socklen_t length = sizeof address;
        ::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&address), &length);
        // ntohs turns the port from network order into a host number.
        listenPort = ntohs(address.sin_port);

        // A backlog of 0 still queues one connection; that one fills it.
        filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // Waits up to 5000 ms for the filler's non-blocking connect to complete, which means the
        // queue slot is taken.
        pollfd writable{filler, POLLOUT, 0};
        ::poll(&writable, 1, 5000);
    }

    // The filler is closed first, then the listening socket.
    ~FullBacklogListener()
    {
        ::close(filler);
        ::close(listenSocket);
    }

    int port() const { return listenPort; }

private:
    int listenSocket = -1;
    int filler = -1;
    int listenPort = 0;
};

// Each entry of writes goes out as its own write; lines are the lines the client must report.
struct FramingCase {
    std::string name;
    std::vector<std::string> writes;
    std::vector<std::string> lines;
};

// gtest calls this overload to print a case, so a failure names the case rather than dumping its
// bytes.
void PrintTo(const FramingCase& framingCase, std::ostream* out)
{
    *out << framingCase.name;
}

class LineProtocolClientFramingTest : public LineProtocolClientTest,
                                      public ::testing::WithParamInterface<FramingCase> {};

// An end line is appended, and waiting for it means every earlier line has been handled.
TEST_P(LineProtocolClientFramingTest, DeliversLinesAsFramedByCrLf)
{
    connect();

    auto writes = GetParam().writes;
    writes.push_back("end\r\n");
    server.sendInWrites(writes);

    ASSERT_TRUE(listener->log.waitFor("lineReceived: end"));
    auto expected = GetParam().lines;
    expected.push_back("end");
    EXPECT_EQ(listener->withPrefix("lineReceived: "), expected);
}

// A bare LF stays inside the line. A CR always ends the line and the byte after it is skipped,
// whatever it is: 12 CR 34 CR LF gives 12, then 4, with the 3 skipped.
INSTANTIATE_TEST_SUITE_P(
    Segments, LineProtocolClientFramingTest,
    ::testing::Values(FramingCase{"TwoLinesInOneSegment", {"PING\r\nPONG\r\n"}, {"PING", "PONG"}},
                      FramingCase{
                          "LineSplitOverSegments", {"GAME_", "MOVE \"x\" 3", " 4\r", "\n"}, {"GAME_MOVE \"x\" 3 4"}},
                      FramingCase{"BareLfStaysInLine", {"ab\ncd\r\n"}, {"ab\ncd"}},
                      FramingCase{"CrWithoutLfEndsLineAndDropsNextByte", {"12\r34\r\n"}, {"12", "4"}},
                      FramingCase{"CrLfAloneIsEmptyLine", {"\r\n"}, {""}}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

// Bytes with no CR LF before the close are never delivered as a line; the close is reported as a
// read error, then disconnected.
TEST_F(LineProtocolClientTest, PeerClosingAfterPartialLineGivesEndOfFileThenDisconnected)
{
    connect();

    server.send("no line end");
    server.closeConnection();
    ASSERT_TRUE(listener->log.waitFor("disconnected"));
    client.stop();

    EXPECT_EQ(listener->log.entries(),
              (std::vector<std::string>{"started", "connecting", "connected", "error: read error: (2) End of file",
                                        "disconnected", "stopped"}));
}

// The longest line the transport takes, CR LF not counted.
constexpr std::size_t MAX_LINE_BYTES = 1024 * 1024;

// Lengths only; the test builds the lines from them.
struct LongLineCase {
    std::string name;
    // Lines of these lengths, each of a letter of its own, all sent in one write.
    std::vector<std::size_t> lengths;
};

void PrintTo(const LongLineCase& longLineCase, std::ostream* out)
{
    *out << longLineCase.name;
}

class LineProtocolClientLongLineTest : public LineProtocolClientTest,
                                       public ::testing::WithParamInterface<LongLineCase> {};

// Lines of up to MAX_LINE_BYTES bytes, CR LF not counted, arrive intact and raise no error.
TEST_P(LineProtocolClientLongLineTest, LinesUpToTheCapArriveWhole)
{
    connect();

    std::string bytes;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < GetParam().lengths.size(); ++i) {
        // Line i repeats letter a plus i, so adjacent lines differ: the first is all a, the second
        // all b.
        expected.emplace_back(GetParam().lengths[i], static_cast<char>('a' + i));
        bytes += expected.back() + "\r\n";
    }
    bytes += "end\r\n";
    expected.emplace_back("end");
    server.send(bytes);

    ASSERT_TRUE(listener->log.waitFor("lineReceived: end"));
    const auto received = listener->withPrefix("lineReceived: ");
    std::vector<std::size_t> receivedLengths;
    std::transform(received.begin(), received.end(), std::back_inserter(receivedLengths),
                   [](const std::string& line) { return line.size(); });
    std::vector<std::size_t> expectedLengths = GetParam().lengths;
    // 3 is the length of the end line.
    expectedLengths.push_back(3);
    // Compared first so that a failure prints lengths rather than megabyte lines.
    ASSERT_EQ(receivedLengths, expectedLengths);
    // Compared whole but not printed: the lines are megabytes long.
    EXPECT_TRUE(received == expected);
    EXPECT_TRUE(listener->withPrefix("error: ").empty());
}

INSTANTIATE_TEST_SUITE_P(Lengths, LineProtocolClientLongLineTest,
                         ::testing::Values(LongLineCase{"OneByteUnderCap", {MAX_LINE_BYTES - 1}},
                                           LongLineCase{"AtCap", {MAX_LINE_BYTES}},
                                           // The buffer holds the start of the second line while the first is taken.
                                           LongLineCase{"TwoAtCapBackToBack", {MAX_LINE_BYTES, MAX_LINE_BYTES}}),
                         [](const ::testing::TestParamInfo<LongLineCase>& info) { return info.param.name; });

// isClosedByServer makes the server close after sending; error is the text after "error: ".
struct ReadFailureCase {
    std::string name;
    std::string bytes;
    bool isClosedByServer = false;
    std::string error;
};

void PrintTo(const ReadFailureCase& failureCase, std::ostream* out)
{
    *out << failureCase.name;
}

class LineProtocolClientReadFailureTest : public LineProtocolClientTest,
                                          public ::testing::WithParamInterface<ReadFailureCase> {};

// After a read failure the client closes the connection, raises error then disconnected once each,
// and frees its read buffer.
TEST_P(LineProtocolClientReadFailureTest, ReportsErrorClosesOnceAndReleasesTheBuffer)
{
    connect();

    // The client may close the connection while the bytes are still going out, as in the cases
    // over the cap.
    server.sendUnlessClosed(GetParam().bytes);
    if (GetParam().isClosedByServer) {
        server.closeConnection();
    }
    ASSERT_TRUE(listener->log.waitFor("disconnected"));
    EXPECT_TRUE(server.waitForPeerClosed());
    // Capacity, not size: the buffer's memory itself is released, not just emptied.
    EXPECT_EQ(client.readBufferCapacity(), 0U);
    client.stop();

    EXPECT_EQ(listener->log.entries(),
              (std::vector<std::string>{"started", "connecting", "connected", "error: " + GetParam().error,
                                        "disconnected", "stopped"}));
}

// Two caps of bytes with no line end fail on length, and so does a line one byte over the cap even
// though CR LF follows it. Half a cap followed by the server's close fails at end of file.
INSTANTIATE_TEST_SUITE_P(
    Failures, LineProtocolClientReadFailureTest,
    ::testing::Values(ReadFailureCase{"StreamWithoutLineEnd", std::string(2 * MAX_LINE_BYTES, 'x'), false,
                                      "read error: line too long"},
                      ReadFailureCase{"OneByteOverCap", std::string(MAX_LINE_BYTES + 1, 'x') + "\r\n", false,
                                      "read error: line too long"},
                      // The partial line is all the buffer holds when the server goes.
                      ReadFailureCase{"PartialLineThenServerCloses", std::string(MAX_LINE_BYTES / 2, 'x'), true,
                                      "read error: (2) End of file"}),
    [](const ::testing::TestParamInfo<ReadFailureCase>& info) { return info.param.name; });

// started, connecting and stopped come on the thread that calls start or stop; connected, lineSent
// and disconnected come on one other thread, the one that does the I/O.
TEST_F(LineProtocolClientTest, RunRaisesEventsInOrderOnTheirThreads)
{
    const auto caller = std::this_thread::get_id();
    connect();
    client.writeLine("HELLO");
    // 7 bytes: HELLO plus the CR LF that writeLine adds.
    ASSERT_EQ(server.waitForReceived(7), "HELLO\r\n");
    // lineSent may be raised after the bytes reach the server, so it is awaited on its own.
    ASSERT_TRUE(listener->log.waitFor("lineSent: HELLO"));
    client.stop();

    EXPECT_EQ(
        listener->log.entries(),
        (std::vector<std::string>{"started", "connecting", "connected", "lineSent: HELLO", "disconnected", "stopped"}));
    EXPECT_EQ(listener->threadOf("started"), caller);
    EXPECT_EQ(listener->threadOf("connecting"), caller);
    EXPECT_EQ(listener->threadOf("stopped"), caller);
    const auto ioThread = listener->threadOf("connected");
    EXPECT_NE(ioThread, caller);
    EXPECT_EQ(listener->threadOf("lineSent: HELLO"), ioThread);
    EXPECT_EQ(listener->threadOf("disconnected"), ioThread);
    EXPECT_TRUE(server.waitForPeerClosed());
}

// A stop before any start, a second start and a second stop raise nothing and make no second
// connection.
TEST_F(LineProtocolClientTest, RepeatedStartAndStopRaiseNothing)
{
    client.stop();
    connect();
    client.start();
    client.stop();
    client.stop();

    EXPECT_EQ(listener->log.entries(),
              (std::vector<std::string>{"started", "connecting", "connected", "disconnected", "stopped"}));
    EXPECT_EQ(server.connectionCount(), 1U);
}

// Four threads write 250 lines each. Every line reaches the wire whole and once, and the order on
// the wire matches the order of the lineSent events.
TEST_F(LineProtocolClientTest, LinesFromSeveralThreadsGoOutWholeOnceEachInQueueOrder)
{
    connect();
    constexpr int threadCount = 4;
    constexpr int linesPerThread = 250;
    std::size_t byteCount = 0;
    for (int t = 0; t < threadCount; ++t) {
        for (int n = 0; n < linesPerThread; ++n) {
            // The expected byte total, with CR LF, so the server can wait for all of it.
            byteCount += ("writer " + std::to_string(t) + " line " + std::to_string(n) + "\r\n").size();
        }
    }

    std::vector<std::thread> writers;
    for (int t = 0; t < threadCount; ++t) {
        writers.emplace_back([this, t] {
            for (int n = 0; n < linesPerThread; ++n) {
                client.writeLine("writer " + std::to_string(t) + " line " + std::to_string(n));
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    const std::string received = server.waitForReceived(byteCount);
    // 3 for started, connecting and connected, plus one lineSent per line: 3 + 4 × 250 = 1003
    // events.
    ASSERT_TRUE(listener->log.waitForCount(3 + threadCount * linesPerThread));

    // The bytes on the wire, cut at CR LF, are exactly the lines reported sent.
    std::vector<std::string> wireLines;
    for (std::size_t begin = 0; begin < received.size();) {
        const auto end = received.find("\r\n", begin);
        // Bytes with no CR LF after them would be a line cut short.
        ASSERT_NE(end, std::string::npos);
        wireLines.push_back(received.substr(begin, end - begin));
        begin = end + 2;
    }
    const auto sent = listener->withPrefix("lineSent: ");
    EXPECT_EQ(wireLines, sent);

    // Each writer's lines appear once each, in the order it wrote them.
    for (int t = 0; t < threadCount; ++t) {
        std::vector<std::string> own;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(own),
                     [t](const std::string& line) { return line.rfind("writer " + std::to_string(t) + " ", 0) == 0; });
        // Each writer's lines must all be there before their order is checked by index.
        ASSERT_EQ(own.size(), static_cast<std::size_t>(linesPerThread));
        for (int n = 0; n < linesPerThread; ++n) {
            EXPECT_EQ(own[n], "writer " + std::to_string(t) + " line " + std::to_string(n));
        }
    }
}

// A line written inside connected goes out before any line written after connected returns.
TEST_F(LineProtocolClientTest, LineWrittenInsideConnectedGoesOutFirst)
{
    listener->onConnected = [this] { client.writeLine("FIRST"); };
    connect();
    client.writeLine("SECOND");

    // 15 bytes: FIRST CR LF (7) and SECOND CR LF (8).
    EXPECT_EQ(server.waitForReceived(15), "FIRST\r\nSECOND\r\n");
}

// A line written during connecting, before any connection exists, is dropped rather than held, and
// raises no lineSent.
TEST_F(LineProtocolClientTest, LineWrittenBeforeConnectedIsDropped)
{
    listener->onConnecting = [this] { client.writeLine("EARLY"); };
    connect();
    client.writeLine("LATE");

    // 6 bytes: LATE CR LF; if EARLY had been sent, it would come first.
    EXPECT_EQ(server.waitForReceived(6), "LATE\r\n");
    ASSERT_TRUE(listener->log.waitFor("lineSent: LATE"));
    EXPECT_EQ(listener->withPrefix("lineSent: "), std::vector<std::string>{"LATE"});
}

// After stop, writeLine sends nothing and raises no event.
TEST_F(LineProtocolClientTest, LineWrittenAfterStopIsDroppedSilently)
{
    connect();
    client.stop();
    client.writeLine("AFTER");

    ASSERT_TRUE(server.waitForPeerClosed());
    EXPECT_EQ(server.received(), "");
    EXPECT_EQ(listener->log.entries(),
              (std::vector<std::string>{"started", "connecting", "connected", "disconnected", "stopped"}));
}

// Destroying a running client stops it, raising disconnected and stopped just as stop does.
TEST_F(LineProtocolClientTest, DestroyingRunningTransportStopsIt)
{
    auto running = std::make_unique<LineProtocolClient>("127.0.0.1", Port(server.port()));
    running->addObserver(listener);
    running->start();
    ASSERT_TRUE(listener->log.waitFor("connected"));

    running.reset();

    // Checked straight after reset, so both events were raised before the destructor returned.
    EXPECT_EQ(listener->log.entries(),
              (std::vector<std::string>{"started", "connecting", "connected", "disconnected", "stopped"}));
    EXPECT_TRUE(server.waitForPeerClosed());
}

// Leftovers of a stopped run (queued lines, a partial line in the read
// buffer) must neither hold back nor corrupt the next run.
TEST_F(LineProtocolClientTest, SecondRunStartsWithEmptyQueueAndReadBuffer)
{
    connect();
    // PART has no line end, so it is left in the read buffer when the run stops.
    server.send("ONE\r\nPART");
    ASSERT_TRUE(listener->log.waitFor("lineReceived: ONE"));
    for (int n = 0; n < 20; ++n) {
        // Queued lines, some of which may still be unsent at stop.
        client.writeLine("OLD " + std::to_string(n));
    }
    client.stop();
    ASSERT_TRUE(server.waitForPeerClosed());

    client.start();
    ASSERT_TRUE(server.waitForConnections(2));
    // The server may count the connection before the client raises its event, so both are awaited.
    ASSERT_TRUE(listener->log.waitForTimes("connected", 2));
    server.send("LINE\r\n");
    ASSERT_TRUE(listener->log.waitFor("lineReceived: LINE"));
    client.writeLine("NEW");

    // Only NEW reaches the second connection; none of the OLD lines carries over.
    EXPECT_EQ(server.waitForReceived(5), "NEW\r\n");
    // PART is not joined onto LINE: the partial line of the first run was dropped.
    EXPECT_EQ(listener->withPrefix("lineReceived: "), (std::vector<std::string>{"ONE", "LINE"}));
}

// port is called inside the test, so the closed port is made only when a case that needs it runs.
struct ConnectFailureCase {
    std::string name;
    std::string host;
    std::function<int()> port;
    std::string reason;
};

void PrintTo(const ConnectFailureCase& failureCase, std::ostream* out)
{
    *out << failureCase.name;
}

// Uses its own listener and client rather than a scripted server.
class LineProtocolClientConnectFailureTest : public ::testing::TestWithParam<ConnectFailureCase> {};

TEST_P(LineProtocolClientConnectFailureTest, ReportsReasonThenStaysRunningUntilStop)
{
    auto listener = std::make_shared<RecordingListener>();
    LineProtocolClient client(GetParam().host, Port(GetParam().port()));
    client.addObserver(listener);

    client.start();
    // Three events: started, connecting and connectFailed.
    ASSERT_TRUE(listener->log.waitForCount(3));
    // Written after the failure; it raises no lineSent, and stop still works.
    client.writeLine("AFTER FAILURE");
    client.stop();

    EXPECT_EQ(listener->log.entries(),
              (std::vector<std::string>{"started", "connecting", "connectFailed: " + GetParam().reason, "disconnected",
                                        "stopped"}));
}

// The number and the system's message for ECONNREFUSED, as the transport reports a refused
// connect.
const std::string REFUSED = "while connecting (111): " + std::system_category().message(ECONNREFUSED);

// A name in the .invalid domain never resolves, so it fails at lookup; a port where nothing
// listens and port 0 are both refused.
INSTANTIATE_TEST_SUITE_P(Failures, LineProtocolClientConnectFailureTest,
                         ::testing::Values(ConnectFailureCase{"UnresolvableHost", "no-such-host.invalid",
                                                              [] { return 4711; }, "host/port not found"},
                                           ConnectFailureCase{"NothingListens", "127.0.0.1",
                                                              [] { return unusedLoopbackPort(); }, REFUSED},
                                           ConnectFailureCase{"PortZero", "127.0.0.1", [] { return 0; }, REFUSED}),
                         [](const ::testing::TestParamInfo<ConnectFailureCase>& info) { return info.param.name; });

// A connect that gets no answer is canceled by the client after about three seconds; 2900 ms
// leaves room for timer slack. In this case disconnected is logged before connectFailed.
TEST(LineProtocolClientTimeLimitTest, ConnectNeitherAcceptedNorRefusedIsCanceledAfterThreeSeconds)
{
    FullBacklogListener hanging;
    auto listener = std::make_shared<RecordingListener>();
    LineProtocolClient client("127.0.0.1", Port(hanging.port()));
    client.addObserver(listener);

    const auto begin = std::chrono::steady_clock::now();
    client.start();
    ASSERT_TRUE(listener->log.waitFor("connectFailed: while connecting: canceled"));
    const auto waited = std::chrono::steady_clock::now() - begin;
    client.stop();

    EXPECT_EQ(listener->log.entries(),
              (std::vector<std::string>{"started", "connecting", "disconnected",
                                        "connectFailed: while connecting: canceled", "stopped"}));
    EXPECT_GE(waited, 2900ms);
}

// Stopping while the connect hangs ends it without a connectFailed event.
TEST(LineProtocolClientTimeLimitTest, StopDuringConnectRaisesDisconnectedAndStoppedOnly)
{
    FullBacklogListener hanging;
    auto listener = std::make_shared<RecordingListener>();
    LineProtocolClient client("127.0.0.1", Port(hanging.port()));
    client.addObserver(listener);

    client.start();
    client.stop();

    EXPECT_EQ(listener->log.entries(), (std::vector<std::string>{"started", "connecting", "disconnected", "stopped"}));
}

} // namespace
