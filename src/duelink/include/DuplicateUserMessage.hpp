#pragma once

#include "OthelloMessage.hpp"
#include "Username.hpp"

// The server refused the login: the user name is taken.
class DuplicateUserMessage : public OthelloMessage {
public:
    explicit DuplicateUserMessage(const Username& username);
    ~DuplicateUserMessage() override;

    const Username& getUsername() const;

private:
    Username username_;
};
