#pragma once

#include <cstdint>

// Thrown with the rejected value; the catcher composes the user's message.
class InvalidPortException {
public:
    explicit InvalidPortException(std::int32_t portNumber) : portNumber(portNumber) {}

    std::int32_t getPortNumber() const { return portNumber; }

private:
    std::int32_t portNumber;
};
