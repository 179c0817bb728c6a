#pragma once

#include "LineProtocolClientListener.hpp"
#include "Port.hpp"

#include <valdro/observable/Observable.hpp>

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/streambuf.hpp>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The client end of one TCP connection that carries lines ended by CR LF.
// All socket, resolver and timer work completes on an I/O thread of its own;
// every step and failure is reported to the listeners.
class LineProtocolClient : public valdro::observable::Observable<LineProtocolClientListener> {
public:
    LineProtocolClient(const std::string& host, Port port);
    ~LineProtocolClient();

    LineProtocolClient(const LineProtocolClient&) = delete;
    LineProtocolClient& operator=(const LineProtocolClient&) = delete;

    // Not from the I/O thread. Begins one connection attempt; the outcome
    // arrives as events.
    void start();
    // Not from the I/O thread. Closes the socket and joins the I/O thread.
    void stop();
    // From any thread. Queues the line while connected, drops it otherwise.
    void writeLine(const std::string& line);
    // Not from the I/O thread. The bytes of memory that the read buffer holds;
    // none once reading has ended.
    std::size_t readBufferCapacity();

private:
    void startConnect();
    void continueConnect(const boost::asio::ip::tcp::resolver::results_type& endpoints);
    void resetTimer(unsigned int milliseconds);
    void cancelTimer();
    void startRead();
    void handleRead(const boost::system::error_code& errorCode);
    void startWrite();
    void handleWrite(const boost::system::error_code& errorCode);
    void closeSocketAsync();
    void closeSocketSync();
    void releaseIoObjects();
    void runOnIoThread(const std::function<void()>& step);

    void notifyStarted();
    void notifyStopped();
    void notifyConnecting();
    void notifyConnected();
    void notifyConnectFailed(const std::string& reason);
    void notifyDisconnected();
    void notifyLineSent(const std::string& line);
    void notifyLineReceived(const std::string& line);
    void notifyError(const std::string& reason);

    std::string host;
    Port port;

    std::mutex startStopMutex;
    // Guarded by startStopMutex.
    bool isRunning = false;
    std::atomic<bool> isConnected{false};

    std::unique_ptr<boost::asio::io_context> ioService;
    std::unique_ptr<boost::asio::deadline_timer> ioTimer;
    std::unique_ptr<boost::asio::ip::tcp::resolver> ioResolver;
    std::thread ioThread;
    std::unique_ptr<boost::asio::ip::tcp::socket> ioSocket;
    // Set by start before the I/O thread exists, then used only on the I/O thread.
    std::atomic<bool> isSocketClosed{false};
    // Set by the stop step; a connect that it cancels is not reported as failed.
    std::atomic<bool> isStopping{false};

    // Created by start before the I/O thread exists, then used only on the
    // I/O thread; released as soon as reading ends, and by stop.
    std::unique_ptr<boost::asio::streambuf> readBuffer;

    std::mutex writeQueueMutex;
    std::deque<std::string> writeQueue;
};
