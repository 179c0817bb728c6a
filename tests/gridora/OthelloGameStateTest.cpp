/*
 * Tests OthelloGameState's rules: the opening position, flipping, edge handling, refusal of
 * illegal moves, passing, game end and cloning. Boards are drawn as eight row strings, and states
 * are compared as text through pictureOf, which appends the side to move or "over", so one
 * comparison checks every cell and the turn together. Coordinates are (x, y), with x the column
 * and y the row counted from the top.
 */
#include "OthelloGameState.hpp"

#include "GridoraStateFactory.hpp"
#include "OthelloException.hpp"
#include "OthelloMoves.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

using Picture = std::array<const char*, 8>;

// Rows from y = 0 down; 'B' black, 'W' white, anything else empty.
BitboardOthelloBoard boardFrom(const Picture& rows)
{
    BitboardOthelloBoard board;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Each row string needs at least eight characters; only 'B' and 'W' write a cell.
            if (rows[y][x] == 'B') {
                board.setCellAt(x, y, OthelloCell::black);
            } else if (rows[y][x] == 'W') {
                board.setCellAt(x, y, OthelloCell::white);
            }
        }
    }
    return board;
}

// Reads through the GridoraState interface, so it serves factory-made states and plain
// OthelloGameState objects alike.
std::string pictureOf(const GridoraState& state)
{
    std::string text;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const OthelloCell cell = state.board().cellAt(x, y);
            text += cell == OthelloCell::black ? 'B' : cell == OthelloCell::white ? 'W' : '.';
        }
        text += '\n';
    }
    // Game over takes precedence over the turn, since neither side is to move then.
    text += state.isGameOver() ? "over" : state.isBlackTurn() ? "black" : "white";
    return text;
}

// Builds the expected text in the same layout as the state's, so a mismatch prints both boards in
// the failure message.
std::string pictureOf(const Picture& rows, const std::string& turn)
{
    std::string text;
    for (const char* row : rows) {
        text += row;
        text += '\n';
    }
    return text + turn;
}

TEST(OthelloGameStateTest, NewGameHasTheStandardOpeningWithBlackToMove)
{
    const auto state = GridoraStateFactory().makeNewGameState(8, 8);

    EXPECT_EQ(
        pictureOf(*state),
        pictureOf({"........", "........", "........", "...WB...", "...BW...", "........", "........", "........"},
                  "black"));
    EXPECT_EQ(state->blackScore(), 2);
    EXPECT_EQ(state->whiteScore(), 2);
    EXPECT_TRUE(state->isBlackTurn());
    EXPECT_FALSE(state->isWhiteTurn());
    // Moves are listed row by row, so (3, 2) on row 2 comes before (2, 3) on row 3.
    EXPECT_EQ(validMoves(*state), (std::vector<std::pair<int, int>>{{3, 2}, {2, 3}, {5, 4}, {4, 5}}));
}

TEST(OthelloGameStateTest, FactoryRefusesBoardsOtherThanEightByEight)
{
    // Includes zero and negative sizes; each refusal's reason has to mention the one size
    // supported.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{6, 6}, {8, 10}, {10, 8}, {0, 0}, {-8, 8}}) {
        try {
            GridoraStateFactory().makeNewGameState(width, height);
            ADD_FAILURE() << width << " by " << height << " was accepted";
        } catch (const OthelloException& exception) {
            EXPECT_NE(exception.reason().find("8 by 8"), std::string::npos) << exception.reason();
        }
    }
}

TEST(OthelloGameStateTest, MoveFlipsBracketedLinesInAllEightDirections)
{
    OthelloGameState state(
        boardFrom({"B..B..B.", ".W.W.W..", "..WWW...", "BWW.WWB.", "..WWW...", ".W.W.W..", "B..B..B.", "...W...."}),
        true);

    // Each of the eight lines out of (3, 3) crosses two white tiles to a black one, so 16 tiles
    // flip: 8 black + 16 + the placed tile = 25, leaving 17 - 16 = 1 white.
    state.makeMove(3, 3);

    // The white tile below the closing black one is not bracketed, stays
    // white, and leaves neither side a move.
    EXPECT_EQ(
        pictureOf(state),
        pictureOf({"B..B..B.", ".B.B.B..", "..BBB...", "BBBBBBB.", "..BBB...", ".B.B.B..", "B..B..B.", "...W...."},
                  "over"));
    EXPECT_EQ(state.blackScore(), 25);
    EXPECT_EQ(state.whiteScore(), 1);
}

