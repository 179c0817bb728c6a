/*
 * Stores the id of a finished game; sendGameEnded builds one and formats it into a line.
 */
#include "GameEndedMessage.hpp"

GameEndedMessage::GameEndedMessage(const GameId& gameId) : gameId(gameId) {}

GameEndedMessage::~GameEndedMessage() = default;

const GameId& GameEndedMessage::getGameId() const
{
    return gameId;
}
