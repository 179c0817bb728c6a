// Round trip of one line through LineProtocolClient beside the same round
// trip over a plain blocking socket; the same for a second line written right
// after an unanswered first one, where Nagle's algorithm would hold the second
// back until the peer's delayed ACK; and the rate at which the transport
// delivers a burst of GAME_MOVE lines. The peer runs in this process on 127.0.0.1.
#include "LineProtocolClient.hpp"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr int BURST_LINE_COUNT = 100000;
const std::string GAME_MOVE_LINE = "GAME_MOVE \"123e4567-e89b-12d3-a456-426614174000\" 3 4\r\n";

void sendAll(int socket, const std::string& bytes)
{
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const auto count = ::send(socket, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        if (count <= 0) {
            return;
        }
        offset += static_cast<std::size_t>(count);
    }
}

void setNoDelay(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Accepts one connection; echoes every line, except that the line HOLD gets
// no answer and the line BURST is answered with the burst of GAME_MOVE lines.
class LoopbackPeer {
public:
    LoopbackPeer()
    {
        burst.reserve(GAME_MOVE_LINE.size() * BURST_LINE_COUNT);
        for (int i = 0; i < BURST_LINE_COUNT; ++i) {
            burst += GAME_MOVE_LINE;
        }
        listenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listenSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::listen(listenSocket, 1) != 0) {
            throw std::runtime_error("peer cannot listen");
        }
        socklen_t length = sizeof address;
        ::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&address), &length);
        listenPort = ntohs(address.sin_port);
        thread = std::thread([this] { serve(); });
    }

    ~LoopbackPeer()
    {
        // Unblocks accept or recv; the connection is closed by its client first.
        ::shutdown(listenSocket, SHUT_RDWR);
        thread.join();
        ::close(listenSocket);
    }

    int port() const { return listenPort; }

private:
    void serve()
    {
        const int socket = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            return;
        }
        setNoDelay(socket);
        std::string pending;
        char bytes[65536];
        for (;;) {
            const auto count = ::recv(socket, bytes, sizeof bytes, 0);
            if (count <= 0) {
                break;
            }
            pending.append(bytes, static_cast<std::size_t>(count));
            std::size_t end = 0;
            while ((end = pending.find("\r\n")) != std::string::npos) {
                const std::string line = pending.substr(0, end + 2);
                pending.erase(0, end + 2);
                if (line != "HOLD\r\n") {
                    sendAll(socket, line == "BURST\r\n" ? burst : line);
                }
            }
        }
        ::close(socket);
    }

    std::string burst;
    int listenSocket = -1;
    int listenPort = 0;
    std::thread thread;
};

// Counts received lines and wakes the benchmark thread when the awaited
// count is reached, so a burst does not pay for a wake-up per line.
class CountingListener : public LineProtocolClientListener {
public:
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> awaited{0};
    std::atomic<bool> isConnected{false};

    void waitForReceived(std::uint64_t target)
    {
        awaited = target;
        for (auto seen = received.load(); seen < target; seen = received.load()) {
            received.wait(seen);
        }
    }

    void started() override {}
    void stopped() override {}
    void connecting() override {}
    void connected() override
    {
        isConnected = true;
        isConnected.notify_all();
    }
    void connectFailed(const std::string&) override
    {
        isConnected = true;
        isConnected.notify_all();
    }
    void disconnected() override {}
    void lineSent(const std::string&) override {}
    void lineReceived(const std::string&) override
    {
        if (received.fetch_add(1) + 1 >= awaited.load()) {
            received.notify_one();
        }
    }
    void error(const std::string&) override {}
};

struct ConnectedTransport {
    LoopbackPeer peer;
    std::shared_ptr<CountingListener> listener = std::make_shared<CountingListener>();
    LineProtocolClient client{"127.0.0.1", Port(peer.port())};

    ConnectedTransport()
    {
        client.addObserver(listener);
        client.start();
        listener->isConnected.wait(false);
    }
};

void BM_RoundTripLineProtocolClient(benchmark::State& state)
{
    ConnectedTransport transport;
    std::uint64_t expected = 0;
    for (auto _ : state) {
        transport.client.writeLine("PING");
        transport.listener->waitForReceived(++expected);
    }
}
BENCHMARK(BM_RoundTripLineProtocolClient)->UseRealTime();

// A plain blocking socket connected to the peer; -1 when it cannot connect.
int connectPlainSocket(const LoopbackPeer& peer)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(peer.port()));
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// False when the peer closes first.
bool receiveExactly(int socket, std::size_t size)
{
    char reply[16];
    std::size_t got = 0;
    while (got < size) {
        const auto count = ::recv(socket, reply, std::min(sizeof reply, size - got), 0);
        if (count <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(count);
    }
    return true;
}

void BM_RoundTripPlainSocket(benchmark::State& state)
{
    LoopbackPeer peer;
    const int socket = connectPlainSocket(peer);
    if (socket < 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    setNoDelay(socket);
    const std::string line = "PING\r\n";
    for (auto _ : state) {
        sendAll(socket, line);
        if (!receiveExactly(socket, line.size())) {
            state.SkipWithError("peer closed");
            break;
        }
    }
    ::close(socket);
}
BENCHMARK(BM_RoundTripPlainSocket)->UseRealTime();

void BM_SecondLineAfterUnansweredLineProtocolClient(benchmark::State& state)
{
    ConnectedTransport transport;
    std::uint64_t expected = 0;
    for (auto _ : state) {
        transport.client.writeLine("HOLD");
        transport.client.writeLine("PING");
        transport.listener->waitForReceived(++expected);
    }
}
BENCHMARK(BM_SecondLineAfterUnansweredLineProtocolClient)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same pattern in two sends on a plain blocking socket, with Nagle's
// algorithm on (noDelay:0) and off (noDelay:1).
void BM_SecondLineAfterUnansweredPlainSocket(benchmark::State& state)
{
    LoopbackPeer peer;
    const int socket = connectPlainSocket(peer);
    if (socket < 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    if (state.range(0) != 0) {
        setNoDelay(socket);
    }
    const std::string first = "HOLD\r\n";
    const std::string second = "PING\r\n";
    for (auto _ : state) {
        sendAll(socket, first);
        sendAll(socket, second);
        if (!receiveExactly(socket, second.size())) {
            state.SkipWithError("peer closed");
            break;
        }
    }
    ::close(socket);
}
BENCHMARK(BM_SecondLineAfterUnansweredPlainSocket)
    ->ArgName("noDelay")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_BurstOfGameMoves(benchmark::State& state)
{
    ConnectedTransport transport;
    std::uint64_t expected = 0;
    for (auto _ : state) {
        transport.client.writeLine("BURST");
        expected += BURST_LINE_COUNT;
        transport.listener->waitForReceived(expected);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * BURST_LINE_COUNT);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * BURST_LINE_COUNT
                            * static_cast<std::int64_t>(GAME_MOVE_LINE.size()));
}
BENCHMARK(BM_BurstOfGameMoves)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
