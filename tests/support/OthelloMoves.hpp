#pragma once

#include <utility>
#include <vector>

class GridoraState;

// The cells that the rules accept for the side to move, row by row.
std::vector<std::pair<int, int>> validMoves(const GridoraState& state);
// The first of them; throws when the side to move has none.
std::pair<int, int> firstValidMove(const GridoraState& state);
