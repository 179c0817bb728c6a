#pragma once

#include "OthelloMessage.hpp"

// A keep-alive sent by the client.
class PingMessage : public OthelloMessage {
public:
    PingMessage();
    ~PingMessage() override;
};
