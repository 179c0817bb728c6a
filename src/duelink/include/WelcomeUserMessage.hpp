/*
 * Carries the user name the server accepted; Duelink only tests for this kind, which moves it to
 * the logged-in state.
 */
#pragma once

#include "OthelloMessage.hpp"
#include "Username.hpp"

// The server accepted the login.
class WelcomeUserMessage : public OthelloMessage {
public:
    explicit WelcomeUserMessage(const Username& username);
    ~WelcomeUserMessage() override;

    const Username& getUsername() const;

private:
    Username username;
};
