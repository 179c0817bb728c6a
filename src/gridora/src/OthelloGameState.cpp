/*
 * Plays Othello on bit masks. A move is checked, and its flips are found, by walking the eight
 * directions from the placed bit; legal moves for a whole side are found by shifting entire masks
 * at once. After every board change, settleTurn recomputes both sides' legal moves, decides the
 * side to move or game over, and caches the mover's moves in validMoves for isValidMove to test.
 * Scores are the tile counts of each mask.
 */
#include "OthelloGameState.hpp"

#include "OthelloException.hpp"

#include <array>
#include <bit>
#include <sstream>

namespace {

constexpr std::uint64_t NOT_FIRST_COLUMN = 0xfefefefefefefefeULL;
constexpr std::uint64_t NOT_LAST_COLUMN = 0x7f7f7f7f7f7f7f7fULL;

// A step on the board: a bit shift and the mask that drops tiles which
// would wrap around to the other edge.
struct Direction {
    int shift;
    std::uint64_t mask;
};

// Shifting (7, 2), bit 23, by 1 lands on bit 24, which is (0, 3), and the mask on each step toward
// higher x removes that wrapped tile. Pure row steps need no mask, because bits shifted past 63 or
// below 0 drop out.
constexpr std::array<Direction, 8> DIRECTIONS{{
    {1, NOT_FIRST_COLUMN}, // x + 1
    {-1, NOT_LAST_COLUMN}, // x - 1
    {8, ~std::uint64_t{0}}, // y + 1
    {-8, ~std::uint64_t{0}}, // y - 1
    {9, NOT_FIRST_COLUMN}, // x + 1, y + 1
    {7, NOT_LAST_COLUMN}, // x - 1, y + 1
    {-7, NOT_FIRST_COLUMN}, // x + 1, y - 1
    {-9, NOT_LAST_COLUMN}, // x - 1, y - 1
}};

constexpr std::uint64_t step(std::uint64_t tiles, const Direction& direction) noexcept
{
    const std::uint64_t moved = direction.shift > 0 ? tiles << direction.shift : tiles >> -direction.shift;
    return moved & direction.mask;
}

// The opponent tiles that a tile placed on `move` would turn over.
std::uint64_t flipsFor(std::uint64_t own, std::uint64_t opponent, std::uint64_t move) noexcept
{
    std::uint64_t flips = 0;
    for (const Direction& direction : DIRECTIONS) {
        std::uint64_t line = 0;
        std::uint64_t cursor = step(move, direction);
        // The run ends when the cursor leaves the board or meets an empty or own cell, and only a
        // run ended by an own tile flips. From (2, 0) toward lower x, an opponent tile at (1, 0)
        // followed by an own tile at (0, 0) gives flips {(1, 0)}.
        while ((cursor & opponent) != 0) {
            line |= cursor;
            cursor = step(cursor, direction);
        }
        if ((cursor & own) != 0) {
            flips |= line;
        }
    }
    return flips;
}

// Every empty cell that would flip at least one opponent tile.
std::uint64_t legalMoves(std::uint64_t own, std::uint64_t opponent) noexcept
{
    const std::uint64_t empty = ~(own | opponent);
    std::uint64_t moves = 0;
    for (const Direction& direction : DIRECTIONS) {
        std::uint64_t run = step(own, direction) & opponent;
        // A capturable run holds at most 6 opponent tiles, since the own tile, the run and the
        // empty cell must fit in 8 cells. The first step plus 5 more therefore covers it.
        for (int i = 0; i < 5; ++i) {
            run |= step(run, direction) & opponent;
        }
        moves |= step(run, direction) & empty;
    }
    return moves;
}

std::string cellText(int x, int y)
{
    std::ostringstream text;
    text << "(" << x << ", " << y << ")";
    return text.str();
}

} // namespace

