#pragma once

#include <memory>
#include <string>
#include <utility>

class GridoraState;

// The server's side of a network game in tests: replays the client's moves on
// its own copy of the position (a move the rules reject throws) and picks the
// first legal move, row by row, when its own side is to move.
class RemoteOthelloPlayer {
public:
    explicit RemoteOthelloPlayer(bool playsBlack);
    ~RemoteOthelloPlayer();

    bool isGameOver() const;
    bool isOwnTurn() const;
    void applyMove(int x, int y);
    // Chooses and applies the player's own move.
    std::pair<int, int> makeOwnMove();

    // The cell of a "GAME_MOVE" line: its last two tokens.
    static std::pair<int, int> moveOf(const std::string& gameMoveLine);

private:
    bool playsBlack;
    std::unique_ptr<GridoraState> state;
};
