#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GridoraState;
class ScriptedServer;

// The server's side of one network game in tests: keeps its own copy of the
// position, checks every move the client sends against the rules, and
// answers with the first legal cell, row by row, whenever its colour is to move.
class RemoteOthelloPlayer {
public:
    // Waits until the condition holds; false when the time runs out. A Qt test
    // keeps its event loop running meanwhile.
    using Wait = std::function<bool(const std::function<bool()>& condition)>;
    // Returns once the client takes the server's move that follows
    // `movesPlayed` moves of the game; false when it never does.
    using ClientReady = std::function<bool(int movesPlayed)>;

    RemoteOthelloPlayer(ScriptedServer& server, std::string gameId, bool playsBlack);
    ~RemoteOthelloPlayer();

    RemoteOthelloPlayer(const RemoteOthelloPlayer&) = delete;
    RemoteOthelloPlayer& operator=(const RemoteOthelloPlayer&) = delete;

    // Plays on the latest connection until the game is over. Without `wait`
    // the server's own wait serves; without `clientReady` each move goes out
    // at once.
    testing::AssertionResult playToTheEnd(const Wait& wait = {}, const ClientReady& clientReady = {});

    // Cells the player takes first, in order, while the rules allow them.
    void setOpening(std::vector<std::pair<int, int>> cells) { opening = std::move(cells); }
    // When the client must pass, the player's moves in a row go out in one write,
    // not in a write each. Only without `clientReady`.
    void setMovesInARowInOneWrite(bool inOneWrite) { movesInARowInOneWrite = inOneWrite; }

    int clientMoveCount() const { return clientMoves; }
    int movesPlayed() const { return movesPlayedSoFar; }
    const GridoraState& position() const { return *state; }

private:
    std::pair<int, int> chooseMove();

    ScriptedServer& server;
    std::string movePrefix;
    bool playsBlack;
    std::unique_ptr<GridoraState> state;
    std::vector<std::pair<int, int>> opening;
    std::size_t nextOpeningMove = 0;
    bool movesInARowInOneWrite = false;
    int clientMoves = 0;
    int movesPlayedSoFar = 0;
};
