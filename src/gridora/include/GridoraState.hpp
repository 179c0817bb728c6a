#pragma once

#include "OthelloBoard.hpp"

#include <memory>

// One game position: the board, the scores and the side to move.
class GridoraState {
public:
    virtual ~GridoraState() = default;

    virtual const OthelloBoard& board() const = 0;
    virtual int blackScore() const noexcept = 0;
    virtual int whiteScore() const noexcept = 0;
    virtual bool isGameOver() const noexcept = 0;
    virtual bool isBlackTurn() const noexcept = 0;
    virtual bool isWhiteTurn() const noexcept = 0;
    virtual bool isValidMove(int x, int y) const = 0;
    // Moves for the side to move; throws OthelloException and leaves the
    // position unchanged when the move is not allowed.
    virtual void makeMove(int x, int y) = 0;
    virtual std::unique_ptr<GridoraState> clone() const = 0;
};
