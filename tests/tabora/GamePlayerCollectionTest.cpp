/*
 * Checks how GamePlayerCollection orders local players from the Mindra factory, what it returns
 * for indexes it does not hold, and how it numbers, removes and clears network AIs. A SignalLog
 * hooks the collection's three signals and records each emission together with what a handler
 * reads back at that moment, so a test sees both the signal order and the state inside a handler.
 * Test AIs enter the process-wide factory during static initialisation, before any test loads
 * local players.
 */
#include "GamePlayerCollection.hpp"

#include "Mindra.hpp"
#include "valdro/factory/DynamicFactory.hpp"

#include <QObject>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const std::string NIL_ID = "00000000-0000-0000-0000-000000000000";
// Two network AI ids; tests announce the same id more than once to check that each announcement
// gets its own index.
const AiId firstAiId("11111111-1111-1111-1111-111111111111");
const AiId secondAiId("22222222-2222-2222-2222-222222222222");

class IdleMindra : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState&) override { return {0, 0}; }
};
// Three separate types so each name gets its own registration; the names differ only in case and
// suffix, to probe a byte-wise sort.
class LowerB final : public IdleMindra {};
class UpperB2 final : public IdleMindra {};
class UpperB final : public IdleMindra {};

// Registered before any test lists the registry, in an order that is not the sorted one.
const bool registered = [] {
    auto& factory = valdro::factory::DynamicFactory<Mindra>::instance();
    factory.registerType<LowerB>("b");
    factory.registerType<UpperB2>("B2");
    factory.registerType<UpperB>("B");
    return true;
}();

// Records the collection's signals together with what a receiver sees at that moment.
struct SignalLog {
    // Each connection uses context as its receiver context, so destroying the log cuts every
    // lambda that captures this and collection; tests declare the log after the collection, so the
    // log goes first.
    explicit SignalLog(GamePlayerCollection& collection)
    {
        QObject::connect(&collection, &GamePlayerCollection::onLocalPlayerAdded, &context,
                         [this, &collection](int index, const GamePlayer& player) {
                             // Reading the index back inside the handler shows the player is
                             // already stored when the signal fires.
                             entries.push_back("local " + std::to_string(index) + " " + player.getDisplayName()
                                               + " seen " + collection.getLocalPlayer(index).getDisplayName());
                         });
        QObject::connect(&collection, &GamePlayerCollection::onNetworkPlayerAdded, &context,
                         [this, &collection](int index, const GamePlayer& player) {
                             entries.push_back("added " + std::to_string(index) + " " + player.getDisplayName()
                                               + " count " + std::to_string(collection.getNetworkPlayerCount()));
                         });
        QObject::connect(&collection, &GamePlayerCollection::onNetworkPlayerRemoved, &context,
                         [this, &collection](int index) {
                             // Reading a removed index yields the fallback player, and the count
                             // is already lower, so removal finishes before the signal is sent.
                             entries.push_back("removed " + std::to_string(index) + " seen "
                                               + collection.getNetworkPlayer(index).getDisplayName() + " count "
                                               + std::to_string(collection.getNetworkPlayerCount()));
                         });
    }

    QObject context;
    std::vector<std::string> entries;
};

void announce(GamePlayerCollection& collection, const AiId& aiId, const std::string& user, const std::string& ai)
{
    collection.onNetworkAiAvailable(aiId, Username(user), AiName(ai));
}

// Expected order traced: the human comes first, then AI names by byte value, where 'B' (0x42)
// precedes 'B2', 'G' and 'R', and lowercase 'b' (0x62) lands last.
TEST(GamePlayerCollectionTest, HumanFirstThenLocalAisSortedByteByByte)
{
    // Using the flag ties this test to the registration lambda's result.
    ASSERT_TRUE(registered);
    GamePlayerCollection collection;
    SignalLog log(collection);

    collection.loadLocalPlayers();

    // The provided AIs are linked in as well; every name sorts as plain bytes.
    const std::vector<std::string> expected{"local 0 [Human Player] seen [Human Player]",
                                            "local 1 B seen B",
                                            "local 2 B2 seen B2",
                                            "local 3 Greedy (Provided) seen Greedy (Provided)",
                                            "local 4 Random (Provided) seen Random (Provided)",
                                            "local 5 b seen b"};
    EXPECT_EQ(log.entries, expected);
    EXPECT_EQ(collection.getLocalPlayerCount(), 6);

    const GamePlayer& human = collection.getLocalPlayer(0);
    EXPECT_EQ(human.getType(), GamePlayerType::human);
    EXPECT_EQ(human.getAiTypeName(), "");
    // Local players, human or AI, share this username and the id in NIL_ID; only network players
    // carry an announced id.
    EXPECT_EQ(human.getUsername(), Username("a"));
    EXPECT_EQ(human.getAiId(), AiId(NIL_ID));
    const GamePlayer& localAi = collection.getLocalPlayer(2);
    EXPECT_EQ(localAi.getType(), GamePlayerType::ai);
    EXPECT_EQ(localAi.getAiTypeName(), "B2");
    EXPECT_EQ(localAi.getUsername(), Username("a"));
    EXPECT_EQ(localAi.getAiId(), AiId(NIL_ID));
}

