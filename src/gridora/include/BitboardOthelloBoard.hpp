#pragma once

#include "OthelloBoard.hpp"

#include <cstdint>

// An 8 by 8 board kept as one bit mask per colour; bit y * 8 + x is (x, y).
class BitboardOthelloBoard final : public OthelloBoard {
public:
    static constexpr int size = 8;

    // An empty board.
    BitboardOthelloBoard() = default;
    BitboardOthelloBoard(std::uint64_t black, std::uint64_t white);

    int width() const override;
    int height() const override;
    bool isValidCell(int x, int y) const override;
    // The cell operations throw OthelloException for a cell off the board.
    OthelloCell cellAt(int x, int y) const override;
    void setCellAt(int x, int y, OthelloCell cell) override;
    // Puts a black or white tile on an empty cell.
    void placeTile(int x, int y, OthelloCell tile) override;
    // Turns a tile over to the other colour.
    void flipTile(int x, int y) override;

    std::uint64_t black() const noexcept { return black_; }
    std::uint64_t white() const noexcept { return white_; }

    static std::uint64_t bitOf(int x, int y) noexcept { return std::uint64_t{1} << (y * size + x); }
    static bool isOnBoard(int x, int y) noexcept { return x >= 0 && x < size && y >= 0 && y < size; }

private:
    std::uint64_t checkedBit(int x, int y) const;

    std::uint64_t black_ = 0;
    std::uint64_t white_ = 0;
};
