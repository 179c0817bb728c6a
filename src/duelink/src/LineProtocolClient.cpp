#include "LineProtocolClient.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <condition_variable>
#include <string_view>
#include <utility>

namespace {

constexpr unsigned int RESOLVE_TIMEOUT_MSEC = 3000;
constexpr unsigned int CONNECT_TIMEOUT_MSEC = 3000;
// Far above any line of the protocol; a line of exactly this many bytes
// (CR LF not counted) is still taken.
constexpr std::size_t MAX_LINE_BYTES = 1024 * 1024;

std::string describe(const boost::system::error_code& errorCode)
{
    return std::to_string(errorCode.value()) + ") " + errorCode.message();
}

} // namespace

LineProtocolClient::LineProtocolClient(const std::string& host, Port port) : host(host), port(port) {}

LineProtocolClient::~LineProtocolClient()
{
    stop();
}

void LineProtocolClient::start()
{
    const std::lock_guard lock(startStopMutex);
    if (isRunning) {
        return;
    }
    notifyStarted();

    // What a previous run left behind belongs to its connection: a leftover
    // line would sit at the front of the queue and hold back every line of
    // this run. So a new run starts with an empty queue, and with a read
    // buffer of its own.
    {
        const std::lock_guard queueLock(writeQueueMutex);
        writeQueue.clear();
    }

    isSocketClosed = false;
    isStopping = false;
    try {
        // Room for the longest line and its CR LF.
        readBuffer = std::make_unique<boost::asio::streambuf>(MAX_LINE_BYTES + 2);
        ioService = std::make_unique<boost::asio::io_context>();
        ioTimer = std::make_unique<boost::asio::deadline_timer>(*ioService);
        ioResolver = std::make_unique<boost::asio::ip::tcp::resolver>(*ioService);
        ioSocket = std::make_unique<boost::asio::ip::tcp::socket>(*ioService);
        ioThread = std::thread([service = ioService.get()] {
            const auto work = boost::asio::make_work_guard(*service);
            service->run();
        });
    } catch (...) {
        // Not running: a later start begins again from nothing.
        releaseIoObjects();
        throw;
    }

    isRunning = true;
    isConnected = false;
    startConnect();
}

void LineProtocolClient::stop()
{
    const std::lock_guard lock(startStopMutex);
    if (!isRunning) {
        return;
    }
    closeSocketSync();

    ioService->stop();
    ioThread.join();
    {
        // A writeLine that saw the connection still up has posted its write
        // by the time it releases this mutex; none can post after this, so
        // the io_context can go.
        const std::lock_guard queueLock(writeQueueMutex);
        isConnected = false;
    }
    releaseIoObjects();
    isRunning = false;

    notifyStopped();
}

void LineProtocolClient::writeLine(const std::string& line)
{
    const std::lock_guard lock(writeQueueMutex);
    if (!isConnected) {
        return;
    }
    writeQueue.push_back(line + "\r\n");
    if (writeQueue.size() == 1) {
        // The socket belongs to the I/O thread.
        boost::asio::post(*ioService, [this] { startWrite(); });
    }
}

std::size_t LineProtocolClient::readBufferCapacity()
{
    const std::lock_guard lock(startStopMutex);
    if (!isRunning) {
        return 0;
    }
    std::size_t capacity = 0;
    runOnIoThread([&] { capacity = readBuffer ? readBuffer->capacity() : 0; });
    return capacity;
}

void LineProtocolClient::startConnect()
{
    notifyConnecting();
    resetTimer(RESOLVE_TIMEOUT_MSEC);
    ioResolver->async_resolve(host, std::to_string(port.getPortNumber()),
                              boost::asio::ip::tcp::resolver::address_configured,
                              [this](const boost::system::error_code& errorCode,
                                     const boost::asio::ip::tcp::resolver::results_type& endpoints) {
                                  cancelTimer();
                                  if (errorCode) {
                                      notifyConnectFailed("host/port not found");
                                      return;
                                  }
                                  // The resolve time limit already closed the socket.
                                  if (isSocketClosed) {
                                      return;
                                  }
                                  continueConnect(endpoints);
                              });
}

