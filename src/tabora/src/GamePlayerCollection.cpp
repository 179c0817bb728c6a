/*
 * Keeps the local players and the network AIs the server announces, each in a map keyed by the
 * index emitted with its signal. Network indexes come from a counter that only grows, so removed
 * indexes are never reused and gaps appear. A missing index yields the shared unavailable player
 * instead of failing.
 */
#include "GamePlayerCollection.hpp"

#include "Mindra.hpp"
#include "NilId.hpp"
#include "valdro/factory/DynamicFactory.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Players that are not network AIs carry a placeholder user name.
const std::string PLACEHOLDER_USERNAME = "a";

GamePlayer makeLocalPlayer(const std::string& displayName, GamePlayerType type, const std::string& aiTypeName)
{
    return GamePlayer(displayName, type, aiTypeName, Username(PLACEHOLDER_USERNAME), AiId(NIL_ID_TEXT));
}

} // namespace

GamePlayerCollection::GamePlayerCollection()
    : nextNetworkPlayerIndex(0)
    , unavailablePlayer(std::make_unique<GamePlayer>(
          makeLocalPlayer("[Unavailable Player]", GamePlayerType::network, "[Unavailable Player]")))
{
}

GamePlayerCollection::~GamePlayerCollection() = default;

void GamePlayerCollection::loadLocalPlayers()
{
    int index = 0;
    // Index 0 is always the human player; AIs follow from 1 in sorted order. A second call
    // overwrites and re-emits the same indexes.
    localPlayers[index] = std::make_unique<GamePlayer>(makeLocalPlayer("[Human Player]", GamePlayerType::human, ""));
    emit onLocalPlayerAdded(index, *localPlayers[index]);
    ++index;

    // For example "Beta", "alpha", "Alpha" become "Alpha", "Beta", "alpha"; equal names keep
    // registry order.
    auto registeredTypes = valdro::factory::DynamicFactory<Mindra>::instance().allRegisteredTypes();
    // std::string compares through char_traits<char>, byte by byte as unsigned values:
    // upper case before lower case, a prefix before every longer name.
    std::stable_sort(registeredTypes.begin(), registeredTypes.end(),
                     [](const auto& left, const auto& right) { return left->name() < right->name(); });
    for (const auto& registeredType : registeredTypes) {
        localPlayers[index] = std::make_unique<GamePlayer>(
            makeLocalPlayer(registeredType->name(), GamePlayerType::ai, registeredType->name()));
        emit onLocalPlayerAdded(index, *localPlayers[index]);
        ++index;
    }
}

int GamePlayerCollection::getLocalPlayerCount() const
{
    return static_cast<int>(localPlayers.size());
}

int GamePlayerCollection::getNetworkPlayerCount() const
{
    // Counts current entries, not the highest index, so after removals an index in use can exceed
    // it.
    return static_cast<int>(networkPlayers.size());
}

const GamePlayer& GamePlayerCollection::getLocalPlayer(int localPlayerIndex) const
{
    const auto found = localPlayers.find(localPlayerIndex);
    return found == localPlayers.end() ? *unavailablePlayer : *found->second;
}

const GamePlayer& GamePlayerCollection::getNetworkPlayer(int networkPlayerIndex) const
{
    const auto found = networkPlayers.find(networkPlayerIndex);
    return found == networkPlayers.end() ? *unavailablePlayer : *found->second;
}

void GamePlayerCollection::onConnectionStatusChanged(ConnectionStatus status)
{
    if (status != ConnectionStatus::disconnected) {
        return;
    }
    // Ids are collected first because each removal erases from the map being walked.
    std::vector<AiId> aiIds;
    for (const auto& [index, player] : networkPlayers) {
        aiIds.push_back(player->getAiId());
    }
    for (const auto& aiId : aiIds) {
        onNetworkAiUnavailable(aiId);
    }
}

void GamePlayerCollection::onNetworkAiAvailable(const AiId& aiId, const Username& username, const AiName& aiName)
{
    const std::string displayName = username.toString() + " - " + aiName.toString();
    // Each announcement takes a fresh index, even for an id already listed, so a repeated
    // announcement lists the AI twice.
    const int index = nextNetworkPlayerIndex;
    networkPlayers[index] =
        std::make_unique<GamePlayer>(displayName, GamePlayerType::network, aiName.toString(), username, aiId);
    emit onNetworkPlayerAdded(index, *networkPlayers[index]);
    ++nextNetworkPlayerIndex;
}

void GamePlayerCollection::onNetworkAiUnavailable(const AiId& aiId)
{
    // Only the first entry with the id is removed; an unknown id emits nothing.
    const auto found = std::find_if(networkPlayers.begin(), networkPlayers.end(),
                                    [&aiId](const auto& entry) { return entry.second->getAiId() == aiId; });
    if (found == networkPlayers.end()) {
        return;
    }
    const int index = found->first;
    networkPlayers.erase(found);
    emit onNetworkPlayerRemoved(index);
}
