#pragma once

#include <cstdint>

// Thrown with the rejected value; the catcher composes the user's message.
class InvalidProtocolVersionException {
public:
    explicit InvalidProtocolVersionException(std::int32_t versionNumber) : versionNumber(versionNumber) {}

    std::int32_t getVersionNumber() const { return versionNumber; }

private:
    std::int32_t versionNumber;
};