void LineProtocolClient::continueConnect(const boost::asio::ip::tcp::resolver::results_type& endpoints)
{
    // One limit for all endpoints together.
    resetTimer(CONNECT_TIMEOUT_MSEC);
    boost::asio::async_connect(
        *ioSocket, endpoints,
        [this](const boost::system::error_code& errorCode, const boost::asio::ip::tcp::endpoint&) {
            cancelTimer();
            if (!errorCode) {
                // Lines are small and interactive: one written while an earlier
                // one is unacknowledged must not wait for the peer's delayed
                // ACK. Without the option lines still flow, only later.
                boost::system::error_code ignored;
                ioSocket->set_option(boost::asio::ip::tcp::no_delay(true), ignored);
                // Marked connected before the listeners run, so a line written
                // from inside `connected` is the first one sent.
                isConnected = true;
                notifyConnected();
                startRead();
            } else if (errorCode == boost::asio::error::operation_aborted) {
                // Whether this completion still runs before stop halts the
                // I/O thread is a matter of timing; a stop is no failure, so
                // it is never reported, and stop always gives `disconnected`
                // then `stopped` alone.
                if (!isStopping) {
                    notifyConnectFailed("while connecting: canceled");
                }
            } else {
                notifyConnectFailed("while connecting (" + std::to_string(errorCode.value())
                                    + "): " + errorCode.message());
            }
        });
}

void LineProtocolClient::resetTimer(unsigned int milliseconds)
{
    ioTimer->expires_from_now(boost::posix_time::milliseconds(milliseconds));
    ioTimer->async_wait([this](const boost::system::error_code& errorCode) {
        if (errorCode == boost::asio::error::operation_aborted) {
            return;
        }
        closeSocketAsync();
    });
}

void LineProtocolClient::cancelTimer()
{
    ioTimer->cancel();
}

void LineProtocolClient::startRead()
{
    if (isSocketClosed) {
        // No read follows in this run.
        readBuffer.reset();
        return;
    }
    boost::asio::async_read_until(
        *ioSocket, *readBuffer, std::string_view("\r\n"),
        [this](const boost::system::error_code& errorCode, std::size_t) { handleRead(errorCode); });
}

void LineProtocolClient::handleRead(const boost::system::error_code& errorCode)
{
    if (errorCode) {
        // No read follows in this run, so the memory of a partial line, up
        // to the cap, goes now rather than at stop.
        readBuffer.reset();
    }
    if (errorCode == boost::asio::error::operation_aborted) {
        return;
    }
    // The buffer is full and holds no CR LF.
    if (errorCode == boost::asio::error::not_found) {
        notifyError("read error: line too long");
        closeSocketAsync();
        return;
    }
    if (errorCode) {
        notifyError("read error: (" + describe(errorCode));
        closeSocketAsync();
        return;
    }
    // The line ends at the first CR, even one that no LF follows; that CR and
    // the byte after it are dropped. The buffer holds a CR LF, so that byte exists.
    const std::string_view buffered(static_cast<const char*>(readBuffer->data().data()), readBuffer->size());
    const std::size_t lineLength = buffered.find('\r');
    const std::string line(buffered.substr(0, lineLength));
    readBuffer->consume(lineLength + 2);

    // Armed before the listeners run; a further complete line in the buffer
    // completes at once and is delivered after this one.
    startRead();
    notifyLineReceived(line);
}

void LineProtocolClient::startWrite()
{
    // A closed socket is not used again; the line stays unsent.
    if (isSocketClosed) {
        return;
    }
    const std::string* front = nullptr;
    {
        const std::lock_guard lock(writeQueueMutex);
        if (writeQueue.empty()) {
            return;
        }
        // Only this thread removes lines, and appending to a deque keeps
        // references to its elements valid, so the buffer outlives the write.
        front = &writeQueue.front();
    }
    boost::asio::async_write(
        *ioSocket, boost::asio::buffer(*front),
        [this](const boost::system::error_code& errorCode, std::size_t) { handleWrite(errorCode); });
}

