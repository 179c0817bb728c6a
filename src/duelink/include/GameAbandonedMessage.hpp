#pragma once

#include "OthelloMessage.hpp"
#include "GameId.hpp"

// The other side of a network game left it.
class GameAbandonedMessage : public OthelloMessage {
public:
    explicit GameAbandonedMessage(const GameId& gameId);
    ~GameAbandonedMessage() override;

    const GameId& getGameId() const;

private:
    GameId gameId;
};
