/*
 * Builds a game id that is checked on construction: any text that isUuidText rejects throws
 * InvalidGameIdException carrying it, which Duelink reports when it parses a server line.
 */
#include "GameId.hpp"

#include "UuidText.hpp"

GameId::GameId(const std::string& id) : id(id)
{
    if (!isValidId(id)) {
        throw InvalidGameIdException(id);
    }
}

bool GameId::isValidId(const std::string& id)
{
    return isUuidText(id);
}

std::string GameId::toString() const
{
    return id;
}

bool GameId::operator==(const GameId& other) const
{
    return id == other.id;
}

bool GameId::operator!=(const GameId& other) const
{
    return !(*this == other);
}
