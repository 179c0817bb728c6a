#pragma once

#include "AiId.hpp"
#include "AiName.hpp"
#include "OthelloMessage.hpp"
#include "Username.hpp"

// Asks the server to start a game against the AI aiId; isBlack is that AI's colour.
class GameStartMessage : public OthelloMessage {
public:
    GameStartMessage(int gameNumber, const AiId& aiId, bool isBlack, const Username& opponentUsername,
                     const AiName& opponentAiName);
    ~GameStartMessage() override;

    int getGameNumber() const;
    const AiId& getAiId() const;
    bool isBlack() const;
    const Username& getOpponentUsername() const;
    const AiName& getOpponentAiName() const;

private:
    int gameNumber;
    AiId aiId;
    bool isBlack_;
    Username opponentUsername;
    AiName opponentAiName;
};
