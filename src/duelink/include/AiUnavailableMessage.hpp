#pragma once

#include "AiId.hpp"
#include "OthelloMessage.hpp"

// An AI offered on the server has been withdrawn.
class AiUnavailableMessage : public OthelloMessage {
public:
    explicit AiUnavailableMessage(const AiId& aiId);
    ~AiUnavailableMessage() override;

    const AiId& getAiId() const;

private:
    AiId aiId;
};
