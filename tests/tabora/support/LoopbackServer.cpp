/*
 * Runs a loopback TCP server on raw sockets with one worker thread: run() polls the listening
 * socket and the one client socket, accepts a new client in place of the old one, and splits
 * received bytes into CR LF lines. The mutex guards the client socket, pending bytes, lines and
 * count; send() writes from the caller's thread under it.
 */
#include "LoopbackServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

LoopbackServer::LoopbackServer()
{
    listenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenSocket < 0) {
        throw std::runtime_error("cannot create the test server's socket");
    }
    const int reuse = 1;
    ::setsockopt(listenSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (::bind(listenSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(listenSocket, 4) != 0) {
        ::close(listenSocket);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof(address);
    ::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&address), &length);
    serverPort = ntohs(address.sin_port);
    thread = std::thread(&LoopbackServer::run, this);
}

LoopbackServer::~LoopbackServer()
{
    isStopping = true;
    // Joining first means run() no longer uses the sockets when they are closed; it sees
    // isStopping after at most one 20 ms poll.
    thread.join();
    std::lock_guard<std::mutex> lock(mutex);
    closeClientLocked();
    ::close(listenSocket);
}

int LoopbackServer::port() const
{
    return serverPort;
}

int LoopbackServer::acceptedCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return accepted;
}

bool LoopbackServer::isClientConnected() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return clientSocket >= 0;
}

std::vector<std::string> LoopbackServer::receivedLines() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
}

std::vector<std::string> LoopbackServer::linesStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    // Filters a copy from receivedLines(), so the mutex is not held meanwhile.
    for (const std::string& line : receivedLines()) {
        // Lines shorter than the prefix fail too: for prefix "GAME" and line "GA", "GA" is
        // compared with "GAME" and differs.
        if (line.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

bool LoopbackServer::send(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (clientSocket < 0) {
        return false;
    }
    const std::string data = line + "\r\n";
    std::size_t sent = 0;
    // send may write only part of the data, so the loop resumes from sent until CR LF is out; an
    // interrupted call is retried.
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes writing to a closed peer return an error instead of raising SIGPIPE.
        const ssize_t result = ::send(clientSocket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(result);
    }
    return true;
}

// Only shuts the connection down: the server thread, which may be reading
// from the socket, is the one that closes it.
void LoopbackServer::closeClient()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (clientSocket >= 0) {
        ::shutdown(clientSocket, SHUT_RDWR);
    }
}

void LoopbackServer::closeClientLocked()
{
    if (clientSocket >= 0) {
        ::close(clientSocket);
        clientSocket = -1;
        pending.clear();
    }
}

// Polls in short slices so that the destructor's stop request is seen soon.
void LoopbackServer::run()
{
    std::array<char, 4096> buffer{};
    while (!isStopping) {
        int client = -1;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The socket is copied out so poll runs unlocked, letting send and the getters proceed
            // meanwhile.
            client = clientSocket;
        }
        std::array<pollfd, 2> watched{pollfd{listenSocket, POLLIN, 0}, pollfd{client, POLLIN, 0}};
        const nfds_t count = client >= 0 ? 2 : 1;
        if (::poll(watched.data(), count, 20) <= 0) {
            continue;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            const int acceptedSocket = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
            if (acceptedSocket >= 0) {
                std::lock_guard<std::mutex> lock(mutex);
                closeClientLocked();
                clientSocket = acceptedSocket;
                ++accepted;
            }
            continue;
        }
        if (count == 2 && watched[1].revents != 0) {
            const ssize_t received = ::recv(client, buffer.data(), buffer.size(), 0);
            std::lock_guard<std::mutex> lock(mutex);
            if (client != clientSocket) {
                continue;
            }
            // Zero means the peer closed or closeClient shut the socket down; either way, or on an
            // error, the socket is closed here on the server thread.
            if (received <= 0) {
                closeClientLocked();
                continue;
            }
            pending.append(buffer.data(), static_cast<std::size_t>(received));
            std::size_t end = 0;
            // Pending "A\r\nB" yields the line "A" and keeps "B" for the next recv.
            while ((end = pending.find("\r\n")) != std::string::npos) {
                lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 2);
            }
        }
    }
}
