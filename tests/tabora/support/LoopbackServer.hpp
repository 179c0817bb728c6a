#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A game server stand-in for tests: listens on 127.0.0.1 on a free port,
// takes one client at a time (a new one replaces the old), collects the lines
// it receives and sends the lines the test gives it.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const;
    // Number of clients accepted so far.
    int acceptedCount() const;
    bool isClientConnected() const;
    // Every line received, without its CR LF, in order of arrival.
    std::vector<std::string> receivedLines() const;
    // The received lines that start with the prefix.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    // Sends the line with CR LF to the current client; false when there is none.
    bool send(const std::string& line);
    // Closes the current client's connection from the server's side.
    void closeClient();

private:
    void run();
    // Called by the server thread, or once it has ended.
    void closeClientLocked();

    int listenSocket = -1;
    int serverPort = 0;
    std::atomic<bool> isStopping{false};
    mutable std::mutex mutex;
    int clientSocket = -1;
    int accepted = 0;
    std::string pending;
    std::vector<std::string> lines;
    std::thread thread;
};
