#pragma once

#include "OthelloMessage.hpp"
#include "GameId.hpp"

// A network game has reached its end.
class GameEndedMessage : public OthelloMessage {
public:
    explicit GameEndedMessage(const GameId& gameId);
    ~GameEndedMessage() override;

    const GameId& getGameId() const;

private:
    GameId gameId;
};
