#include "AiId.hpp"

#include <cstddef>

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isDash(char c)
{
    return c == '-';
}

// Checks [begin, end) of the text; a range that runs past the text fails
// at the text's end without reading beyond it.
bool isHex(const std::string& text, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i) {
        if (i >= text.size() || !isHex(text[i])) {
            return false;
        }
    }
    return true;
}

bool isDash(const std::string& text, std::size_t position)
{
    return position < text.size() && isDash(text[position]);
}

// Only the first 36 characters are examined; a longer text keeps its tail.
bool isUuid(const std::string& text)
{
    return isHex(text, 0, 8) && isDash(text, 8) && isHex(text, 9, 13) && isDash(text, 13) && isHex(text, 14, 18)
        && isDash(text, 18) && isHex(text, 19, 23) && isDash(text, 23) && isHex(text, 24, 36);
}

} // namespace

AiId::AiId(const std::string& id) : id(id)
{
    if (!isValidId(id)) {
        throw InvalidAiIdException(id);
    }
}

bool AiId::isValidId(const std::string& id)
{
    return isUuid(id);
}

std::string AiId::toString() const
{
    return id;
}

bool AiId::operator==(const AiId& other) const
{
    return id == other.id;
}

bool AiId::operator!=(const AiId& other) const
{
    return !(*this == other);
}
