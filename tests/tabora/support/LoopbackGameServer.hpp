#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/streambuf.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A game server for tests, on 127.0.0.1 only: accepts connections one after
// another, records every line the current client sends, and lets a test send
// lines, react to received lines on the server's own thread, and drop the client.
class LoopbackGameServer {
public:
    // Called on the server's thread for every received line; it may call sendLine.
    using LineHandler = std::function<void(const std::string& line)>;

    LoopbackGameServer();
    ~LoopbackGameServer();

    LoopbackGameServer(const LoopbackGameServer&) = delete;
    LoopbackGameServer& operator=(const LoopbackGameServer&) = delete;

    std::uint16_t getPort() const;

    // Set before the client connects.
    void setLineHandler(LineHandler handler);
    // Sends a line (CR LF added) to the current client; dropped without one.
    void sendLine(const std::string& line);
    // Sends a line to the current client once the delay has passed.
    void sendLineAfter(std::chrono::milliseconds delay, const std::string& line);
    // Closes the socket of the current client.
    void dropClient();

    // Every line received from any client, in order, without CR LF.
    std::vector<std::string> getReceivedLines() const;
    int getConnectionCount() const;

private:
    // One accepted client with its own buffers.
    struct Session {
        explicit Session(boost::asio::io_context& ioContext) : socket(ioContext) {}
        boost::asio::ip::tcp::socket socket;
        boost::asio::streambuf readBuffer;
        std::deque<std::string> writeQueue;
    };

    void startAccept();
    void startRead(const std::shared_ptr<Session>& session);
    void startWrite(const std::shared_ptr<Session>& session);
    void queueLine(const std::string& line);

    boost::asio::io_context ioContext;
    boost::asio::ip::tcp::acceptor acceptor;
    std::uint16_t port = 0;

    // Used on the server's thread only.
    std::shared_ptr<Session> currentSession;
    LineHandler lineHandler;

    mutable std::mutex recordMutex;
    std::vector<std::string> receivedLines;
    int connectionCount = 0;

    std::thread serverThread;
};
