/*
 * Stores the user name the server refused as already in use; Duelink only tests for this message's
 * kind.
 */
#include "DuplicateUserMessage.hpp"

DuplicateUserMessage::DuplicateUserMessage(const Username& username) : username_(username) {}

DuplicateUserMessage::~DuplicateUserMessage() = default;

const Username& DuplicateUserMessage::getUsername() const
{
    return username_;
}
