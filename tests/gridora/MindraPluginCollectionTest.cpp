/*
 * Tests loading a shared library of AIs through the MindraPluginCollection singleton, checking the
 * result through the DynamicFactory of Mindra types. The first test needs to run before any load
 * in this process, as it asserts the plugin's AI is absent first, and later tests see what earlier
 * ones registered. Loading the same path twice returns false and adds no types. Each bad path
 * throws PluginLoadException whose message holds both the path and a non-empty reason.
 */
#include "MindraPluginCollection.hpp"

#include "BitboardOthelloBoard.hpp"
#include "Mindra.hpp"
#include "OthelloGameState.hpp"
#include "PluginLoadException.hpp"

#include "valdro/factory/DynamicFactory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

namespace {

using MindraFactory = valdro::factory::DynamicFactory<Mindra>;

// Matches on the exact name reported by each registered type.
bool isListed(const std::string& name)
{
    const auto& types = MindraFactory::instance().allRegisteredTypes();
    return std::any_of(types.begin(), types.end(), [&](const auto& type) { return type->name() == name; });
}

TEST(MindraPluginCollectionTest, LoadedPluginsAiIsListedAndMadeByNameHere)
{
    // Stops at once if the plugin's AI is already registered, so the check after loading shows
    // that this load did the registering.
    ASSERT_FALSE(isListed("Corner Seeker"));

    MindraPluginCollection::instance().loadPluginLibrary(EXAMPLE_PLUGIN_PATH);

    EXPECT_TRUE(isListed("Corner Seeker"));
    // The built-in greedy AI stays listed next to the plugin's own.
    EXPECT_TRUE(isListed("Greedy (Provided)"));
    // Black can take the corner (0, 0) or flip two tiles at (3, 2).
    BitboardOthelloBoard board;
    for (const auto& [x, y, cell] : {std::tuple{0, 0, OthelloCell::empty},
                                     {1, 1, OthelloCell::white},
                                     {2, 2, OthelloCell::black},
                                     {3, 3, OthelloCell::white},
                                     {3, 4, OthelloCell::white},
                                     {3, 5, OthelloCell::black}}) {
        board.setCellAt(x, y, cell);
    }
    // true puts black to move.
    const OthelloGameState state(board, true);
    const auto ai = MindraFactory::instance().make("Corner Seeker");
    // (0, 0) flips only the white tile at (1, 1), fewer than the two at (3, 2), so choosing it
    // shows a corner preference over flip count.
    EXPECT_EQ(ai->chooseMove(state), std::make_pair(0, 0));
}

TEST(MindraPluginCollectionTest, LoadingTheSameLibraryAgainRegistersNothingNew)
{
    // Ensures the library is loaded whatever the test order, so the count taken next already
    // includes its types.
    MindraPluginCollection::instance().loadPluginLibrary(EXAMPLE_PLUGIN_PATH);
    const auto before = MindraFactory::instance().allRegisteredTypes().size();

    const bool loadedNow = MindraPluginCollection::instance().loadPluginLibrary(EXAMPLE_PLUGIN_PATH);

    // false reports that the path had been loaded before.
    EXPECT_FALSE(loadedNow);
    EXPECT_EQ(MindraFactory::instance().allRegisteredTypes().size(), before);
}

struct BadPath {
    const char* name;
    const char* path;
};

class MindraPluginCollectionBadPathTest : public ::testing::TestWithParam<BadPath> {};

TEST_P(MindraPluginCollectionBadPathTest, ThrowsNamingThePathAndTheLoadersReason)
{
    // Held as std::string so the message text can be searched for it.
    const std::string path = GetParam().path;
    try {
        MindraPluginCollection::instance().loadPluginLibrary(path);
        ADD_FAILURE() << "loaded " << path;
    } catch (const PluginLoadException& exception) {
        const std::string text = exception.what();
        EXPECT_FALSE(exception.reason().empty());
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find(exception.reason()), std::string::npos) << text;
        EXPECT_EQ(exception.path(), path);
    }
}

// Each case's name field becomes the test name, since a path such as "/" is not a valid one.
INSTANTIATE_TEST_SUITE_P(Paths, MindraPluginCollectionBadPathTest,
                         ::testing::Values(BadPath{"Missing", "/nonexistent/libnothing.so"},
                                           BadPath{"NotALibrary", THIS_SOURCE_PATH}, BadPath{"Folder", "/"},
                                           BadPath{"Empty", ""},
                                           // A bare name means a file in the current folder, so the system's
                                           // own C library is not picked up from the library search path.
                                           BadPath{"SystemLibraryByBareName", "libc.so.6"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
