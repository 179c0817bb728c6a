/*
 * Checks that BitboardOthelloBoard throws OthelloException for cells outside 0..7, for placing a
 * tile on an occupied cell, for placing an empty tile, for flipping an empty cell, and for a board
 * built with one cell set in both colour masks.
 */
#include "BitboardOthelloBoard.hpp"

#include "OthelloException.hpp"

#include <gtest/gtest.h>

namespace {

TEST(BitboardOthelloBoardTest, RefusesCellsOffTheBoardAndImpossibleTileChanges)
{
    // The first mask holds black tiles: (0, 0) starts black, which the flip at the end turns
    // white.
    BitboardOthelloBoard board(BitboardOthelloBoard::bitOf(0, 0), 0);

    EXPECT_FALSE(board.isValidCell(8, 0));
    EXPECT_THROW(static_cast<void>(board.cellAt(8, 0)), OthelloException);
    EXPECT_THROW(board.setCellAt(0, -1, OthelloCell::black), OthelloException);
    EXPECT_THROW(board.placeTile(0, 0, OthelloCell::white), OthelloException);
    EXPECT_THROW(board.placeTile(1, 0, OthelloCell::empty), OthelloException);
    EXPECT_THROW(board.flipTile(1, 0), OthelloException);

    board.flipTile(0, 0);
    EXPECT_EQ(board.cellAt(0, 0), OthelloCell::white);
}

TEST(BitboardOthelloBoardTest, RefusesATileOfBothColoursOnOneCell)
{
    EXPECT_THROW(BitboardOthelloBoard(BitboardOthelloBoard::bitOf(2, 5), BitboardOthelloBoard::bitOf(2, 5)),
                 OthelloException);
}

} // namespace
