#pragma once

#include "Mindra.hpp"

// Takes a corner whenever it can, otherwise the move that turns over the most
// tiles; of equal moves the first in row order (y, then x) wins.
class CornerSeekerMindra final : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState& state) override;
};