// With one network AI announced, network index 1 is already past the end, as are the negative and
// too-large local indexes; all four return the same kind of fallback player.
TEST(GamePlayerCollectionTest, IndexesThatAreNotThereGiveTheFallbackPlayer)
{
    GamePlayerCollection collection;
    collection.loadLocalPlayers();
    announce(collection, firstAiId, "ann", "Deep");

    for (const GamePlayer* player : {&collection.getLocalPlayer(-1), &collection.getLocalPlayer(99),
                                     &collection.getNetworkPlayer(-1), &collection.getNetworkPlayer(1)}) {
        EXPECT_EQ(player->getDisplayName(), "[Unavailable Player]");
        EXPECT_EQ(player->getType(), GamePlayerType::network);
        EXPECT_EQ(player->getAiTypeName(), "[Unavailable Player]");
        EXPECT_EQ(player->getAiId(), AiId(NIL_ID));
    }
}

// Indexes name players rather than positions: after index 0 is removed the count drops to 0, yet
// re-announcing the same AI gets index 1, not 0.
TEST(GamePlayerCollectionTest, NetworkIndexesAreNeverGivenTwice)
{
    GamePlayerCollection collection;
    SignalLog log(collection);

    announce(collection, firstAiId, "ann_1", "Deep Blue");
    collection.onNetworkAiUnavailable(firstAiId);
    announce(collection, firstAiId, "ann_1", "Deep Blue");

    EXPECT_EQ(
        log.entries,
        (std::vector<std::string>{"added 0 @ann_1 - Deep Blue count 1", "removed 0 seen [Unavailable Player] count 0",
                                  "added 1 @ann_1 - Deep Blue count 1"}));
    const GamePlayer& player = collection.getNetworkPlayer(1);
    EXPECT_EQ(player.getType(), GamePlayerType::network);
    EXPECT_EQ(player.getAiTypeName(), "Deep Blue");
    EXPECT_EQ(player.getUsername(), Username("ann_1"));
    EXPECT_EQ(player.getAiId(), firstAiId);
}

// The same id announced twice holds indexes 0 and 2; one unavailable announcement removes only
// index 0, and an unknown id sends no signal.
TEST(GamePlayerCollectionTest, OneUnavailableAnnouncementRemovesOnlyTheLowerIndex)
{
    GamePlayerCollection collection;
    announce(collection, firstAiId, "ann", "Twin");
    announce(collection, secondAiId, "bob", "Other");
    announce(collection, firstAiId, "ann", "Twin");
    SignalLog log(collection);

    collection.onNetworkAiUnavailable(firstAiId);
    collection.onNetworkAiUnavailable(AiId("33333333-3333-3333-3333-333333333333"));

    EXPECT_EQ(log.entries, (std::vector<std::string>{"removed 0 seen [Unavailable Player] count 2"}));
    EXPECT_EQ(collection.getNetworkPlayer(2).getAiId(), firstAiId);
}

TEST(GamePlayerCollectionTest, DisconnectionRemovesEveryNetworkPlayerInAscendingOrder)
{
    GamePlayerCollection collection;
    for (int index = 0; index < 7; ++index) {
        announce(collection, index % 2 == 0 ? firstAiId : secondAiId, "u" + std::to_string(index), "Ai");
    }
    // Removing by id takes the lowest index holding it: the first id at 0, the second at 1, the
    // first again at 2, then at 4, leaving 3, 5 and 6.
    for (int index : {0, 1, 2, 4}) {
        collection.onNetworkAiUnavailable(collection.getNetworkPlayer(index).getAiId());
    }
    ASSERT_EQ(collection.getNetworkPlayerCount(), 3); // indexes 3, 5 and 6 are left
    SignalLog log(collection);

    // Only disconnected clears network players; connecting and connected emit nothing, and the
    // next announcement continues at index 7.
    collection.onConnectionStatusChanged(ConnectionStatus::connecting);
    collection.onConnectionStatusChanged(ConnectionStatus::connected);
    collection.onConnectionStatusChanged(ConnectionStatus::disconnected);
    announce(collection, firstAiId, "again", "Ai");

    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"removed 3 seen [Unavailable Player] count 2",
                                        "removed 5 seen [Unavailable Player] count 1",
                                        "removed 6 seen [Unavailable Player] count 0", "added 7 @again - Ai count 1"}));
}

} // namespace
