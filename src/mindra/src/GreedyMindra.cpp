/*
 * Tries each legal move on a clone of the state, measures the mover's score gain and keeps the
 * strictly largest, so the first move in row order wins ties.
 */
#include "GreedyMindra.hpp"

#include "OthelloException.hpp"

namespace {

int ownScore(const GridoraState& state, bool black)
{
    return black ? state.blackScore() : state.whiteScore();
}

} // namespace

std::pair<int, int> GreedyMindra::chooseMove(const GridoraState& state)
{
    const bool black = state.isBlackTurn();
    const int scoreBefore = ownScore(state, black);
    const OthelloBoard& board = state.board();
    std::pair<int, int> best{-1, -1};
    int bestGain = 0;
    for (int y = 0; y < board.height(); ++y) {
        for (int x = 0; x < board.width(); ++x) {
            if (!state.isValidMove(x, y)) {
                continue;
            }
            const auto trial = state.clone();
            trial->makeMove(x, y);
            const int gain = ownScore(*trial, black) - scoreBefore;
            if (gain > bestGain) {
                bestGain = gain;
                best = {x, y};
            }
        }
    }
    // Every legal move gains at least 2 (the placed tile and one flip), so a gain of 0 means no
    // cell was valid.
    if (bestGain == 0) {
        throw OthelloException("the greedy AI was asked for a move in a position without a legal move");
    }
    return best;
}
