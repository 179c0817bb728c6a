/*
 * One AI offer from the server: the AI's id, the offering user's name and the AI's name, fixed at
 * construction and read back by const reference.
 */
#pragma once

#include "AiId.hpp"
#include "AiName.hpp"
#include "OthelloMessage.hpp"
#include "Username.hpp"

// Another user offers an AI on the server.
class AiAvailableMessage : public OthelloMessage {
public:
    AiAvailableMessage(const AiId& aiId, const Username& username, const AiName& aiName);
    ~AiAvailableMessage() override;

    const AiId& getAiId() const;
    const Username& getUsername() const;
    const AiName& getAiName() const;

private:
    AiId aiId;
    Username username;
    AiName aiName;
};
