#pragma once

#include "GameId.hpp"
#include "GamePlayerType.hpp"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class GamePlayer;
class SingleGameState;

// One game between two players, run by a thread of its own. The game thread asks the
// side to move for its move (a local AI, a click, or a move from the server), records
// every position and reports each move and each change by a signal emitted on that thread.
// The destructor stops the game and joins its thread (see ReceiverTeardown.hpp).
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

signals:
    void onMoveMade(int gameIndex, int x, int y, bool isBlack, bool isLastMove);
    void onUpdated(int gameIndex);

protected:
    // Creates the game thread; tests replace it to make creation fail.
    virtual std::thread createThread(std::function<void()> body);

private:
    using Cell = std::pair<int, int>;

    void runGameThread();
    std::optional<Cell> waitForHandedOverMove(bool fromNetwork);
    void addState(std::unique_ptr<SingleGameState>&& newState);
    void setCancellationReason(const std::string& newCancellationReason);
    bool readIsStopped();

    const int gameIndex;
    GameId networkGameId;
    const bool isLaunchedLocally_;
    const std::string blackName;
    const std::string blackPlayerAiTypeName;
    const GamePlayerType blackPlayerType;
    const std::string whiteName;
    const std::string whitePlayerAiTypeName;
    const GamePlayerType whitePlayerType;

    mutable std::mutex stateMutex;
    std::vector<std::unique_ptr<SingleGameState>> states;
    std::string cancellationReason;

    std::unique_ptr<std::thread> gameThread;

    mutable std::mutex inputMutex;
    std::condition_variable inputCondition;
    bool waitingForHumanMove = false;
    bool waitingForNetworkMove = false;
    bool humanMoveMade = false;
    Cell humanMove{0, 0};
    // Moves from the server, oldest first: a side that passes gets two in a row,
    // and the second may come before the game thread waits again.
    std::deque<Cell> networkMoves;
    bool isStopped = false;
};
