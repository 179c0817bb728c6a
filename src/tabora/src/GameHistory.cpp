/*
 * Keeps every game in a vector whose position is the game's index and also the number sent to the
 * server. createGame and onNetworkGameRequest append and wire a game; local games start at once,
 * while network games set up here wait in gamesAwaitingConfirmation until onNetworkGameStarted
 * brings the server's id. Each game's moves and its end go out through the Connection, and server
 * messages reach games only through gamesWithNetworkId.
 */
#include "GameHistory.hpp"

#include "AiId.hpp"
#include "Connection.hpp"
#include "GamePlayer.hpp"
#include "GamePlayerCollection.hpp"
#include "GamePlayerType.hpp"
#include "NilId.hpp"
#include "SingleGame.hpp"

#include <stdexcept>
#include <string>

namespace {

// Used to pick the games that a disconnection concerns.
bool hasNetworkPlayer(const SingleGame& game)
{
    return game.getBlackPlayerType() == GamePlayerType::network || game.getWhitePlayerType() == GamePlayerType::network;
}

} // namespace

GameHistory::GameHistory(std::shared_ptr<Connection> connection,
                         std::shared_ptr<GamePlayerCollection> gamePlayerCollection)
    : connection(std::move(connection))
    , gamePlayerCollection(std::move(gamePlayerCollection))
{
}

GameHistory::~GameHistory() = default;

int GameHistory::getGameCount() const
{
    return static_cast<int>(games.size());
}

std::shared_ptr<SingleGame> GameHistory::getGame(int gameIndex) const
{
    // Negative indexes are rejected here, since the cast below would make them huge unsigned
    // values; at() throws std::out_of_range past the end.
    if (gameIndex < 0) {
        throw std::out_of_range("game index " + std::to_string(gameIndex));
    }
    return games.at(static_cast<std::size_t>(gameIndex));
}

void GameHistory::createGame(const GamePlayer& blackPlayer, const GamePlayer& whitePlayer)
{
    // The index equals the count before the push: with 3 games the new one gets 3, the number the
    // server echoes back.
    const int newGameIndex = getGameCount();
    auto game = std::make_shared<SingleGame>(newGameIndex, blackPlayer, whitePlayer, true);
    games.push_back(game);
    wireGame(game);

    // The network side names the AI to start and its colour; the local side's display name goes as
    // the opponent AI name.
    if (blackPlayer.getType() == GamePlayerType::network) {
        gamesAwaitingConfirmation.insert(newGameIndex);
        connection->startGame(newGameIndex, blackPlayer.getAiId(), true, AiName(whitePlayer.getDisplayName()));
    } else if (whitePlayer.getType() == GamePlayerType::network) {
        gamesAwaitingConfirmation.insert(newGameIndex);
        connection->startGame(newGameIndex, whitePlayer.getAiId(), false, AiName(blackPlayer.getDisplayName()));
    } else {
        startAndAnnounce(newGameIndex);
    }
}

void GameHistory::onGameMoveMade(int gameIndex, int x, int y, bool isBlack, bool isLastMove)
{
    // Indexes outside the history are dropped rather than read from the vector.
    if (gameIndex < 0 || gameIndex >= getGameCount()) {
        return;
    }
    const SingleGame& game = *games[static_cast<std::size_t>(gameIndex)];
    const bool blackIsNetwork = game.getBlackPlayerType() == GamePlayerType::network;
    const bool whiteIsNetwork = game.getWhitePlayerType() == GamePlayerType::network;

    // Only a move whose mover's opponent plays over the network goes out, so a
    // move that came from the server is never sent back.
    const bool shouldSendMove = isBlack ? whiteIsNetwork : blackIsNetwork;
    if (shouldSendMove) {
        connection->sendGameMove(game.getNetworkGameId(), x, y);
    }
    // The end goes out once, with the last move, whichever side made it.
    const bool shouldSendGameEnded = isLastMove && (blackIsNetwork || whiteIsNetwork);
    if (shouldSendGameEnded) {
        connection->sendGameEnded(game.getNetworkGameId());
    }
}

void GameHistory::onConnectionStatusChanged(ConnectionStatus status)
{
    // Ended and canceled games are left as they are.
    if (status != ConnectionStatus::disconnected) {
        return;
    }
    for (const auto& game : games) {
        if (!game->isEnded() && !game->isCanceled() && hasNetworkPlayer(*game)) {
            game->handleLocalDisconnection();
        }
    }
}

