/*
 * Checks AI names on construction: a name made only of POSIX white space is rejected with an
 * InvalidAiNameException that carries the name.
 */
#include "AiName.hpp"

#include <algorithm>

namespace {

// The POSIX locale's white space, independent of the process's locale.
bool isPosixSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An empty text also counts, because all_of over an empty range gives true, so "" is rejected just
// like " \t".
bool isOnlyWhitespace(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), isPosixSpace);
}

} // namespace

AiName::AiName(const std::string& name) : name(name)
{
    if (!isValidAiName(name)) {
        throw InvalidAiNameException(name);
    }
}

bool AiName::isValidAiName(const std::string& name)
{
    return !isOnlyWhitespace(name);
}

std::string AiName::toString() const
{
    return name;
}

bool AiName::operator==(const AiName& other) const
{
    return name == other.name;
}

bool AiName::operator!=(const AiName& other) const
{
    return !(*this == other);
}
