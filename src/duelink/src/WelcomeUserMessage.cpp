/*
 * Carries the username given at construction and hands it back by const reference.
 */
#include "WelcomeUserMessage.hpp"

WelcomeUserMessage::WelcomeUserMessage(const Username& username) : username(username) {}

WelcomeUserMessage::~WelcomeUserMessage() = default;

const Username& WelcomeUserMessage::getUsername() const
{
    return username;
}
