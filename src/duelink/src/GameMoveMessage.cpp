/*
 * Stores a move's game id and cell; sendGameMove builds one for an outgoing move, and Duelink
 * forwards received ones as gameMove.
 */
#include "GameMoveMessage.hpp"

GameMoveMessage::GameMoveMessage(const GameId& gameId, int x, int y) : gameId(gameId), x(x), y(y) {}

GameMoveMessage::~GameMoveMessage() = default;

const GameId& GameMoveMessage::getGameId() const
{
    return gameId;
}

int GameMoveMessage::getX() const
{
    return x;
}

int GameMoveMessage::getY() const
{
    return y;
}
