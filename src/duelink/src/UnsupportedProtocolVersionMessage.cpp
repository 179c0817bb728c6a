/*
 * Carries one protocol version, copied in at construction and only read afterwards through a const
 * reference that lives as long as the message.
 */
#include "UnsupportedProtocolVersionMessage.hpp"

UnsupportedProtocolVersionMessage::UnsupportedProtocolVersionMessage(const ProtocolVersion& protocolVersion)
    : protocolVersion(protocolVersion)
{
}

UnsupportedProtocolVersionMessage::~UnsupportedProtocolVersionMessage() = default;

const ProtocolVersion& UnsupportedProtocolVersionMessage::getProtocolVersion() const
{
    return protocolVersion;
}
