/*
 * Serves line-based TCP on loopback from one thread running the io_context; public calls post
 * their work there, so currentSession, lineHandler and the write queues are touched on that thread
 * only. Each new connection replaces the current session; a session chains reads that split CR LF
 * lines, record them under recordMutex and hand them to the handler, while a per-session queue
 * sends lines one write at a time.
 */
#include "LoopbackGameServer.hpp"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <boost/asio/buffers_iterator.hpp>

using boost::asio::ip::tcp;

LoopbackGameServer::LoopbackGameServer()
    : acceptor(ioContext, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0))
{
    port = acceptor.local_endpoint().port();
    // The first accept is queued before run() starts, so run() has pending work and does not
    // return at once.
    startAccept();
    serverThread = std::thread([this]() { ioContext.run(); });
}

LoopbackGameServer::~LoopbackGameServer()
{
    // Posted so the sockets are closed on the server thread that uses them; join then waits for
    // run() to return after stop.
    boost::asio::post(ioContext, [this]() {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        if (currentSession) {
            currentSession->socket.close(ignored);
        }
        ioContext.stop();
    });
    serverThread.join();
}

std::uint16_t LoopbackGameServer::getPort() const
{
    return port;
}

void LoopbackGameServer::setLineHandler(LineHandler handler)
{
    // The assignment runs on the server thread; lines read before it runs are recorded but reach
    // no handler.
    boost::asio::post(ioContext, [this, handler = std::move(handler)]() mutable { lineHandler = std::move(handler); });
}

void LoopbackGameServer::sendLine(const std::string& line)
{
    boost::asio::post(ioContext, [this, line]() { queueLine(line); });
}

void LoopbackGameServer::sendLineAfter(std::chrono::milliseconds delay, const std::string& line)
{
    // The shared pointer captured by the handler keeps the timer alive until its wait completes.
    auto timer = std::make_shared<boost::asio::steady_timer>(ioContext, delay);
    timer->async_wait([this, timer, line](const boost::system::error_code& errorCode) {
        if (!errorCode) {
            queueLine(line);
        }
    });
}

void LoopbackGameServer::queueLine(const std::string& line)
{
    if (!currentSession) {
        return;
    }
    currentSession->writeQueue.push_back(line + "\r\n");
    // Only the first queued line starts a write; later lines wait and the completion handler sends
    // them in order, so writes never overlap on the socket.
    if (currentSession->writeQueue.size() == 1) {
        startWrite(currentSession);
    }
}

void LoopbackGameServer::dropClient()
{
    boost::asio::post(ioContext, [this]() {
        if (currentSession) {
            boost::system::error_code ignored;
            // Resetting currentSession stops forwarding lines from this session; its pending read
            // then fails and ends its read chain.
            currentSession->socket.shutdown(tcp::socket::shutdown_both, ignored);
            currentSession->socket.close(ignored);
            currentSession.reset();
        }
    });
}

std::vector<std::string> LoopbackGameServer::getReceivedLines() const
{
    std::lock_guard<std::mutex> lock(recordMutex);
    return receivedLines;
}

int LoopbackGameServer::getConnectionCount() const
{
    std::lock_guard<std::mutex> lock(recordMutex);
    return connectionCount;
}

void LoopbackGameServer::startAccept()
{
    auto session = std::make_shared<Session>(ioContext);
    acceptor.async_accept(session->socket, [this, session](const boost::system::error_code& errorCode) {
        // An error, such as the one after the destructor closes the acceptor, ends the accept
        // chain.
        if (errorCode) {
            return;
        }
        // A new client replaces the previous one, as a reconnecting user does.
        if (currentSession) {
            boost::system::error_code ignored;
            currentSession->socket.close(ignored);
        }
        currentSession = session;
        {
            std::lock_guard<std::mutex> lock(recordMutex);
            ++connectionCount;
        }
        startRead(session);
        startAccept();
    });
}

void LoopbackGameServer::startRead(const std::shared_ptr<Session>& session)
{
    boost::asio::async_read_until(session->socket, session->readBuffer, "\r\n",
                                  [this, session](const boost::system::error_code& errorCode, std::size_t length) {
                                      if (errorCode) {
                                          return;
                                      }
                                      // length includes CR LF: for "HELLO\r\n" it is 7, so the
                                      // line keeps 5 characters and consume(7) leaves later bytes
                                      // buffered.
                                      const auto data = session->readBuffer.data();
                                      std::string line(boost::asio::buffers_begin(data),
                                                       boost::asio::buffers_begin(data)
                                                           + static_cast<std::ptrdiff_t>(length - 2));
                                      session->readBuffer.consume(length);
                                      {
                                          std::lock_guard<std::mutex> lock(recordMutex);
                                          receivedLines.push_back(line);
                                      }
                                      // Lines from a replaced session are still recorded but not
                                      // handed to the handler.
                                      if (lineHandler && session == currentSession) {
                                          lineHandler(line);
                                      }
                                      startRead(session);
                                  });
}

void LoopbackGameServer::startWrite(const std::shared_ptr<Session>& session)
{
    boost::asio::async_write(session->socket, boost::asio::buffer(session->writeQueue.front()),
                             [this, session](const boost::system::error_code& errorCode, std::size_t) {
                                 if (errorCode) {
                                     return;
                                 }
                                 // The front string stays queued until its write completes, since
                                 // the buffer refers to it.
                                 session->writeQueue.pop_front();
                                 if (!session->writeQueue.empty()) {
                                     startWrite(session);
                                 }
                             });
}