// Only a game set up here that still waits for the server honours a
// confirmation: any other game would otherwise take a new id, losing the
// moves sent under its own, and be announced a second time.
void GameHistory::onNetworkGameStarted(int gameNumber, const GameId& gameId)
{
    // erase returns 0 for any number not awaiting, so the unchecked index below only reaches games
    // created here.
    if (gamesAwaitingConfirmation.erase(gameNumber) == 0) {
        return;
    }
    games[static_cast<std::size_t>(gameNumber)]->setNetworkGameId(gameId);
    startAndAnnounce(gameNumber);
}

void GameHistory::onNetworkGameRequest(const GameId& gameId, const AiName& aiName, bool isBlack,
                                       const Username& opponentUsername, const AiName& opponentAiName)
{
    // The last local AI whose type name matches wins; with none, the request is dropped.
    int chosenAiIndex = -1;
    const int localPlayerCount = gamePlayerCollection->getLocalPlayerCount();
    for (int i = 0; i < localPlayerCount; ++i) {
        const GamePlayer& player = gamePlayerCollection->getLocalPlayer(i);
        if (player.getType() == GamePlayerType::ai && player.getAiTypeName() == aiName.toString()) {
            chosenAiIndex = i;
        }
    }
    if (chosenAiIndex == -1) {
        return;
    }
    // A second game under an id that a game already carries would answer every move
    // for that id twice.
    if (!gamesWithNetworkId(gameId).empty()) {
        return;
    }

    // The opponent becomes a network player with the nil AI id, owned by remoteGamePlayers for the
    // life of the history.
    const std::string displayNameText = opponentUsername.toString() + " - " + opponentAiName.toString();
    auto newRemoteGamePlayer = std::make_shared<GamePlayer>(displayNameText, GamePlayerType::network, std::string(),
                                                            opponentUsername, AiId(NIL_ID_TEXT));
    remoteGamePlayers.push_back(newRemoteGamePlayer);

    const GamePlayer& localPlayer = gamePlayerCollection->getLocalPlayer(chosenAiIndex);
    const GamePlayer& blackPlayer = isBlack ? localPlayer : *newRemoteGamePlayer;
    const GamePlayer& whitePlayer = isBlack ? *newRemoteGamePlayer : localPlayer;

    // The server already chose the id, so the game takes it before wiring and starts without
    // awaiting confirmation.
    const int newGameIndex = getGameCount();
    auto game = std::make_shared<SingleGame>(newGameIndex, blackPlayer, whitePlayer, false);
    games.push_back(game);
    game->setNetworkGameId(gameId);
    wireGame(game);
    startAndAnnounce(newGameIndex);
}

void GameHistory::onNetworkGameAbandoned(const GameId& gameId)
{
    for (const auto& game : gamesWithNetworkId(gameId)) {
        game->handleNetworkGameAbandoned();
    }
}

void GameHistory::onNetworkGameMove(const GameId& gameId, int x, int y)
{
    for (const auto& game : gamesWithNetworkId(gameId)) {
        game->handleNetworkMove(x, y);
    }
}

void GameHistory::notifyGameUpdated(int gameIndex)
{
    emit onGameUpdated(gameIndex);
}

void GameHistory::wireGame(const std::shared_ptr<SingleGame>& game)
{
    // Qt drops these connections when either the game or the history is destroyed.
    QObject::connect(game.get(), &SingleGame::onUpdated, this, &GameHistory::notifyGameUpdated);
    QObject::connect(game.get(), &SingleGame::onMoveMade, this, &GameHistory::onGameMoveMade);
}

void GameHistory::startAndAnnounce(int gameIndex)
{
    // start runs before onGameStarted is emitted, so its receivers find the game already started.
    games[static_cast<std::size_t>(gameIndex)]->start();
    emit onGameStarted(gameIndex);
}

// The nil id marks a game without a network id; a message naming it would
// otherwise reach every local game, and an abandonment would stop them all.
std::vector<std::shared_ptr<SingleGame>> GameHistory::gamesWithNetworkId(const GameId& gameId) const
{
    std::vector<std::shared_ptr<SingleGame>> matching;
    if (gameId == GameId(NIL_ID_TEXT)) {
        return matching;
    }
    for (const auto& game : games) {
        if (game->getNetworkGameId() == gameId) {
            matching.push_back(game);
        }
    }
    return matching;
}
