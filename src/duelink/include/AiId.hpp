#pragma once

#include "InvalidAiIdException.hpp"

#include <string>

// The id of an AI offered on the game server: a text whose first 36 characters are a lowercase UUID.
class AiId {
public:
    explicit AiId(const std::string& id);

    static bool isValidId(const std::string& id);

    std::string toString() const;

    bool operator==(const AiId& other) const;
    bool operator!=(const AiId& other) const;

private:
    std::string id;
};
