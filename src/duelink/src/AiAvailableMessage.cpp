/*
 * Defines the message that announces an AI: the constructor stores its id, its owner's user name
 * and its name, and Duelink reads them back to raise aiAvailable.
 */
#include "AiAvailableMessage.hpp"

AiAvailableMessage::AiAvailableMessage(const AiId& aiId, const Username& username, const AiName& aiName)
    : aiId(aiId)
    , username(username)
    , aiName(aiName)
{
}

AiAvailableMessage::~AiAvailableMessage() = default;

const AiId& AiAvailableMessage::getAiId() const
{
    return aiId;
}

const Username& AiAvailableMessage::getUsername() const
{
    return username;
}

const AiName& AiAvailableMessage::getAiName() const
{
    return aiName;
}
