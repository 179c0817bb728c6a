#pragma once

#include "InvalidUsernameException.hpp"

#include <string>

// A user's name on the game server: ASCII letters, digits and underscores.
class Username {
public:
    explicit Username(const std::string& usernameText);

    static bool isValidUsernameChar(char c);

    // "@" followed by the name.
    std::string toString() const;

    bool operator==(const Username& other) const;
    bool operator!=(const Username& other) const;

private:
    static void requireValidUsername(const std::string& usernameText);

    std::string usernameText;
};
