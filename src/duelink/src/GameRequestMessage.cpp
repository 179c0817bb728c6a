/*
 * Stores another user's request to play: the game id, the name and colour of our AI, and the
 * requester's user name and AI name. Duelink reads each field back, unchanged, to raise
 * gameRequest.
 */
#include "GameRequestMessage.hpp"

GameRequestMessage::GameRequestMessage(const GameId& gameId, const AiName& aiName, bool isBlack,
                                       const Username& opponentUsername, const AiName& opponentAiName)
    : gameId(gameId)
    , aiName(aiName)
    , isBlack_(isBlack)
    , opponentUsername(opponentUsername)
    , opponentAiName(opponentAiName)
{
}

GameRequestMessage::~GameRequestMessage() = default;

const GameId& GameRequestMessage::getGameId() const
{
    return gameId;
}

const AiName& GameRequestMessage::getAiName() const
{
    return aiName;
}

// True means the AI named by aiName plays black.
bool GameRequestMessage::isBlack() const
{
    return isBlack_;
}

const Username& GameRequestMessage::getOpponentUsername() const
{
    return opponentUsername;
}

const AiName& GameRequestMessage::getOpponentAiName() const
{
    return opponentAiName;
}
