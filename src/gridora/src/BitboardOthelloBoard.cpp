/*
 * Implements the board with two 64-bit masks, one per colour. Every cell access goes through
 * checkedBit, so an off-board cell throws OthelloException instead of shifting out of range.
 * setCellAt is the only writer; placeTile and flipTile read the cell with cellAt first and then
 * call setCellAt, so their checks run before any change.
 */
#include "BitboardOthelloBoard.hpp"

#include "OthelloException.hpp"

#include <sstream>

BitboardOthelloBoard::BitboardOthelloBoard(std::uint64_t black, std::uint64_t white) : black_(black), white_(white)
{
    // A bit set in both masks would be a cell holding two colours; refusing it keeps the
    // black-first test in cellAt unambiguous.
    if ((black & white) != 0) {
        throw OthelloException("a cell cannot hold a black and a white tile at once");
    }
}

int BitboardOthelloBoard::width() const
{
    return size;
}

int BitboardOthelloBoard::height() const
{
    return size;
}

bool BitboardOthelloBoard::isValidCell(int x, int y) const
{
    return isOnBoard(x, y);
}

OthelloCell BitboardOthelloBoard::cellAt(int x, int y) const
{
    const std::uint64_t bit = checkedBit(x, y);
    if ((black_ & bit) != 0) {
        return OthelloCell::black;
    }
    if ((white_ & bit) != 0) {
        return OthelloCell::white;
    }
    return OthelloCell::empty;
}

void BitboardOthelloBoard::setCellAt(int x, int y, OthelloCell cell)
{
    const std::uint64_t bit = checkedBit(x, y);
    // Each case sets the bit in at most one mask and clears it in the other, which keeps the two
    // masks disjoint.
    switch (cell) {
    case OthelloCell::empty:
        black_ &= ~bit;
        white_ &= ~bit;
        return;
    case OthelloCell::black:
        black_ |= bit;
        white_ &= ~bit;
        return;
    case OthelloCell::white:
        white_ |= bit;
        black_ &= ~bit;
        return;
    }
    // Reached only when cell holds a value outside the three enumerators, which a cast can
    // produce.
    throw OthelloException("unknown cell value");
}

void BitboardOthelloBoard::placeTile(int x, int y, OthelloCell tile)
{
    if (tile == OthelloCell::empty) {
        throw OthelloException("only a black or a white tile can be placed");
    }
    if (cellAt(x, y) != OthelloCell::empty) {
        std::ostringstream reason;
        reason << "cell (" << x << ", " << y << ") is already occupied";
        throw OthelloException(reason.str());
    }
    setCellAt(x, y, tile);
}

void BitboardOthelloBoard::flipTile(int x, int y)
{
    switch (cellAt(x, y)) {
    case OthelloCell::black:
        setCellAt(x, y, OthelloCell::white);
        return;
    case OthelloCell::white:
        setCellAt(x, y, OthelloCell::black);
        return;
    case OthelloCell::empty:
        break;
    }
    std::ostringstream reason;
    reason << "cell (" << x << ", " << y << ") holds no tile to flip";
    throw OthelloException(reason.str());
}

std::uint64_t BitboardOthelloBoard::checkedBit(int x, int y) const
{
    if (!isOnBoard(x, y)) {
        std::ostringstream reason;
        reason << "cell (" << x << ", " << y << ") is off the board";
        throw OthelloException(reason.str());
    }
    return bitOf(x, y);
}
