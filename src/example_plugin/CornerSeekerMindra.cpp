/*
 * Scores each legal move by playing it on a clone and measuring the mover's score gain, adding
 * 1000 for a corner, and returns the highest. The state passed in is never changed.
 */
#include "CornerSeekerMindra.hpp"

#include "OthelloException.hpp"

namespace {

bool isCorner(const OthelloBoard& board, int x, int y)
{
    return (x == 0 || x == board.width() - 1) && (y == 0 || y == board.height() - 1);
}

} // namespace

std::pair<int, int> CornerSeekerMindra::chooseMove(const GridoraState& state)
{
    const bool black = state.isBlackTurn();
    const int scoreBefore = black ? state.blackScore() : state.whiteScore();
    const OthelloBoard& board = state.board();
    std::pair<int, int> best{-1, -1};
    // A corner counts as more than any number of flips.
    int bestValue = 0;
    for (int y = 0; y < board.height(); ++y) {
        for (int x = 0; x < board.width(); ++x) {
            if (!state.isValidMove(x, y)) {
                continue;
            }
            const auto trial = state.clone();
            trial->makeMove(x, y);
            const int gain = (black ? trial->blackScore() : trial->whiteScore()) - scoreBefore;
            // The gain counts the placed tile plus the flips. A corner flipping 2 scores 1003,
            // which beats a non-corner flipping 20 (gain 21).
            const int value = gain + (isCorner(board, x, y) ? 1000 : 0);
            if (value > bestValue) {
                bestValue = value;
                best = {x, y};
            }
        }
    }
    // Any legal move gains at least 2, so 0 here means that no cell was valid.
    if (bestValue == 0) {
        throw OthelloException("Corner Seeker was asked for a move in a position without a legal move");
    }
    return best;
}
