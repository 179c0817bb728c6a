#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

    int clientMoveCount() const { return clientMoves; }
    const GridoraState& position() const { return *state; }

private:
    ScriptedServer& server;
    std::string movePrefix;
    bool playsBlack;
    std::unique_ptr<GridoraState> state;
    int clientMoves = 0;
    int movesPlayed = 0;
};
