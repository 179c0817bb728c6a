/*
 * Binds a TCP socket to a system-chosen loopback port without listening, so connections to that
 * port are refused while the object lives.
 */
#include "ClosedPort.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>

struct ClosedPort::BoundSocket {
    boost::asio::io_context ioContext;
    boost::asio::ip::tcp::socket socket{ioContext};
};

ClosedPort::ClosedPort() : boundSocket(std::make_unique<BoundSocket>())
{
    boundSocket->socket.open(boost::asio::ip::tcp::v4());
    boundSocket->socket.bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
}

ClosedPort::~ClosedPort() = default;

std::uint16_t ClosedPort::getPort() const
{
    // Reads back the port the system picked for the bind to port 0.
    return boundSocket->socket.local_endpoint().port();
}
