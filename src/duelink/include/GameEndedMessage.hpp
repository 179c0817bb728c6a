#pragma once

#include "GameId.hpp"
#include "OthelloMessage.hpp"

// A network game has reached its end.
class GameEndedMessage : public OthelloMessage {
public:
    explicit GameEndedMessage(const GameId& gameId);
    ~GameEndedMessage() override;

    const GameId& getGameId() const;

private:
    GameId gameId;
};
