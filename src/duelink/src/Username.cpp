/*
 * Holds a username made only of ASCII letters, digits and underscores, checked character by
 * character when it is constructed. It compares by the raw text and prints with a leading @.
 */
#include "Username.hpp"

Username::Username(const std::string& usernameText) : usernameText(usernameText)
{
    requireValidUsername(usernameText);
}

bool Username::isValidUsernameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string Username::toString() const
{
    return "@" + usernameText;
}

bool Username::operator==(const Username& other) const
{
    return usernameText == other.usernameText;
}

bool Username::operator!=(const Username& other) const
{
    return !(*this == other);
}

// An empty text has no character to reject, so it passes this check.
void Username::requireValidUsername(const std::string& usernameText)
{
    for (const char c : usernameText) {
        if (!isValidUsernameChar(c)) {
            throw InvalidUsernameException(usernameText);
        }
    }
}
