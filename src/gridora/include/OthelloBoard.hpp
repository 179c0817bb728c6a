#pragma once

#include "OthelloCell.hpp"

// The cells of one position; x is the column, y the row.
class OthelloBoard {
public:
    virtual ~OthelloBoard() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isValidCell(int x, int y) const = 0;
    virtual OthelloCell cellAt(int x, int y) const = 0;
    virtual void setCellAt(int x, int y, OthelloCell cell) = 0;
    virtual void placeTile(int x, int y, OthelloCell tile) = 0;
    virtual void flipTile(int x, int y) = 0;
};
