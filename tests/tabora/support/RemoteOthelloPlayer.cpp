/*
 * Keeps the server's own 8 by 8 position in step with a client under test: moves read from
 * GAME_MOVE lines by moveOf are replayed with applyMove, and makeOwnMove answers whenever
 * isOwnTurn is true. Both kinds of move change the one state object, so they must be applied in
 * the order they were played.
 */
#include "RemoteOthelloPlayer.hpp"

#include "GridoraState.hpp"
#include "GridoraStateFactory.hpp"

#include <sstream>
#include <stdexcept>
#include <vector>

RemoteOthelloPlayer::RemoteOthelloPlayer(bool playsBlack)
    : playsBlack(playsBlack)
    , state(GridoraStateFactory().makeNewGameState(8, 8))
{
}

RemoteOthelloPlayer::~RemoteOthelloPlayer() = default;

bool RemoteOthelloPlayer::isGameOver() const
{
    return state->isGameOver();
}

bool RemoteOthelloPlayer::isOwnTurn() const
{
    return !state->isGameOver() && (playsBlack ? state->isBlackTurn() : state->isWhiteTurn());
}

void RemoteOthelloPlayer::applyMove(int x, int y)
{
    state->makeMove(x, y);
}

// Scans row by row, x inside y, so with legal cells (5,2) and (2,3) it plays (5,2); call it only
// when isOwnTurn is true, or it may throw.
std::pair<int, int> RemoteOthelloPlayer::makeOwnMove()
{
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (state->isValidMove(x, y)) {
                state->makeMove(x, y);
                return {x, y};
            }
        }
    }
    throw std::logic_error("the remote player has no legal move");
}

std::pair<int, int> RemoteOthelloPlayer::moveOf(const std::string& gameMoveLine)
{
    std::istringstream tokens(gameMoveLine);
    std::vector<std::string> words;
    for (std::string word; tokens >> word;) {
        words.push_back(word);
    }
    if (words.size() < 4 || words.front() != "GAME_MOVE") {
        throw std::invalid_argument("not a GAME_MOVE line: " + gameMoveLine);
    }
    // For "GAME_MOVE 7 3 4" the result is {3, 4}; std::stoi throws when either token is not a
    // number.
    return {std::stoi(words[words.size() - 2]), std::stoi(words.back())};
}
