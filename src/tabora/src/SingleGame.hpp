#pragma once

#include "GameId.hpp"
#include "GamePlayerType.hpp"

#include <QObject>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class GamePlayer;
class SingleGameState;

// One game between two players, run by a thread of its own. The game thread asks the
// side to move for its move (a local AI, a click, or a move from the server), records
// every position and reports each move and each change by a signal emitted on that thread.
//
// Everything the game thread uses lives in an inner object that the thread shares, so a
// game may be destroyed while its thread still runs: the destructor stops the game, cuts
// the thread off from the signals and detaches it, and the thread finishes on its own.
class SingleGame : public QObject {
    Q_OBJECT

public:
    SingleGame(int gameIndex, const GamePlayer& blackPlayer, const GamePlayer& whitePlayer, bool isLaunchedLocally);
    ~SingleGame() override;

    SingleGame(const SingleGame&) = delete;
    SingleGame& operator=(const SingleGame&) = delete;
    SingleGame(SingleGame&&) = delete;
    SingleGame& operator=(SingleGame&&) = delete;

    int getGameIndex() const;
    const GameId& getNetworkGameId() const;
    bool isLaunchedLocally() const;

    void start();
    void stop();
    void handleLocalDisconnection();
    void handleNetworkGameAbandoned();
    void handleCellClick(int x, int y);
    void handleNetworkMove(int x, int y);
    void setNetworkGameId(const GameId& networkGameId);

    bool isEnded() const noexcept;
    bool isCanceled() const noexcept;
    std::string getBlackName() const;
    std::string getWhiteName() const;
    GamePlayerType getBlackPlayerType() const noexcept;
    GamePlayerType getWhitePlayerType() const noexcept;
    std::string getCancellationReason() const;
    unsigned int getStateCount() const noexcept;
    // The pointers stay valid for the game's lifetime; recorded positions never change.
    std::vector<const SingleGameState*> getStates() const;
    const SingleGameState* getLastState() const noexcept;
    // Whether the game thread waits for a click, or for a move from the server.
    // Read-only queries, so that a caller can hand a move over exactly when it is taken.
    bool isWaitingForHumanMove() const;
    bool isWaitingForNetworkMove() const;

    // Waits until every game thread of the process has returned, or the time is up;
    // true when none runs. For the end of the process, where detached game threads
    // must not outlive the AI libraries they call.
    static bool waitForGameThreads(std::chrono::milliseconds timeout);

signals:
    void onMoveMade(int gameIndex, int x, int y, bool isBlack, bool isLastMove);
    void onUpdated(int gameIndex);

private:
    struct Shared;

    static void runGameThread(const std::shared_ptr<Shared>& shared);
    static void addState(Shared& shared, std::unique_ptr<SingleGameState>&& newState);
    static void setCancellationReason(Shared& shared, const std::string& newCancellationReason);

    std::shared_ptr<Shared> shared;
    GameId networkGameId;
    bool isLaunchedLocally_;
    std::unique_ptr<std::thread> gameThread;
};
