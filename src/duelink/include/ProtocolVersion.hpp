/*
 * Declares a checked wrapper for a protocol version number with the full set of comparison
 * operators. The constructor relies on the private check, whose InvalidProtocolVersionException
 * the parser lets through and Duelink reports together with the rejected number.
 */
#pragma once

#include "InvalidProtocolVersionException.hpp"

#include <cstdint>
#include <string>

// The version of the game-server protocol, 1 or more.
class ProtocolVersion {
public:
    explicit ProtocolVersion(std::int32_t versionNumber);

    static bool isValidVersionNumber(std::int32_t versionNumber);

    std::string toString() const;

    bool operator==(const ProtocolVersion& other) const;
    bool operator!=(const ProtocolVersion& other) const;
    bool operator<(const ProtocolVersion& other) const;
    bool operator<=(const ProtocolVersion& other) const;
    bool operator>(const ProtocolVersion& other) const;
    bool operator>=(const ProtocolVersion& other) const;

private:
    static void requireValidVersionNumber(std::int32_t versionNumber);

    std::int32_t versionNumber;
};
