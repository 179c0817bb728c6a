#pragma once

#include "GridoraState.hpp"

#include <memory>

// Creates the opening position of a new game.
class GridoraStateFactory {
public:
    std::unique_ptr<GridoraState> makeNewGameState(int width, int height);
};
