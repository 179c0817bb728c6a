#pragma once

#include "OthelloMessage.hpp"

// The server's answer to a keep-alive.
class PongMessage : public OthelloMessage {
public:
    PongMessage();
    ~PongMessage() override;
};