OthelloGameState::OthelloGameState()
    : board_(BitboardOthelloBoard::bitOf(4, 3) | BitboardOthelloBoard::bitOf(3, 4),
             BitboardOthelloBoard::bitOf(3, 3) | BitboardOthelloBoard::bitOf(4, 4))
{
    // Black starts on (4, 3) and (3, 4), white on (3, 3) and (4, 4). validMoves stays 0 until
    // settleTurn fills it here.
    settleTurn(true);
}

OthelloGameState::OthelloGameState(const BitboardOthelloBoard& board, bool blackToMove) : board_(board)
{
    settleTurn(blackToMove);
}

const OthelloBoard& OthelloGameState::board() const
{
    return board_;
}

int OthelloGameState::blackScore() const noexcept
{
    return std::popcount(board_.black());
}

int OthelloGameState::whiteScore() const noexcept
{
    return std::popcount(board_.white());
}

bool OthelloGameState::isGameOver() const noexcept
{
    return gameOver_;
}

bool OthelloGameState::isBlackTurn() const noexcept
{
    return !gameOver_ && blackToMove_;
}

bool OthelloGameState::isWhiteTurn() const noexcept
{
    return !gameOver_ && !blackToMove_;
}

bool OthelloGameState::isValidMove(int x, int y) const
{
    // Off-board cells are rejected before bitOf is called, since its shift would otherwise be
    // negative or 64 or more.
    if (gameOver_ || !BitboardOthelloBoard::isOnBoard(x, y)) {
        return false;
    }
    return (validMoves & BitboardOthelloBoard::bitOf(x, y)) != 0;
}

void OthelloGameState::makeMove(int x, int y)
{
    // Every check comes before the first change, so a refused move leaves
    // the position as it was.
    if (gameOver_) {
        throw OthelloException("the game is over, no more moves can be made (tried " + cellText(x, y) + ")");
    }
    if (!BitboardOthelloBoard::isOnBoard(x, y)) {
        throw OthelloException("cell " + cellText(x, y) + " is off the board");
    }
    const std::uint64_t move = BitboardOthelloBoard::bitOf(x, y);
    std::uint64_t own = ownTiles();
    std::uint64_t opponent = opponentTiles();
    if (((own | opponent) & move) != 0) {
        throw OthelloException("cell " + cellText(x, y) + " is already occupied");
    }
    const std::uint64_t flips = flipsFor(own, opponent, move);
    if (flips == 0) {
        throw OthelloException("a move on " + cellText(x, y) + " flips no tile");
    }
    // The flips lie inside the opponent mask and the move cell was empty, so the rebuilt board
    // never trips the constructor's overlap check.
    own |= move | flips;
    opponent &= ~flips;
    board_ = blackToMove_ ? BitboardOthelloBoard(own, opponent) : BitboardOthelloBoard(opponent, own);
    // The turn is offered to the other side; settleTurn hands it back on a pass.
    settleTurn(!blackToMove_);
}

std::unique_ptr<GridoraState> OthelloGameState::clone() const
{
    return std::make_unique<OthelloGameState>(*this);
}

std::uint64_t OthelloGameState::ownTiles() const noexcept
{
    return blackToMove_ ? board_.black() : board_.white();
}

std::uint64_t OthelloGameState::opponentTiles() const noexcept
{
    return blackToMove_ ? board_.white() : board_.black();
}

void OthelloGameState::settleTurn(bool blackToMove) noexcept
{
    const std::uint64_t black = board_.black();
    const std::uint64_t white = board_.white();
    const std::uint64_t blackMoves = legalMoves(black, white);
    const std::uint64_t whiteMoves = legalMoves(white, black);
    gameOver_ = blackMoves == 0 && whiteMoves == 0;
    // Example: black is asked to move but has no moves while white has some, so blackToMove_
    // becomes false and white moves instead. If neither side has moves, gameOver_ is set and
    // validMoves ends up 0.
    if (blackToMove) {
        blackToMove_ = blackMoves != 0 || whiteMoves == 0;
    } else {
        blackToMove_ = whiteMoves == 0 && blackMoves != 0;
    }
    validMoves = blackToMove_ ? blackMoves : whiteMoves;
}
