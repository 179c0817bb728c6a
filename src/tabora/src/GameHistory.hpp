#pragma once

#include "AiName.hpp"
#include "ConnectionStatus.hpp"
#include "GameId.hpp"
#include "Username.hpp"

#include <QObject>

#include <memory>
#include <set>
#include <vector>

class Connection;
class GamePlayer;
class GamePlayerCollection;
class SingleGame;

// Every game of the run, in creation order: creates the games, asks the server
// to start network games, forwards local moves and game ends to the server and
// hands the server's moves, abandonments and disconnection to the games.
// Lives on the GUI thread.
class GameHistory : public QObject {
    Q_OBJECT

public:
    GameHistory(std::shared_ptr<Connection> connection, std::shared_ptr<GamePlayerCollection> gamePlayerCollection);
    ~GameHistory() override;

    int getGameCount() const;
    std::shared_ptr<SingleGame> getGame(int gameIndex) const;

    void createGame(const GamePlayer& blackPlayer, const GamePlayer& whitePlayer);

    void onGameMoveMade(int gameIndex, int x, int y, bool isBlack, bool isLastMove);

    void onConnectionStatusChanged(ConnectionStatus status);
    void onNetworkGameStarted(int gameNumber, const GameId& gameId);
    void onNetworkGameRequest(const GameId& gameId, const AiName& aiName, bool isBlack,
                              const Username& opponentUsername, const AiName& opponentAiName);
    void onNetworkGameAbandoned(const GameId& gameId);
    void onNetworkGameMove(const GameId& gameId, int x, int y);

signals:
    void onGameStarted(int gameIndex);
    void onGameUpdated(int gameIndex);

private:
    void notifyGameUpdated(int gameIndex);
    void wireGame(const std::shared_ptr<SingleGame>& game);
    void startAndAnnounce(int gameIndex);
    // Games that carry no network id are never matched by a network message.
    std::vector<std::shared_ptr<SingleGame>> gamesWithNetworkId(const GameId& gameId) const;

    std::vector<std::shared_ptr<SingleGame>> games;
    std::shared_ptr<Connection> connection;
    std::shared_ptr<GamePlayerCollection> gamePlayerCollection;
    std::vector<std::shared_ptr<GamePlayer>> remoteGamePlayers;
    // Indexes of the games set up here with a network player whose start the
    // server has not yet confirmed; only these honour a confirmation.
    std::set<int> gamesAwaitingConfirmation;
};