void LineProtocolClient::handleWrite(const boost::system::error_code& errorCode)
{
    if (errorCode == boost::asio::error::operation_aborted) {
        return;
    }
    if (errorCode) {
        notifyError("write error: (" + describe(errorCode));
        closeSocketAsync();
        return;
    }
    std::string sentLine;
    bool moreToWrite = false;
    {
        const std::lock_guard lock(writeQueueMutex);
        sentLine = std::move(writeQueue.front());
        writeQueue.pop_front();
        moreToWrite = !writeQueue.empty();
    }
    sentLine.resize(sentLine.size() - 2);
    // A writeLine meanwhile saw a non-empty queue and left the next write to us.
    if (moreToWrite) {
        startWrite();
    }
    notifyLineSent(sentLine);
}

void LineProtocolClient::closeSocketAsync()
{
    if (!ioSocket || isSocketClosed) {
        return;
    }
    isConnected = false;
    // Runs after the current completion, so that handler finishes with the
    // socket still open.
    boost::asio::post(*ioService, [this] {
        if (isSocketClosed) {
            return;
        }
        boost::system::error_code ignored;
        ioSocket->close(ignored);
        isSocketClosed = true;
        // A connect may have completed since the close was requested.
        isConnected = false;
        notifyDisconnected();
    });
}

void LineProtocolClient::closeSocketSync()
{
    isConnected = false;
    runOnIoThread([this] {
        isStopping = true;
        cancelTimer();
        if (ioSocket && !isSocketClosed) {
            boost::system::error_code ignored;
            ioSocket->close(ignored);
            isSocketClosed = true;
            isConnected = false;
            notifyDisconnected();
        }
    });
}

void LineProtocolClient::runOnIoThread(const std::function<void()>& step)
{
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool isDone = false;
    boost::asio::post(*ioService, [&] {
        step();
        // Signalled with the mutex held: the waiter's frame owns the condition
        // variable and may end as soon as it sees the flag.
        const std::lock_guard doneLock(doneMutex);
        isDone = true;
        doneCondition.notify_one();
    });
    std::unique_lock doneLock(doneMutex);
    doneCondition.wait(doneLock, [&] { return isDone; });
}

void LineProtocolClient::releaseIoObjects()
{
    // The socket, resolver and timer go before the io_context they live on.
    ioThread = std::thread();
    ioSocket.reset();
    ioResolver.reset();
    ioTimer.reset();
    ioService.reset();
    // After the io_context: a read still pending on it refers to the buffer.
    readBuffer.reset();
}

void LineProtocolClient::notifyStarted()
{
    notifyObservers([](const std::shared_ptr<LineProtocolClientListener>& listener) { listener->started(); });
}

void LineProtocolClient::notifyStopped()
{
    notifyObservers([](const std::shared_ptr<LineProtocolClientListener>& listener) { listener->stopped(); });
}

void LineProtocolClient::notifyConnecting()
{
    notifyObservers([](const std::shared_ptr<LineProtocolClientListener>& listener) { listener->connecting(); });
}

void LineProtocolClient::notifyConnected()
{
    notifyObservers([](const std::shared_ptr<LineProtocolClientListener>& listener) { listener->connected(); });
}

void LineProtocolClient::notifyConnectFailed(const std::string& reason)
{
    notifyObservers(
        [&reason](const std::shared_ptr<LineProtocolClientListener>& listener) { listener->connectFailed(reason); });
}

void LineProtocolClient::notifyDisconnected()
{
    notifyObservers([](const std::shared_ptr<LineProtocolClientListener>& listener) { listener->disconnected(); });
}

void LineProtocolClient::notifyLineSent(const std::string& line)
{
    notifyObservers([&line](const std::shared_ptr<LineProtocolClientListener>& listener) { listener->lineSent(line); });
}

void LineProtocolClient::notifyLineReceived(const std::string& line)
{
    notifyObservers(
        [&line](const std::shared_ptr<LineProtocolClientListener>& listener) { listener->lineReceived(line); });
}

void LineProtocolClient::notifyError(const std::string& reason)
{
    notifyObservers(
        [&reason](const std::shared_ptr<LineProtocolClientListener>& listener) { listener->error(reason); });
}
