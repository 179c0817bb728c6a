#pragma once

#include "GameId.hpp"
#include "OthelloMessage.hpp"

// The server started the game the client numbered gameNumber.
class GameStartedMessage : public OthelloMessage {
public:
    GameStartedMessage(int gameNumber, const GameId& gameId);
    ~GameStartedMessage() override;

    int getGameNumber() const;
    const GameId& getGameId() const;

private:
    int gameNumber;
    GameId gameId;
};
