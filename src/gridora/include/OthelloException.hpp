#pragma once

#include <string>

// Thrown by a game state for a move the rules do not allow.
class OthelloException {
public:
    explicit OthelloException(const std::string& reason) : reason_(reason) {}

    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};
