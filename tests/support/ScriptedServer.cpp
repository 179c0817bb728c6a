/*
 * Runs a loopback TCP server for tests on one background thread. That thread polls a wake pipe,
 * the listening socket and each connection whose peer has not closed, and appends what arrives to
 * a buffer per connection and to one shared list of CR LF lines. The test thread reads and waits
 * on that state through the mutex and the condition variable, which every accept and read
 * notifies. Sends come from the test thread or from the line handler on the server thread, and go
 * straight to the socket. Destruction wakes the thread through the pipe, joins it, and only then
 * closes the descriptors.
 */
#include "ScriptedServer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Reads errno for its message, so it must be called right after the call that failed, before
// anything else can change errno.
[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

} // namespace

ScriptedServer::ScriptedServer()
{
    listenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenSocket < 0) {
        fail("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free ephemeral port; getsockname below reads the chosen one
    // back into listenPort, which tests reach through port().
    address.sin_port = 0;
    if (::bind(listenSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fail("bind");
    }
    if (::listen(listenSocket, 16) != 0) {
        fail("listen");
    }
    socklen_t length = sizeof address;
    if (::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        fail("getsockname");
    }
    listenPort = ntohs(address.sin_port);

    // The pipe only wakes poll in run(): a byte written by the destructor makes its read end ready
    // and ends the thread.
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    wakeRead = wake[0];
    wakeWrite = wake[1];

    // Started last, once every descriptor it polls is open; a throw on any earlier line leaves no
    // thread behind to join.
    thread = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer()
{
    const char byte = 0;
    // The result is ignored: any event on the read end, not just this byte, stops the thread.
    [[maybe_unused]] const auto written = ::write(wakeWrite, &byte, 1);
    // Joined before any socket is closed, so the thread never polls or reads a descriptor closed
    // under it.
    thread.join();
    for (const auto& connection : connections) {
        ::close(connection.socket);
    }
    ::close(listenSocket);
    ::close(wakeRead);
    ::close(wakeWrite);
}

void ScriptedServer::run()
{
    for (;;) {
        // Rebuilt on every pass because connections may have been accepted or closed by the peer
        // since; a newly accepted socket is watched only from the pass after its accept.
        std::vector<pollfd> watched{{wakeRead, POLLIN, 0}, {listenSocket, POLLIN, 0}};
        std::vector<Connection*> readable;
        {
            const std::lock_guard lock(mutex);
            for (auto& connection : connections) {
                // A socket whose peer has closed stays readable at end of file, so watching it
                // would wake poll again and again.
                if (!connection.isPeerClosed) {
                    watched.push_back({connection.socket, POLLIN, 0});
                    readable.push_back(&connection);
                }
            }
        }
        // Waits with no timeout, so only the wake pipe, a new connection or incoming data ends the
        // wait; any error other than EINTR stops the thread for good.
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked first, so a shutdown request wins over data still pending on the other
        // descriptors.
        if (watched[0].revents != 0) {
            return;
        }
        if (watched[1].revents != 0 && !acceptOne()) {
            return;
        }
        // Entry i of readable matches watched[i + 2], after the pipe and the listening socket.
        for (std::size_t i = 0; i < readable.size(); ++i) {
            if (watched[i + 2].revents != 0) {
                readFrom(*readable[i]);
            }
        }
    }
}

bool ScriptedServer::acceptOne()
{
    const int socket = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
        // EINTR and ECONNABORTED, a client that gave up before the accept, keep the loop running;
        // any other failure ends it.
        return errno == EINTR || errno == ECONNABORTED;
    }
    // Each write of the test leaves at once as a segment of its own.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    {
        const std::lock_guard lock(mutex);
        // The new connection becomes the latest one, to which every send and every query on
        // received data now applies.
        connections.emplace_back().socket = socket;
    }
    changed.notify_all();
    return true;
}

void ScriptedServer::readFrom(Connection& connection)
{
    // At most 64 KiB per call; a larger burst is taken over several passes of run().
    char bytes[65536];
    const auto count = ::recv(connection.socket, bytes, sizeof bytes, 0);
    // Any other failure, like a zero count, falls to the else branch below, which marks the peer
    // as closed so the socket is no longer polled.
    if (count < 0 && errno == EINTR) {
        return;
    }
    std::vector<std::string> completeLines;
    LineHandler handler;
    {
        const std::lock_guard lock(mutex);
        if (count > 0) {
            connection.received.append(bytes, static_cast<std::size_t>(count));
            // Only complete lines are taken: received keeps every byte, and lineStart marks the
            // first byte not yet handed out. After "A\r\nB", the line "A" is taken and lineStart
            // becomes 3, while "B" waits for its CR LF in a later read.
            for (auto end = connection.received.find("\r\n", connection.lineStart); end != std::string::npos;
                 end = connection.received.find("\r\n", connection.lineStart)) {
                completeLines.push_back(connection.received.substr(connection.lineStart, end - connection.lineStart));
                connection.lineStart = end + 2;
            }
            // Unlike received, which is per connection, lines gathers the lines of every
            // connection in arrival order.
            lines.insert(lines.end(), completeLines.begin(), completeLines.end());
        } else {
            connection.isPeerClosed = true;
        }
        // Only the latest connection's lines reach the handler. The handler in force while the
        // lock is held serves every line of this read.
        if (&connection == &connections.back()) {
            handler = lineHandler;
        }
    }
    changed.notify_all();
    // Called unlocked: the handler sends, and the test may read meanwhile.
    if (handler) {
        for (const auto& line : completeLines) {
            handler(line);
        }
    }
}

bool ScriptedServer::waitForConnections(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    // The predicate form rechecks after every notification and returns its last value, so it
    // ignores spurious wake-ups.
    return changed.wait_for(lock, timeout, [&] { return connections.size() >= count; });
}

std::size_t ScriptedServer::connectionCount() const
{
    const std::lock_guard lock(mutex);
    return connections.size();
}

std::string ScriptedServer::received() const
{
    const std::lock_guard lock(mutex);
    // Includes any unfinished last line; it is empty before the first accept.
    return connections.empty() ? std::string() : connections.back().received;
}

std::string ScriptedServer::waitForReceived(std::size_t byteCount, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    // The outcome of the wait is ignored; the caller compares the size of what is returned.
    changed.wait_for(lock, timeout,
                     [&] { return !connections.empty() && connections.back().received.size() >= byteCount; });
    return connections.empty() ? std::string() : connections.back().received;
}

bool ScriptedServer::waitForPeerClosed(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return !connections.empty() && connections.back().isPeerClosed; });
}

