/*
 * Builds an AI id that is checked on construction: any text that isUuidText rejects throws
 * InvalidAiIdException carrying it, so equality can compare the stored text directly.
 */
#include "AiId.hpp"

#include "UuidText.hpp"

AiId::AiId(const std::string& id) : id(id)
{
    if (!isValidId(id)) {
        throw InvalidAiIdException(id);
    }
}

bool AiId::isValidId(const std::string& id)
{
    return isUuidText(id);
}

std::string AiId::toString() const
{
    return id;
}

bool AiId::operator==(const AiId& other) const
{
    return id == other.id;
}

bool AiId::operator!=(const AiId& other) const
{
    return !(*this == other);
}
