#pragma once

#include "AiName.hpp"
#include "GameId.hpp"
#include "OthelloMessage.hpp"
#include "Username.hpp"

// Another user asks to play one of our AIs; isBlack is the colour of aiName.
class GameRequestMessage : public OthelloMessage {
public:
    GameRequestMessage(const GameId& gameId, const AiName& aiName, bool isBlack, const Username& opponentUsername,
                       const AiName& opponentAiName);
    ~GameRequestMessage() override;

    const GameId& getGameId() const;
    const AiName& getAiName() const;
    bool isBlack() const;
    const Username& getOpponentUsername() const;
    const AiName& getOpponentAiName() const;

private:
    GameId gameId;
    AiName aiName;
    bool isBlack_;
    Username opponentUsername;
    AiName opponentAiName;
};
