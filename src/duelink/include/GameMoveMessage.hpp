#pragma once

#include "GameId.hpp"
#include "OthelloMessage.hpp"

// A move in a network game: column x and row y of the cell.
class GameMoveMessage : public OthelloMessage {
public:
    GameMoveMessage(const GameId& gameId, int x, int y);
    ~GameMoveMessage() override;

    const GameId& getGameId() const;
    int getX() const;
    int getY() const;

private:
    GameId gameId;
    int x;
    int y;
};
