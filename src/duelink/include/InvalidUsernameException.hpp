#pragma once

#include <string>

// Thrown with the rejected value; the catcher composes the user's message.
class InvalidUsernameException {
public:
    explicit InvalidUsernameException(const std::string& usernameText) : usernameText(usernameText) {}

    std::string getUsernameText() const { return usernameText; }

private:
    std::string usernameText;
};
