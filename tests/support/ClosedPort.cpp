/*
 * Binds a TCP socket to port 0 on the loopback address so the system picks a free port, reads the
 * chosen number back with getsockname, and keeps the socket open until destruction.
 */
#include "ClosedPort.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

ClosedPort::ClosedPort()
{
    socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is copied before close runs, since close could overwrite it.
        const std::string reason = std::strerror(errno);
        if (socket >= 0) {
            ::close(socket);
        }
        throw std::runtime_error("cannot bind a closed port on 127.0.0.1: " + reason);
    }
    boundPort = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort()
{
    ::close(socket);
}