bool ScriptedServer::isClientConnected() const
{
    const std::lock_guard lock(mutex);
    // Both flags are needed: the reading thread sets isPeerClosed, and closeConnection sets
    // isClosedHere.
    return !connections.empty() && !connections.back().isPeerClosed && !connections.back().isClosedHere;
}

std::vector<std::string> ScriptedServer::receivedLines() const
{
    const std::lock_guard lock(mutex);
    return lines;
}

std::vector<std::string> ScriptedServer::linesStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    // Iterates a snapshot copy, so the mutex is held only while copying and the strings can be
    // moved out.
    for (auto& line : receivedLines()) {
        if (line.starts_with(prefix)) {
            found.push_back(std::move(line));
        }
    }
    return found;
}

bool ScriptedServer::waitForLinesStartingWith(const std::string& prefix, std::size_t count,
                                              std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    // Counts over the lines of all connections on every wake-up; with a count of 0 it returns true
    // at once.
    return changed.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(
                   lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); }))
            >= count;
    });
}

void ScriptedServer::setLineHandler(LineHandler handler)
{
    const std::lock_guard lock(mutex);
    lineHandler = std::move(handler);
}

int ScriptedServer::latestSocket() const
{
    const std::lock_guard lock(mutex);
    if (connections.empty()) {
        // Every send path that goes through here therefore throws before the first accept, instead
        // of writing to socket -1.
        throw std::logic_error("ScriptedServer: no connection accepted yet");
    }
    return connections.back().socket;
}

bool ScriptedServer::sendAll(int socket, std::string_view bytes)
{
    // Holds only sendMutex, not the connection mutex, so the reading thread keeps receiving while
    // a send blocks.
    const std::lock_guard lock(sendMutex);
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the process; after a partial send the loop goes on with the rest.
        const auto count = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

void ScriptedServer::send(std::string_view bytes)
{
    // Blocks until every byte is taken, and any failure throws with errno's message.
    if (!sendAll(latestSocket(), bytes)) {
        fail("send");
    }
}

bool ScriptedServer::sendUnlessClosed(std::string_view bytes, std::chrono::milliseconds timeout)
{
    const int socket = latestSocket();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!bytes.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Waits rather than blocks, so a client that stops reading cannot hold the test.
        pollfd writable{socket, POLLOUT, 0};
        // The remaining time is clamped at zero, so once the deadline has passed poll returns 0 at
        // once and the call reports false. With a 100 ms timeout and 30 ms already spent, poll
        // waits at most 70 ms.
        const int ready =
            ::poll(&writable, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        // MSG_DONTWAIT stops a socket that takes only part of the bytes from blocking past the
        // deadline; EAGAIN loops back to poll.
        const auto count = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                continue;
            }
            if (errno == EPIPE || errno == ECONNRESET) {
                return false;
            }
            // Only errors other than a closed or reset peer fail the test.
            fail("send");
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

void ScriptedServer::sendInWrites(const std::vector<std::string>& writes, std::chrono::milliseconds pause)
{
    // The pause comes only between writes, so three writes take two pauses.
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(pause);
        }
        send(writes[i]);
    }
}

bool ScriptedServer::sendLine(const std::string& line)
{
    int socket = -1;
    {
        const std::lock_guard lock(mutex);
        // After closeConnection this returns false without touching the socket. A connection
        // closed only by the peer is still written to, and sendAll reports the failure.
        if (connections.empty() || connections.back().isClosedHere) {
            return false;
        }
        socket = connections.back().socket;
    }
    // Sent outside the lock because the line handler calls this on the reading thread too.
    return sendAll(socket, line + "\r\n");
}

void ScriptedServer::closeConnection()
{
    // Shutting down rather than closing keeps the descriptor valid for the
    // reading thread; it is closed with the server.
    const std::lock_guard lock(mutex);
    if (connections.empty()) {
        throw std::logic_error("ScriptedServer: no connection accepted yet");
    }
    ::shutdown(connections.back().socket, SHUT_RDWR);
    // The descriptor stays in connections; later sendLine calls see this flag and return false.
    connections.back().isClosedHere = true;
}
