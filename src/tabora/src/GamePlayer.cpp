/*
 * Stores the five values given at construction and returns copies of them; nothing changes
 * afterwards.
 */
#include "GamePlayer.hpp"

// Any value is accepted, such as an empty AI type name for a human player.
GamePlayer::GamePlayer(const std::string& displayName, const GamePlayerType& type, const std::string& aiTypeName,
                       const Username& username, const AiId& aiId)
    : displayName(displayName)
    , type(type)
    , aiTypeName(aiTypeName)
    , username(username)
    , aiId(aiId)
{
}

std::string GamePlayer::getDisplayName() const
{
    return displayName;
}

GamePlayerType GamePlayer::getType() const
{
    return type;
}

std::string GamePlayer::getAiTypeName() const
{
    return aiTypeName;
}

Username GamePlayer::getUsername() const
{
    return username;
}

AiId GamePlayer::getAiId() const
{
    return aiId;
}
