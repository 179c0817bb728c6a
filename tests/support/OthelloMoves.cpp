/*
 * Lists legal moves by asking the state about each of the 64 cells, y outer and x inner, so
 * results come row by row.
 */
#include "OthelloMoves.hpp"

#include "GridoraState.hpp"

#include <stdexcept>

std::vector<std::pair<int, int>> validMoves(const GridoraState& state)
{
    std::vector<std::pair<int, int>> moves;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (state.isValidMove(x, y)) {
                moves.emplace_back(x, y);
            }
        }
    }
    return moves;
}

std::pair<int, int> firstValidMove(const GridoraState& state)
{
    const auto moves = validMoves(state);
    if (moves.empty()) {
        // An empty list has no first element, so it throws instead of returning a cell.
        throw std::logic_error("no legal move for the side to move");
    }
    return moves.front();
}
