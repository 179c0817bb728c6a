#pragma once

// The content of one board cell.
enum class OthelloCell : int {
    empty = 0,
    black = 1,
    white = 2,
};
