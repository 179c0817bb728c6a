/*
 * Pairs the client's game number with the id the server gave that game, so the caller can match
 * the game to its start request.
 */
#include "GameStartedMessage.hpp"

GameStartedMessage::GameStartedMessage(int gameNumber, const GameId& gameId) : gameNumber(gameNumber), gameId(gameId) {}

GameStartedMessage::~GameStartedMessage() = default;

int GameStartedMessage::getGameNumber() const
{
    return gameNumber;
}

const GameId& GameStartedMessage::getGameId() const
{
    return gameId;
}
