#pragma once

#include "AiId.hpp"
#include "AiName.hpp"
#include "ConnectionStatus.hpp"
#include "GameId.hpp"
#include "Port.hpp"
#include "Username.hpp"
#include "WorkerChain.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

    // Each starts a worker and returns at once. False when no worker thread could be
    // created: nothing has changed but the error text, and no signal tells of it.
    bool connect(std::string usernameText, std::string hostText, std::string portText,
                 std::vector<std::string> offeredAis);
    bool disconnect();
    // Waits until every worker started so far has ended; for the end of the wrapper's
    // receivers, which must first let a worker parked on them go (ReceiverTeardown.hpp).
    void waitForWorkers();

    ConnectionStatus getConnectionStatus() const;
    std::string getErrorMessage() const;

    void startGame(int gameNumber, const AiId& aiId, bool isBlack, const AiName& opponentAiName);
    void sendGameMove(const GameId& gameId, int x, int y);
    void sendGameEnded(const GameId& gameId);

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
    // Build the client of one attempt and the worker threads; tests replace them to make
    // creation fail.
    virtual std::unique_ptr<Duelink> createClient(const std::string& host, const Port& port, const Username& username,
                                                  const std::vector<AiName>& offeredAiNames);
    virtual std::thread createThread(std::function<void()> body);

private:
    friend class ClientToConnectionBridge;

    bool startWorker(const std::string& failurePrefix, std::function<void(Connection&)> work);
    void runConnectWorker(std::string usernameText, std::string hostText, std::string portText,
                          std::vector<std::string> offeredAis);
    void runDisconnectWorker();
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

    // Guards status, errorMessage and errorMessageLocked; never held while a signal is
    // emitted, since the slots read them back while the emitter waits.
    mutable std::mutex stateMutex;
    ConnectionStatus status = ConnectionStatus::disconnected;
    std::string errorMessage;
    bool errorMessageLocked = false;
    // Guards the client pointer: held around a send so that a worker cannot destroy the
    // client under it, but never while a client starts or stops.
    std::mutex clientMutex;
    std::unique_ptr<Duelink> client;
    std::shared_ptr<ClientToConnectionBridge> bridge;
    WorkerChain workers;
};
