#pragma once

#include "GameId.hpp"
#include "OthelloMessage.hpp"

// The other side of a network game left it.
class GameAbandonedMessage : public OthelloMessage {
public:
    explicit GameAbandonedMessage(const GameId& gameId);
    ~GameAbandonedMessage() override;

    const GameId& getGameId() const;

private:
    GameId gameId;
};
