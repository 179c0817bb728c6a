#pragma once

#include "OthelloMessage.hpp"

#include <memory>
#include <string>

// Reads one protocol line (without CR LF) into a message. Keeps no state
// between calls.
class OthelloMessageParser {
public:
    // Throws OthelloMessageParseException for a line that breaks the grammar;
    // the value types' exceptions and std::out_of_range (an integer above
    // 2147483647) pass through unchanged.
    std::unique_ptr<OthelloMessage> parse(const std::string& text);
};
