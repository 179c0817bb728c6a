#pragma once

#include "AiId.hpp"
#include "AiName.hpp"
#include "DuelinkListener.hpp"
#include "GameId.hpp"
#include "LineProtocolClient.hpp"
#include "Port.hpp"
#include "ProtocolVersion.hpp"
#include "Username.hpp"

#include <valdro/observable/Observable.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ClientBridge;
class OthelloMessage;
class OthelloMessageFormatter;
class OthelloMessageParser;

// The network game client: logs in to the game server, offers AIs, passes the
// server's AI and game messages on to its listeners and keeps the connection
// alive with pings. It keeps no game state of its own.
//
// start, stop and the destructor must not be called from inside a listener,
// nor on a thread that a listener running on the I/O thread waits for.
class Duelink : public valdro::observable::Observable<DuelinkListener> {
public:
    Duelink(const std::string& host, Port port, const Username& username, const std::vector<AiName>& aiNames,
            std::chrono::seconds pingInterval);
    ~Duelink();

    Duelink(const Duelink&) = delete;
    Duelink& operator=(const Duelink&) = delete;

    void start();
    void stop();

    void startGame(int gameNumber, const AiId& aiId, bool isBlack, const AiName& opponentAiName);
    void sendGameMove(const GameId& gameId, int x, int y);
    void sendGameEnded(const GameId& gameId);
    void sendPing();

private:
    friend class ClientBridge;

    void runPingThread();
    void writeMessage(const OthelloMessage& message);
    void handleMessage(const OthelloMessage& message);

    void onLineProtocolClientStarted();
    void onLineProtocolClientStopped();
    void onLineProtocolClientConnecting();
    void onLineProtocolClientConnected();
    void onLineProtocolClientConnectFailed(const std::string& reason);
    void onLineProtocolClientDisconnected();
    void onLineProtocolClientLineSent(const std::string& line);
    void onLineProtocolClientLineReceived(const std::string& line);
    void onLineProtocolClientError(const std::string& reason);

    void notifyStarted();
    void notifyStopped();
    void notifyConnecting();
    void notifyConnected();
    void notifyConnectFailed(const std::string& reason);
    void notifyDisconnected();
    void notifyLoggedIn();
    void notifyError(const std::string& reason);
    void notifyAiAvailable(const AiId& aiId, const Username& username, const AiName& aiName);
    void notifyAiUnavailable(const AiId& aiId);
    void notifyGameStarted(int gameNumber, const GameId& gameId);
    void notifyGameRequest(const GameId& gameId, const AiName& aiName, bool isBlack, const Username& opponentUsername,
                           const AiName& opponentAiName);
    void notifyGameAbandoned(const GameId& gameId);
    void notifyGameMove(const GameId& gameId, int x, int y);

    ProtocolVersion protocolVersion;
    Username username;
    std::vector<AiName> aiNames;
    std::chrono::seconds pingInterval;
    std::atomic<bool> isRunning;
    std::mutex startStopMutex;
    std::atomic<bool> isLoggedIn;
    LineProtocolClient protocol;
    std::shared_ptr<ClientBridge> bridge;
    std::unique_ptr<OthelloMessageFormatter> formatter;
    std::unique_ptr<OthelloMessageParser> parser;
    std::mutex offeredAisMutex;
    std::vector<AiName> offeredAis;
    // Held by the keep-alive thread except while it waits, and by stop while
    // it clears isRunning, so the thread cannot miss the end of the run.
    std::mutex pingThreadStoppedMutex;
    std::condition_variable pingThreadStopped;
    std::unique_ptr<std::thread> pingThread;
};
