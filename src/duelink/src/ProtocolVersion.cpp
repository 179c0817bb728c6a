/*
 * Wraps a protocol version number that must be at least 1, which the constructor checks once.
 * Versions are ordered by plain integer comparison of that number. Each comparison operator reads
 * only the stored number, so two objects built from the same number compare equal under every
 * operator shown.
 */
#include "ProtocolVersion.hpp"

ProtocolVersion::ProtocolVersion(std::int32_t versionNumber) : versionNumber(versionNumber)
{
    // Throws InvalidProtocolVersionException for 0 or any negative number, so no object with such
    // a number is ever completed.
    requireValidVersionNumber(versionNumber);
}

bool ProtocolVersion::isValidVersionNumber(std::int32_t versionNumber)
{
    return versionNumber >= 1;
}

std::string ProtocolVersion::toString() const
{
    return std::to_string(versionNumber);
}

bool ProtocolVersion::operator==(const ProtocolVersion& other) const
{
    return versionNumber == other.versionNumber;
}
bool ProtocolVersion::operator!=(const ProtocolVersion& other) const
{
    return versionNumber != other.versionNumber;
}
bool ProtocolVersion::operator<(const ProtocolVersion& other) const
{
    return versionNumber < other.versionNumber;
}
bool ProtocolVersion::operator<=(const ProtocolVersion& other) const
{
    return versionNumber <= other.versionNumber;
}
bool ProtocolVersion::operator>(const ProtocolVersion& other) const
{
    return versionNumber > other.versionNumber;
}
bool ProtocolVersion::operator>=(const ProtocolVersion& other) const
{
    return versionNumber >= other.versionNumber;
}

void ProtocolVersion::requireValidVersionNumber(std::int32_t versionNumber)
{
    if (!isValidVersionNumber(versionNumber)) {
        throw InvalidProtocolVersionException(versionNumber);
    }
}
