#pragma once

#include "AiId.hpp"
#include "GamePlayerType.hpp"
#include "Username.hpp"

#include <string>

// One player as a value: what the choosers show and what a game needs to ask it for moves.
class GamePlayer {
public:
    GamePlayer(const std::string& displayName, const GamePlayerType& type, const std::string& aiTypeName,
               const Username& username, const AiId& aiId);

    std::string getDisplayName() const;
    GamePlayerType getType() const;
    std::string getAiTypeName() const;
    Username getUsername() const;
    AiId getAiId() const;

private:
    std::string displayName;
    GamePlayerType type;
    std::string aiTypeName;
    Username username;
    AiId aiId;
};
