#pragma once

#include "GridoraState.hpp"

#include <utility>

// An AI player: chooses the move of the side to move as (x, y).
class Mindra {
public:
    virtual ~Mindra() = default;

    virtual std::pair<int, int> chooseMove(const GridoraState& state) = 0;
};
