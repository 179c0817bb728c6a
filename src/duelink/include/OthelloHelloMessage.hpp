/*
 * Declares the client's login message, which stores the protocol version, user name and offered AI
 * names, each read back through a const getter. Duelink builds one on each connection and hands it
 * to the formatter as the first line it writes itself.
 */
#pragma once

#include "AiName.hpp"
#include "OthelloMessage.hpp"
#include "ProtocolVersion.hpp"
#include "Username.hpp"

#include <vector>

// The client's login: its protocol version, user name and offered AIs.
class OthelloHelloMessage : public OthelloMessage {
public:
    OthelloHelloMessage(const ProtocolVersion& protocolVersion, const Username& username,
                        const std::vector<AiName>& aiNames);
    ~OthelloHelloMessage() override;

    const ProtocolVersion& getProtocolVersion() const;
    const Username& getUsername() const;
    const std::vector<AiName>& getAiNames() const;

private:
    ProtocolVersion protocolVersion;
    Username username;
    std::vector<AiName> aiNames;
};
