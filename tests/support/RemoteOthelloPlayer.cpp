/*
 * Plays one side of an Othello game as the server in a test, keeping its own game state to check
 * both sides' moves. On its own turns it takes the next still-legal cell from opening, else the
 * first legal move, and sends a GAME_MOVE line for the game id. On the client's turns it waits
 * until the server has received one more line with that prefix and replays that cell.
 * movesPlayedSoFar counts both sides, while clientMoves counts only the client's and picks which
 * received line to read.
 */
#include "RemoteOthelloPlayer.hpp"

#include "GridoraState.hpp"
#include "GridoraStateFactory.hpp"
#include "OthelloMoves.hpp"
#include "ScriptedServer.hpp"

#include <sstream>
#include <utility>
#include <vector>

namespace {

// The cell of a "GAME_MOVE" line: its last two tokens.
std::pair<int, int> cellOf(const std::string& gameMoveLine)
{
    std::istringstream tokens(gameMoveLine);
    std::vector<std::string> words;
    for (std::string word; tokens >> word;) {
        words.push_back(word);
    }
    // Expects at least two tokens, the last two being decimal x and y.
    return {std::stoi(words[words.size() - 2]), std::stoi(words.back())};
}

} // namespace

RemoteOthelloPlayer::RemoteOthelloPlayer(ScriptedServer& server, std::string gameId, bool playsBlack)
    : server(server)
    , movePrefix("GAME_MOVE \"" + gameId + "\" ")
    , playsBlack(playsBlack)
    , state(GridoraStateFactory().makeNewGameState(8, 8))
{
}

RemoteOthelloPlayer::~RemoteOthelloPlayer() = default;

std::pair<int, int> RemoteOthelloPlayer::chooseMove()
{
    // Skipped opening cells are used up, so later calls never reconsider them.
    while (nextOpeningMove < opening.size()) {
        const auto cell = opening[nextOpeningMove++];
        if (state->isValidMove(cell.first, cell.second)) {
            return cell;
        }
    }
    return firstValidMove(*state);
}

testing::AssertionResult RemoteOthelloPlayer::playToTheEnd(const Wait& wait, const ClientReady& clientReady)
{
    while (!state->isGameOver()) {
        // It is our turn when our colour is the side to move; a pass by the client shows up as two
        // turns in a row for us.
        if (playsBlack == state->isBlackTurn()) {
            // When given, clientReady receives the move count and must confirm that the client is
            // waiting before a move is sent.
            if (clientReady && !clientReady(movesPlayedSoFar)) {
                return testing::AssertionFailure()
                    << "the client never waited for the server's move after " << movesPlayedSoFar << " moves";
            }
            std::string write;
            do {
                const auto [x, y] = chooseMove();
                state->makeMove(x, y);
                ++movesPlayedSoFar;
                const std::string line = movePrefix + std::to_string(x) + " " + std::to_string(y);
                // Without a readiness check, consecutive moves for our side, caused by the client
                // passing, are batched into one write, each line ended by CRLF.
                if (movesInARowInOneWrite && !clientReady) {
                    write += line + "\r\n";
                } else if (!server.sendLine(line)) {
                    return testing::AssertionFailure() << "the server's move " << x << " " << y << " found no client";
                }
            } while (movesInARowInOneWrite && !clientReady && !state->isGameOver()
                     && playsBlack == state->isBlackTurn());
            if (!write.empty()) {
                server.send(write);
            }
            continue;
        }
        // The client's next move is received line clientMoves + 1 with the prefix; for example,
        // after two client moves it waits for a third.
        const std::size_t count = static_cast<std::size_t>(clientMoves) + 1;
        // A caller-supplied wait checks the same condition on its own timing.
        const bool arrived = wait ? wait([&] { return server.linesStartingWith(movePrefix).size() >= count; })
                                  : server.waitForLinesStartingWith(movePrefix, count);
        if (!arrived) {
            return testing::AssertionFailure() << "the client sent no move after " << movesPlayedSoFar << " moves";
        }
        const std::string line = server.linesStartingWith(movePrefix)[count - 1];
        const auto [x, y] = cellOf(line);
        // Client moves are checked against our copy of the rules before being applied, so a bad
        // move fails the test instead of throwing.
        if (!state->isValidMove(x, y)) {
            return testing::AssertionFailure()
                << "the rules reject the client's move \"" << line << "\" after " << movesPlayedSoFar << " moves";
        }
        state->makeMove(x, y);
        ++clientMoves;
        ++movesPlayedSoFar;
    }
    return testing::AssertionSuccess();
}
