#pragma once

#include "OthelloMessage.hpp"
#include "ProtocolVersion.hpp"

// The server does not speak the client's protocol version.
class UnsupportedProtocolVersionMessage : public OthelloMessage {
public:
    explicit UnsupportedProtocolVersionMessage(const ProtocolVersion& protocolVersion);
    ~UnsupportedProtocolVersionMessage() override;

    const ProtocolVersion& getProtocolVersion() const;

private:
    ProtocolVersion protocolVersion;
};
