#pragma once

#include "BitboardOthelloBoard.hpp"
#include "GridoraState.hpp"

#include <cstdint>
#include <memory>

// An Othello position on 8 by 8 with the side to move. After each move the
// position itself settles who moves next: the other side if it can, else the
// same side again (a pass), else nobody and the game is over.
class OthelloGameState final : public GridoraState {
public:
    // The standard opening, black to move.
    OthelloGameState();
    // Any position; if the named side cannot move the turn passes, and if
    // neither side can the game is over.
    OthelloGameState(const BitboardOthelloBoard& board, bool blackToMove);

    const OthelloBoard& board() const override;
    int blackScore() const noexcept override;
    int whiteScore() const noexcept override;
    bool isGameOver() const noexcept override;
    // Both turn predicates are false once the game is over.
    bool isBlackTurn() const noexcept override;
    bool isWhiteTurn() const noexcept override;
    // False for a cell off the board rather than an exception.
    bool isValidMove(int x, int y) const override;
    void makeMove(int x, int y) override;
    std::unique_ptr<GridoraState> clone() const override;

private:
    std::uint64_t ownTiles() const noexcept;
    std::uint64_t opponentTiles() const noexcept;
    void settleTurn(bool blackToMove) noexcept;

    BitboardOthelloBoard board_;
    bool blackToMove_ = true;
    bool gameOver_ = false;
    // The cells where the side to move may play, kept so that move checks
    // cost a bit test.
    std::uint64_t validMoves = 0;
};
