#pragma once

#include "InvalidGameIdException.hpp"

#include <string>

// The id of a network game: a text whose first 36 characters are a lowercase UUID.
class GameId {
public:
    explicit GameId(const std::string& id);

    static bool isValidId(const std::string& id);

    std::string toString() const;

    bool operator==(const GameId& other) const;
    bool operator!=(const GameId& other) const;

private:
    std::string id;
};
