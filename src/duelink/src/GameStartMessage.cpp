/*
 * Stores a request to the server to start a game against aiId. startGame fills opponentUsername
 * with the client's own user name and gameNumber with the caller's label, which comes back in
 * GameStartedMessage.
 */
#include "GameStartMessage.hpp"

GameStartMessage::GameStartMessage(int gameNumber, const AiId& aiId, bool isBlack, const Username& opponentUsername,
                                   const AiName& opponentAiName)
    : gameNumber(gameNumber)
    , aiId(aiId)
    , isBlack_(isBlack)
    , opponentUsername(opponentUsername)
    , opponentAiName(opponentAiName)
{
}

GameStartMessage::~GameStartMessage() = default;

int GameStartMessage::getGameNumber() const
{
    return gameNumber;
}

const AiId& GameStartMessage::getAiId() const
{
    return aiId;
}

// This is the colour of the AI aiId, not of the opponent.
bool GameStartMessage::isBlack() const
{
    return isBlack_;
}

const Username& GameStartMessage::getOpponentUsername() const
{
    return opponentUsername;
}

const AiName& GameStartMessage::getOpponentAiName() const
{
    return opponentAiName;
}