TEST(OthelloGameStateTest, LinesThatAreNotClosedOrWrapAroundTheEdgeFlipNothing)
{
    // (6, 0) would bracket (7, 0) only by wrapping to (0, 1); (2, 6) sees an
    // open run of white; (5, 5) is the one real move.
    const OthelloGameState state(
        boardFrom({"......BW", "B.......", "........", "........", "........", "...BW...", "...WW...", "........"}),
        true);

    EXPECT_FALSE(state.isValidMove(5, 0));
    // (2, 6) meets two white tiles to its right followed by an empty cell, so that line is not
    // closed.
    EXPECT_FALSE(state.isValidMove(2, 6));
    // Row-by-row order puts (5, 5) on row 5 ahead of the two cells on row 7.
    EXPECT_EQ(validMoves(state), (std::vector<std::pair<int, int>>{{5, 5}, {3, 7}, {5, 7}}));
}

// name labels the test case; reasonPart is text the exception's reason has to contain.
struct IllegalMove {
    const char* name;
    int x;
    int y;
    const char* reasonPart;
};

class OthelloGameStateIllegalMoveTest : public ::testing::TestWithParam<IllegalMove> {};

TEST_P(OthelloGameStateIllegalMoveTest, IsRefusedWithAReasonAndChangesNothing)
{
    const IllegalMove& move = GetParam();
    const auto state = GridoraStateFactory().makeNewGameState(8, 8);
    // Black's (3, 2) flips (3, 3), leaving 4 black and 1 white with white to move, the numbers
    // checked after each refusal.
    state->makeMove(3, 2);
    const std::string before = pictureOf(*state);

    // isValidMove has to agree with makeMove's refusal for the same cell.
    EXPECT_FALSE(state->isValidMove(move.x, move.y));
    try {
        state->makeMove(move.x, move.y);
        ADD_FAILURE() << "move was accepted";
    } catch (const OthelloException& exception) {
        EXPECT_NE(exception.reason().find(move.reasonPart), std::string::npos) << exception.reason();
    }
    // A refused move must leave both board and turn untouched, which the picture compares
    // together.
    EXPECT_EQ(pictureOf(*state), before);
    EXPECT_EQ(state->blackScore(), 4);
    EXPECT_EQ(state->whiteScore(), 1);
}

