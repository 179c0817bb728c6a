/*
 * Holds the three parts of a hello: a protocol version, a username and a list of AI names. Each is
 * copied in at construction and handed back by const reference.
 */
#include "OthelloHelloMessage.hpp"

OthelloHelloMessage::OthelloHelloMessage(const ProtocolVersion& protocolVersion, const Username& username,
                                         const std::vector<AiName>& aiNames)
    : protocolVersion(protocolVersion)
    , username(username)
    , aiNames(aiNames)
{
}

OthelloHelloMessage::~OthelloHelloMessage() = default;

const ProtocolVersion& OthelloHelloMessage::getProtocolVersion() const
{
    return protocolVersion;
}

const Username& OthelloHelloMessage::getUsername() const
{
    return username;
}

const std::vector<AiName>& OthelloHelloMessage::getAiNames() const
{
    return aiNames;
}
