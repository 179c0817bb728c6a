#pragma once

#include <string>

// Thrown by the parser for a line that breaks the protocol's grammar.
class OthelloMessageParseException {
public:
    explicit OthelloMessageParseException(const std::string& reason) : reason(reason) {}

    const std::string& getReason() const { return reason; }

private:
    std::string reason;
};
