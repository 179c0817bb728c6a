/*
 * Tests the two built-in AIs through the DynamicFactory of Mindra types: both are registered, in a
 * fixed order, before either is asked for by name; each plays a whole game against itself using
 * only legal moves; and the greedy one picks the move flipping the most tiles, taking the first of
 * equal moves.
 */
#include "GridoraStateFactory.hpp"
#include "Mindra.hpp"
#include "OthelloGameState.hpp"

#include "valdro/factory/DynamicFactory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using MindraFactory = valdro::factory::DynamicFactory<Mindra>;

std::vector<std::string> registeredNames()
{
    std::vector<std::string> names;
    for (const auto& type : MindraFactory::instance().allRegisteredTypes()) {
        names.push_back(type->name());
    }
    return names;
}

int countCells(const GridoraState& state, OthelloCell colour)
{
    int count = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            count += state.board().cellAt(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

TEST(ProvidedMindraTest, ProvidedAisAreRegisteredWithoutBeingCalledByName)
{
    // Comparing the whole vector also fixes the registration order and shows that no other type is
    // registered in this test program.
    EXPECT_EQ(registeredNames(), (std::vector<std::string>{"Random (Provided)", "Greedy (Provided)"}));
}

class ProvidedMindraGameTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ProvidedMindraGameTest, PlaysAWholeGameAgainstItselfWithLegalMoves)
{
    const auto state = GridoraStateFactory().makeNewGameState(8, 8);
    int moves = 0;

    // The opening leaves 60 free cells, so the move bound only stops a loop that never ends.
    while (!state->isGameOver() && moves <= 60) {
        // A new AI for every move, as the game runner makes them.
        const auto ai = MindraFactory::instance().make(GetParam());
        const auto [x, y] = ai->chooseMove(*state);
        ASSERT_TRUE(state->isValidMove(x, y)) << "(" << x << ", " << y << ") after " << moves << " moves";
        state->makeMove(x, y);
        ++moves;
    }

    EXPECT_TRUE(state->isGameOver());
    EXPECT_FALSE(state->isBlackTurn());
    EXPECT_FALSE(state->isWhiteTurn());
    // Scores must match a direct count of the tiles on the board.
    EXPECT_EQ(state->blackScore(), countCells(*state, OthelloCell::black));
    EXPECT_EQ(state->whiteScore(), countCells(*state, OthelloCell::white));
    // Every move puts one tile down on top of the four of the opening.
    EXPECT_EQ(state->blackScore() + state->whiteScore(), 4 + moves);
}

INSTANTIATE_TEST_SUITE_P(Ais, ProvidedMindraGameTest, ::testing::Values("Random (Provided)", "Greedy (Provided)"));

TEST(ProvidedMindraTest, GreedyTakesTheMostFlipsAndTheFirstOfEqualMoves)
{
    BitboardOthelloBoard board;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 0}, {2, 2}, {3, 2}, {4, 2}}) {
        board.setCellAt(x, y, OthelloCell::black);
    }
    board.setCellAt(2, 0, OthelloCell::white);
    board.setCellAt(5, 2, OthelloCell::white);
    // false puts white to move, with two moves that differ in how many black tiles they flip.
    const OthelloGameState unequal(board, false);
    const auto opening = GridoraStateFactory().makeNewGameState(8, 8);

    const auto greedy = MindraFactory::instance().make("Greedy (Provided)");

    ASSERT_TRUE(unequal.isValidMove(0, 0));
    // (1, 2) flips the three black tiles up to white (5, 2), more than the single tile (0, 0)
    // flips, even though (0, 0) comes first row by row.
    EXPECT_EQ(greedy->chooseMove(unequal), std::make_pair(1, 2));
    // All four opening moves flip one tile, and (3, 2) is the first of them when cells are scanned
    // row by row.
    EXPECT_EQ(greedy->chooseMove(*opening), std::make_pair(3, 2));
}

} // namespace
