/*
 * Stores the id of an AI that is no longer offered; Duelink forwards it as aiUnavailable once
 * logged in.
 */
#include "AiUnavailableMessage.hpp"

AiUnavailableMessage::AiUnavailableMessage(const AiId& aiId) : aiId(aiId) {}

AiUnavailableMessage::~AiUnavailableMessage() = default;

const AiId& AiUnavailableMessage::getAiId() const
{
    return aiId;
}
