#include "RandomMindra.hpp"

#include "OthelloException.hpp"

#include <vector>

RandomMindra::RandomMindra() : generator(std::random_device{}()) {}

std::pair<int, int> RandomMindra::chooseMove(const GridoraState& state)
{
    std::vector<std::pair<int, int>> moves;
    const OthelloBoard& board = state.board();
    for (int y = 0; y < board.height(); ++y) {
        for (int x = 0; x < board.width(); ++x) {
            if (state.isValidMove(x, y)) {
                moves.emplace_back(x, y);
            }
        }
    }
    // Asked only for the side to move, which always has a move; say so
    // plainly if that ever fails instead of playing an invented cell.
    if (moves.empty()) {
        throw OthelloException("the random AI was asked for a move in a position without a legal move");
    }
    std::uniform_int_distribution<std::size_t> pick(0, moves.size() - 1);
    return moves[pick(generator)];
}
