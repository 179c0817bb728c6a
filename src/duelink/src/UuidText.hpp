#pragma once

#include <cstddef>
#include <string>

// Whether the text starts with a lowercase hexadecimal UUID (8-4-4-4-12); only the
// first 36 characters are examined, so a longer text keeps its tail.
inline bool isUuidText(const std::string& text)
{
    constexpr std::size_t UUID_LENGTH = 36;
    if (text.size() < UUID_LENGTH) {
        return false;
    }
    for (std::size_t i = 0; i < UUID_LENGTH; ++i) {
        const char c = text[i];
        const bool isDashPosition = i == 8 || i == 13 || i == 18 || i == 23;
        const bool isHex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (isDashPosition ? c != '-' : !isHex) {
            return false;
        }
    }
    return true;
}
