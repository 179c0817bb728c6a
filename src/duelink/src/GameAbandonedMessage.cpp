/*
 * Stores the id of the game the other side left; Duelink forwards it as gameAbandoned once logged
 * in.
 */
#include "GameAbandonedMessage.hpp"

GameAbandonedMessage::GameAbandonedMessage(const GameId& gameId) : gameId(gameId) {}

GameAbandonedMessage::~GameAbandonedMessage() = default;

const GameId& GameAbandonedMessage::getGameId() const
{
    return gameId;
}
