/*
 * Wraps a TCP port number that is checked on construction, so every Port holds 0 to 65535; a value
 * such as -1 or 65536 throws InvalidPortException carrying that number.
 */
#pragma once

#include "InvalidPortException.hpp"

#include <cstdint>

// A TCP port number, 0 to 65535.
class Port {
public:
    // The member is set before the check, but a throw ends construction, so no Port holding, say,
    // 70000 is ever produced.
    explicit Port(std::int32_t portNumber) : portNumber(portNumber) { requireValid(portNumber); }

    static bool isValidPortNumber(std::int32_t portNumber) { return portNumber >= 0 && portNumber <= 65535; }

    std::int32_t getPortNumber() const { return portNumber; }

    bool operator==(const Port& other) const { return portNumber == other.portNumber; }
    bool operator!=(const Port& other) const { return !(*this == other); }

private:
    static void requireValid(std::int32_t portNumber)
    {
        if (!isValidPortNumber(portNumber)) {
            throw InvalidPortException(portNumber);
        }
    }

    std::int32_t portNumber;
};
