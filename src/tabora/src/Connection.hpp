#pragma once

#include "AiId.hpp"
#include "AiName.hpp"
#include "ConnectionStatus.hpp"
#include "GameId.hpp"
#include "Port.hpp"
#include "Username.hpp"

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ClientToConnectionBridge;
class Duelink;

// The application's single access point to the game server: validates the
// connection form, owns the client of the latest attempt, keeps the status and
// the error text, and turns the client's events into signals.
//
// Connecting and disconnecting run on detached worker threads that share
// ownership of the wrapper, so it must be owned by a std::shared_ptr
// (std::make_shared<Connection>()) before connect or disconnect is called.
class Connection : public QObject, public std::enable_shared_from_this<Connection> {
    Q_OBJECT

public:
    Connection();
    ~Connection() override;

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void connect(std::string usernameText, std::string hostText, std::string portText,
                 std::vector<std::string> offeredAis);
    void disconnect();

    ConnectionStatus getConnectionStatus() const;
    std::string getErrorMessage() const;

    void startGame(int gameNumber, const AiId& aiId, bool isBlack, const AiName& opponentAiName);
    void sendGameMove(const GameId& gameId, int x, int y);
    void sendGameEnded(const GameId& gameId);

    // Waits until the detached threads of every wrapper have ended (the
    // connect and disconnect workers, and the threads that stop a client a
    // destroyed wrapper left behind), or the time is up; true when none is
    // left. For the end of the process, which such a thread must not outlive.
    static bool waitForDetachedThreads(std::chrono::milliseconds timeout);

signals:
    void onConnectionStatusChanged(ConnectionStatus status);
    void onErrorMessageChanged();
    void onNetworkAiAvailable(const AiId& aiId, const Username& username, const AiName& aiName);
    void onNetworkAiUnavailable(const AiId& aiId);
    void onNetworkGameStarted(int gameNumber, const GameId& gameId);
    void onNetworkGameRequest(const GameId& gameId, const AiName& aiName, bool isBlack,
                              const Username& opponentUsername, const AiName& opponentAiName);
    void onNetworkGameAbandoned(const GameId& gameId);
    void onNetworkGameMove(const GameId& gameId, int x, int y);

protected:
    // Builds the client of one attempt; tests replace it to make creation fail.
    virtual std::unique_ptr<Duelink> createClient(const std::string& host, const Port& port, const Username& username,
                                                  const std::vector<AiName>& offeredAiNames);

private:
    friend class ClientToConnectionBridge;

    void runConnectWorker(std::string usernameText, std::string hostText, std::string portText,
                          std::vector<std::string> offeredAis);
    void runDisconnectWorker();
    void startWorker(std::function<void(Connection&)> work);
    void reportConnectFailure(const std::string& text);

    void setConnectionStatus(ConnectionStatus newStatus);
    void setErrorMessage(const std::string& newErrorMessage);
    void clearErrorMessage();

    void onClientStarted();
    void onClientStopped();
    void onClientConnecting();
    void onClientConnected();
    void onClientConnectFailed(const std::string& reason);
    void onClientDisconnected();
    void onClientLoggedIn();
    void onClientError(const std::string& reason);
    void onClientAiAvailable(const AiId& aiId, const Username& username, const AiName& aiName);
    void onClientAiUnavailable(const AiId& aiId);
    void onClientGameStarted(int gameNumber, const GameId& gameId);
    void onClientGameRequest(const GameId& gameId, const AiName& aiName, bool isBlack, const Username& opponentUsername,
                             const AiName& opponentAiName);
    void onClientGameAbandoned(const GameId& gameId);
    void onClientGameMove(const GameId& gameId, int x, int y);
    void onClientPongReceived();

    // Guards status, errorMessage and errorMessageLocked; never held while a
    // signal is emitted, since the slots read both back while the emitter waits.
    mutable std::mutex stateMutex;
    // Guards the client pointer only; held around a send so that a worker cannot
    // destroy the client under it, but never while the client starts or stops.
    std::mutex clientMutex;
    // Workers run one at a time, in the order they were requested.
    std::mutex workerMutex;
    std::condition_variable workerTurn;
    std::uint64_t nextWorkerTicket = 0;
    std::uint64_t currentWorkerTicket = 0;
    // Set once destruction begins: from then on nothing is emitted. Bridge
    // calls and workers share ownership, so none should be running by then.
    std::atomic<bool> isClosing{false};

    ConnectionStatus status = ConnectionStatus::disconnected;
    std::string errorMessage;
    bool errorMessageLocked = false;
    std::unique_ptr<Duelink> client;
    // Declared after client: released first, so what the client reports while
    // the destructor stops it reaches nobody.
    std::shared_ptr<ClientToConnectionBridge> bridge;
};
