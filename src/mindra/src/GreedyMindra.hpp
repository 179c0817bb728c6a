#pragma once

#include "Mindra.hpp"

// Plays the move that turns over the most tiles; of equal moves the first in
// row order (y, then x) wins, so its play is repeatable.
class GreedyMindra final : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState& state) override;
};