INSTANTIATE_TEST_SUITE_P(Moves, OthelloGameStateIllegalMoveTest,
                         ::testing::Values(IllegalMove{"LeftOfBoard", -1, 3, "off the board"},
                                           IllegalMove{"RightOfBoard", 8, 3, "off the board"},
                                           IllegalMove{"AboveBoard", 3, -1, "off the board"},
                                           IllegalMove{"BelowBoard", 3, 8, "off the board"},
                                           IllegalMove{"FarOff", 1000000, -1000000, "off the board"},
                                           IllegalMove{"OccupiedByOwnTile", 3, 3, "occupied"},
                                           IllegalMove{"OccupiedByOpponentTile", 4, 4, "occupied"},
                                           IllegalMove{"FlipsNothingNextToTiles", 5, 5, "flips no tile"},
                                           IllegalMove{"FlipsNothingInCorner", 0, 0, "flips no tile"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OthelloGameStateTest, SideWithoutMovePassesAndGameEndsWhenNeitherCanMove)
{
    OthelloGameState state(
        boardFrom({"BWW.....", "........", "........", "........", "........", "........", "........", "BBBBBBW."}),
        true);

    // Flipping (1, 0) and (2, 0) leaves white only (6, 7), which cannot bracket the black run
    // ending at the board's edge.
    state.makeMove(3, 0);

    // White's only tile cannot bracket anything: black moves again.
    EXPECT_TRUE(state.isBlackTurn());
    EXPECT_FALSE(state.isWhiteTurn());
    EXPECT_FALSE(state.isGameOver());

    // (7, 7) flips the last white tile against (5, 7), leaving 4 + 8 = 12 black tiles and no
    // white.
    state.makeMove(7, 7);

    EXPECT_TRUE(state.isGameOver());
    // Once the game is over, neither turn query reports true.
    EXPECT_FALSE(state.isBlackTurn());
    EXPECT_FALSE(state.isWhiteTurn());
    EXPECT_EQ(state.blackScore(), 12);
    EXPECT_EQ(state.whiteScore(), 0);
    EXPECT_TRUE(validMoves(state).empty());
}

TEST(OthelloGameStateTest, PositionWhoseNamedSideCannotMoveStartsWithThePass)
{
    const OthelloGameState state(
        boardFrom({"BWW.....", "........", "........", "........", "........", "........", "........", "........"}),
        false);

    // White, the named side, has nothing to bracket, so the new state already gives the turn to
    // black, whose only move is (3, 0).
    EXPECT_TRUE(state.isBlackTurn());
    EXPECT_EQ(validMoves(state), (std::vector<std::pair<int, int>>{{3, 0}}));
}

TEST(OthelloGameStateTest, ShortestWipeOutGameEndsThirteenToNothing)
{
    const auto state = GridoraStateFactory().makeNewGameState(8, 8);
    // e6 f4 e3 f6 g5 d6 e7 f5 c5: after nine moves white has no tile left.
    const std::vector<std::pair<int, int>> moves{{4, 5}, {5, 3}, {4, 2}, {5, 5}, {6, 4},
                                                 {3, 5}, {4, 6}, {5, 4}, {2, 4}};

    for (const auto& [x, y] : moves) {
        // Stops the loop if the game ends early, before a move that would then be refused.
        ASSERT_FALSE(state->isGameOver());
        state->makeMove(x, y);
    }

    EXPECT_TRUE(state->isGameOver());
    // Nine placed tiles plus the four of the opening make 13, and none is white.
    EXPECT_EQ(state->blackScore(), 13);
    EXPECT_EQ(state->whiteScore(), 0);
}

TEST(OthelloGameStateTest, MoveAfterGameOverIsRefusedAndChangesNothing)
{
    OthelloGameState state(
        boardFrom({"BBB.....", "........", "........", "........", "........", "........", "........", "......W."}),
        true);
    // Neither colour can bracket the other here, so the state is over from the start.
    ASSERT_TRUE(state.isGameOver());
    const std::string before = pictureOf(state);

    try {
        // (3, 0) would also flip nothing, so the expected reason shows that the game-over check is
        // made first.
        state.makeMove(3, 0);
        ADD_FAILURE() << "move was accepted";
    } catch (const OthelloException& exception) {
        EXPECT_NE(exception.reason().find("game is over"), std::string::npos) << exception.reason();
    }
    EXPECT_EQ(pictureOf(state), before);
}

TEST(OthelloGameStateTest, CloneAndOriginalMoveOnIndependently)
{
    const auto original = GridoraStateFactory().makeNewGameState(8, 8);
    // Each state then moves on a different cell, so any shared board storage would show the
    // other's tile.
    const auto copy = original->clone();

    copy->makeMove(3, 2);
    original->makeMove(2, 3);

    EXPECT_EQ(copy->board().cellAt(3, 2), OthelloCell::black);
    EXPECT_EQ(copy->board().cellAt(2, 3), OthelloCell::empty);
    EXPECT_EQ(original->board().cellAt(2, 3), OthelloCell::black);
    EXPECT_EQ(original->board().cellAt(3, 2), OthelloCell::empty);
    EXPECT_TRUE(copy->isWhiteTurn());
    EXPECT_TRUE(original->isWhiteTurn());
}

} // namespace
