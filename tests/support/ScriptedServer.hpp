#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A TCP peer for tests on 127.0.0.1 and an ephemeral port. It accepts every
// connection that arrives, records what each one receives on a thread of its
// own, and sends what the test tells it, as bytes in the writes the test
// chooses or as lines. The calls below act on the latest accepted connection.
class ScriptedServer {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

    // Called on the server's thread for each line of the latest connection; it may send.
    using LineHandler = std::function<void(const std::string& line)>;

    ScriptedServer();
    ~ScriptedServer();

    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::uint16_t port() const { return listenPort; }

    // True once at least `count` connections have been accepted.
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout = defaultTimeout);
    std::size_t connectionCount() const;
    // Whether the latest connection is open at both ends.
    bool isClientConnected() const;

    // The bytes received so far on the latest connection.
    std::string received() const;
    // Waits until the latest connection has received at least `byteCount`
    // bytes and returns all it received (fewer when the time runs out).
    std::string waitForReceived(std::size_t byteCount, std::chrono::milliseconds timeout = defaultTimeout);
    // True once the client has closed the latest connection.
    bool waitForPeerClosed(std::chrono::milliseconds timeout = defaultTimeout);

    // Every line received on any connection, in order, without its CR LF.
    std::vector<std::string> receivedLines() const;
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    // True once at least `count` received lines start with the prefix.
    bool waitForLinesStartingWith(const std::string& prefix, std::size_t count = 1,
                                  std::chrono::milliseconds timeout = defaultTimeout);
    void setLineHandler(LineHandler handler);

    // Sends the bytes in one write.
    void send(std::string_view bytes);
    // Sends the bytes as far as the client takes them: false when the client
    // closes the connection first or the time runs out.
    bool sendUnlessClosed(std::string_view bytes, std::chrono::milliseconds timeout = defaultTimeout);
    // Sends each text in a write of its own, pausing between the writes so
    // that each one arrives in a read of its own.
    void sendInWrites(const std::vector<std::string>& writes,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(20));
    // Sends the line with CR LF; false when there is no connection or it is closed.
    bool sendLine(const std::string& line);
    // Ends the latest connection in the orderly way; the client reads end of file.
    void closeConnection();

private:
    struct Connection {
        int socket = -1;
        std::string received;
        std::size_t lineStart = 0;
        bool isPeerClosed = false;
        bool isClosedHere = false;
    };

    void run();
    bool acceptOne();
    void readFrom(Connection& connection);
    int latestSocket() const;
    bool sendAll(int socket, std::string_view bytes);

    int listenSocket = -1;
    std::uint16_t listenPort = 0;
    int wakeRead = -1;
    int wakeWrite = -1;

    mutable std::mutex mutex;
    std::condition_variable changed;
    // A deque keeps every connection where it is while more are appended.
    std::deque<Connection> connections;
    std::vector<std::string> lines;
    LineHandler lineHandler;

    // Keeps the lines of the test's thread and of a handler whole on the wire.
    std::mutex sendMutex;

    std::thread thread;
};
