#include "GameHistory.hpp"

#include "Connection.hpp"
#include "EventLoopWait.hpp"
#include "GamePlayer.hpp"
#include "GamePlayerCollection.hpp"
#include "GridoraState.hpp"
#include "Mindra.hpp"
#include "OthelloMoves.hpp"
#include "ReceiverTeardown.hpp"
#include "RemoteOthelloPlayer.hpp"
#include "ScriptedServer.hpp"
#include "SingleGame.hpp"
#include "SingleGameState.hpp"

#include <valdro/factory/DynamicFactory.hpp>

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string NIL_ID = "00000000-0000-0000-0000-000000000000";
const std::string BOB_AI_ID = "0123abcd-0000-4000-8000-00000000beef";
const std::string GAME_ID = "fedc9876-1111-4222-8333-444455556666";
const std::string OTHER_GAME_ID = "aaaabbbb-1111-4222-8333-444455556666";
const std::string STOP_TEXT = "Either you or the other player disconnected and abandoned the game";
const std::string TEST_AI = "First Move Test AI";
const std::string PROVIDED_AI = "Greedy (Provided)";

// Plays the first cell that the rules allow: a predictable local AI.
class FirstMoveAi : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState& state) override { return firstValidMove(state); }
};

const bool firstMoveAiRegistered =
    valdro::factory::DynamicFactory<Mindra>::instance().registerType<FirstMoveAi>(TEST_AI);

// Receives the history's announcements on the GUI thread.
class HistoryRecorder : public QObject {
public:
    void recordStarted(int gameIndex) { started.push_back(gameIndex); }
    void recordUpdated(int gameIndex) { ++updates[gameIndex]; }

    std::vector<int> started;
    std::map<int, int> updates;
};

std::vector<std::string> withoutPings(std::vector<std::string> lines)
{
    lines.erase(std::remove(lines.begin(), lines.end(), "PING"), lines.end());
    return lines;
}

int countCpuMoves(const SingleGame& game)
{
    const auto states = game.getStates();
    return static_cast<int>(std::count_if(states.begin(), states.end(),
                                          [](const SingleGameState* state) { return state->wasLastMoveCpu(); }));
}

// The history with its wrapper and players, wired as the setup tab wires
// them, logged in at a loopback server that offers Bob's AI and confirms
// each game start under GAME_ID unless told not to.
class GameHistoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(firstMoveAiRegistered);
        server.setLineHandler([this](const std::string& line) {
            if (line.starts_with("OTHELLO_HELLO")) {
                server.sendLine("WELCOME @alice");
                server.sendLine("AI_AVAILABLE \"" + BOB_AI_ID + "\" @bob \"Bob AI\"");
            } else if (line.starts_with("GAME_START ") && confirmsStarts) {
                std::istringstream tokens(line);
                std::string keyword;
                std::string gameNumber;
                tokens >> keyword >> gameNumber;
                server.sendLine("GAME_STARTED " + gameNumber + " \"" + GAME_ID + "\"");
            }
        });

        QObject::connect(connection.get(), &Connection::onConnectionStatusChanged, players.get(),
                         &GamePlayerCollection::onConnectionStatusChanged, Qt::BlockingQueuedConnection);
        QObject::connect(connection.get(), &Connection::onNetworkAiAvailable, players.get(),
                         &GamePlayerCollection::onNetworkAiAvailable, Qt::BlockingQueuedConnection);
        QObject::connect(connection.get(), &Connection::onNetworkAiUnavailable, players.get(),
                         &GamePlayerCollection::onNetworkAiUnavailable, Qt::BlockingQueuedConnection);
        QObject::connect(connection.get(), &Connection::onConnectionStatusChanged, history.get(),
                         &GameHistory::onConnectionStatusChanged, Qt::BlockingQueuedConnection);
        QObject::connect(connection.get(), &Connection::onNetworkGameStarted, history.get(),
                         &GameHistory::onNetworkGameStarted, Qt::BlockingQueuedConnection);
        QObject::connect(connection.get(), &Connection::onNetworkGameRequest, history.get(),
                         &GameHistory::onNetworkGameRequest, Qt::BlockingQueuedConnection);
        QObject::connect(connection.get(), &Connection::onNetworkGameAbandoned, history.get(),
                         &GameHistory::onNetworkGameAbandoned, Qt::BlockingQueuedConnection);
        QObject::connect(connection.get(), &Connection::onNetworkGameMove, history.get(),
                         &GameHistory::onNetworkGameMove, Qt::BlockingQueuedConnection);
        QObject::connect(history.get(), &GameHistory::onGameStarted, &recorder, &HistoryRecorder::recordStarted);
        QObject::connect(history.get(), &GameHistory::onGameUpdated, &recorder, &HistoryRecorder::recordUpdated);
        players->loadLocalPlayers();

        connection->connect("alice", "127.0.0.1", std::to_string(server.port()), {TEST_AI});
        ASSERT_TRUE(waitUntil([this]() { return players->getNetworkPlayerCount() == 1; }));
    }

    // The history goes first, as with the setup tab; the wrapper is left with
    // no running client, so no I/O thread waits on the GUI thread meanwhile.
    void TearDown() override
    {
        history.reset();
        connection->disconnect();
        EXPECT_TRUE(waitUntil([this]() { return connection.use_count() == 1; }));
    }

    const GamePlayer& localPlayer(const std::string& displayName) const
    {
        for (int i = 0; i < players->getLocalPlayerCount(); ++i) {
            if (players->getLocalPlayer(i).getDisplayName() == displayName) {
                return players->getLocalPlayer(i);
            }
        }
        return players->getLocalPlayer(-1);
    }

    const GamePlayer& human() const { return players->getLocalPlayer(0); }
    const GamePlayer& bobsAi() const { return players->getNetworkPlayer(0); }

    // Every position of the game has reached the history, so every move it
    // made has been handled.
    bool waitForEndHandled(int gameIndex)
    {
        return waitUntil(
            [this, gameIndex]() {
                const auto game = history->getGame(gameIndex);
                return (game->isEnded() || game->isCanceled())
                    && recorder.updates[gameIndex] >= static_cast<int>(game->getStateCount()) - 1;
            },
            60s);
    }

    // A game takes a click only while its thread waits for one; a stopped
    // game never waits.
    static bool clickWhenWaiting(SingleGame& game, int x, int y)
    {
        const unsigned int before = game.getStateCount();
        if (!waitUntil([&]() { return game.isWaitingForHumanMove(); })) {
            return false;
        }
        game.handleCellClick(x, y);
        return waitUntil([&]() { return game.getStateCount() == before + 1; });
    }

    // Plays the server's colour of the game to its end, handing each move
    // over once the game waits for it with every earlier move recorded.
    testing::AssertionResult playServerSide(RemoteOthelloPlayer& remote, int gameIndex)
    {
        const auto game = history->getGame(gameIndex);
        return remote.playToTheEnd([](const std::function<bool()>& condition) { return waitUntil(condition); },
                                   [game](int movesPlayed) {
                                       return waitUntil([&]() {
                                           return game->isWaitingForNetworkMove()
                                               && game->getStateCount() == static_cast<unsigned int>(movesPlayed) + 1;
                                       });
                                   });
    }

    bool waitForGameEnded()
    {
        return waitUntil([this]() { return server.linesStartingWith("GAME_ENDED").size() == 1; });
    }

    // A line the client sends after everything before it has gone out.
    bool waitForMarkerSent()
    {
        connection->startGame(99, AiId(BOB_AI_ID), true, AiName("marker"));
        return waitUntil([this]() {
            const auto lines = server.receivedLines();
            return !lines.empty() && lines.back().rfind("GAME_START 99 ", 0) == 0;
        });
    }

    // A server line after everything before it has been handled.
    bool waitForMarkerReceived()
    {
        const int before = players->getNetworkPlayerCount();
        server.sendLine("AI_AVAILABLE \"" + BOB_AI_ID + "\" @bob \"Marker\"");
        return waitUntil([this, before]() { return players->getNetworkPlayerCount() == before + 1; });
    }

    // Read on the server's thread: declared first, so it outlives the server.
    std::atomic<bool> confirmsStarts{true};
    ScriptedServer server;
    std::shared_ptr<Connection> connection = std::make_shared<Connection>();
    std::shared_ptr<GamePlayerCollection> players = std::make_shared<GamePlayerCollection>();
    std::unique_ptr<GameHistory> history = std::make_unique<GameHistory>(connection, players);
    HistoryRecorder recorder;
};

class GameHistoryNetworkGameTest : public GameHistoryTest, public testing::WithParamInterface<bool> {};

// The network AI on either colour: the start request names it, the game
// starts when the server confirms it, each local move goes out after the
// pause, no server move is sent back, and the end follows the last move.
TEST_P(GameHistoryNetworkGameTest, IsPlayedToItsEndWithItsLinesOnTheWire)
{
    const bool networkIsBlack = GetParam();
    const GamePlayer& local = localPlayer(TEST_AI);

    history->createGame(networkIsBlack ? bobsAi() : local, networkIsBlack ? local : bobsAi());
    RemoteOthelloPlayer remote(server, GAME_ID, networkIsBlack);

    ASSERT_TRUE(playServerSide(remote, 0));
    ASSERT_TRUE(waitForEndHandled(0));
    ASSERT_TRUE(waitForGameEnded());
    const auto game = history->getGame(0);
    EXPECT_EQ(recorder.started, std::vector<int>{0});
    EXPECT_EQ(game->getNetworkGameId().toString(), GAME_ID);
    EXPECT_TRUE(game->isEnded());
    EXPECT_FALSE(game->isCanceled());
    const GridoraState& finalState = *game->getLastState()->getGridoraState();
    EXPECT_EQ(std::make_pair(remote.position().blackScore(), remote.position().whiteScore()),
              std::make_pair(finalState.blackScore(), finalState.whiteScore()));

    const auto lines = withoutPings(server.receivedLines());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "OTHELLO_HELLO  2 @alice \"" + TEST_AI + "\"");
    EXPECT_EQ(lines[1],
              "GAME_START 0 \"" + BOB_AI_ID + "\" " + (networkIsBlack ? "BLACK" : "WHITE") + " @alice \"" + TEST_AI
                  + "\"");
    const std::vector<std::string> moves(lines.begin() + 2, lines.end() - 1);
    EXPECT_EQ(static_cast<int>(moves.size()), countCpuMoves(*game));
    EXPECT_EQ(remote.clientMoveCount(), countCpuMoves(*game));
    for (const std::string& move : moves) {
        EXPECT_EQ(move.rfind("GAME_MOVE \"" + GAME_ID + "\" ", 0), 0u) << move;
    }
    EXPECT_EQ(lines.back(), "GAME_ENDED \"" + GAME_ID + "\"");
}

INSTANTIATE_TEST_SUITE_P(NetworkColour, GameHistoryNetworkGameTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NetworkPlaysBlack" : "NetworkPlaysWhite");
                         });

// A game set up against a network AI keeps its index but waits, unstarted,
// for the server; a later local game starts and is announced at once.
// Only the waiting game honours a confirmation, and only once.
TEST_F(GameHistoryTest, NetworkGameWaitsForTheServerWhileLaterGamesStart)
{
    confirmsStarts = false;

    history->createGame(human(), bobsAi());
    history->createGame(human(), human());
    ASSERT_TRUE(waitUntil([this]() { return server.receivedLines().size() == 2; }));
    EXPECT_EQ(recorder.started, std::vector<int>{1});
    EXPECT_EQ(history->getGameCount(), 2);

    server.sendLine("GAME_STARTED 1 \"" + OTHER_GAME_ID + "\"");
    server.sendLine("GAME_STARTED 2 \"" + OTHER_GAME_ID + "\"");
    server.sendLine("GAME_STARTED -1 \"" + OTHER_GAME_ID + "\"");
    server.sendLine("GAME_STARTED 0 \"" + GAME_ID + "\"");
    server.sendLine("GAME_STARTED 0 \"" + OTHER_GAME_ID + "\"");
    ASSERT_TRUE(waitForMarkerReceived());

    EXPECT_EQ(recorder.started, (std::vector<int>{1, 0}));
    EXPECT_EQ(history->getGame(0)->getNetworkGameId().toString(), GAME_ID);
    EXPECT_EQ(history->getGame(1)->getNetworkGameId().toString(), NIL_ID);
}

TEST_F(GameHistoryTest, LocalGameStartsAtOnceAndSendsNothing)
{
    const GamePlayer& local = localPlayer(TEST_AI);

    history->createGame(local, local);

    EXPECT_EQ(recorder.started, std::vector<int>{0});
    ASSERT_TRUE(waitForEndHandled(0));
    EXPECT_TRUE(history->getGame(0)->isEnded());
    ASSERT_TRUE(waitForMarkerSent());
    EXPECT_EQ(withoutPings(server.receivedLines()).size(), 2u);
}

// Another user's request: the named local AI plays the requested colour, the
// game starts at once under the request's id, nothing answers the request,
// and the game is played to its end against the server.
TEST_F(GameHistoryTest, RequestedGameIsPlayedByTheProvidedAi)
{
    server.sendLine("GAME_REQUEST \"" + GAME_ID + "\" \"" + PROVIDED_AI + "\" BLACK @carol \"Carol AI\"");

    ASSERT_TRUE(waitUntil([this]() { return history->getGameCount() == 1; }));
    const auto game = history->getGame(0);
    EXPECT_EQ(recorder.started, std::vector<int>{0});
    EXPECT_FALSE(game->isLaunchedLocally());
    EXPECT_EQ(game->getNetworkGameId().toString(), GAME_ID);
    EXPECT_EQ(game->getBlackName(), PROVIDED_AI);
    EXPECT_EQ(game->getWhiteName(), "@carol - Carol AI");
    EXPECT_EQ(game->getWhitePlayerType(), GamePlayerType::network);

    RemoteOthelloPlayer remote(server, GAME_ID, false);
    ASSERT_TRUE(playServerSide(remote, 0));
    ASSERT_TRUE(waitForEndHandled(0));
    ASSERT_TRUE(waitForGameEnded());
    EXPECT_TRUE(game->isEnded());
    EXPECT_EQ(remote.clientMoveCount(), countCpuMoves(*game));
    const auto lines = withoutPings(server.receivedLines());
    EXPECT_EQ(lines[1].rfind("GAME_MOVE ", 0), 0u);
    EXPECT_EQ(lines.back(), "GAME_ENDED \"" + GAME_ID + "\"");
}

// A second request under the id of a game already here is dropped: one game, and one
// answer to each of the server's moves.
TEST_F(GameHistoryTest, SecondRequestUnderTheSameIdIsDropped)
{
    const std::string request = "GAME_REQUEST \"" + GAME_ID + "\" \"" + PROVIDED_AI + "\" BLACK @carol \"Carol AI\"";
    server.sendLine(request);
    server.sendLine(request);
    ASSERT_TRUE(waitUntil([this]() { return history->getGameCount() >= 1; }));

    RemoteOthelloPlayer remote(server, GAME_ID, false);
    ASSERT_TRUE(remote.playToTheEnd([](const std::function<bool()>& condition) { return waitUntil(condition); }));
    ASSERT_TRUE(waitForGameEnded());
    ASSERT_TRUE(waitForMarkerSent());
    EXPECT_EQ(history->getGameCount(), 1);
    EXPECT_EQ(remote.clientMoveCount(), countCpuMoves(*history->getGame(0)));
    EXPECT_EQ(static_cast<int>(server.linesStartingWith("GAME_MOVE ").size()), remote.clientMoveCount());
}

// Like a game tab that the GUI thread is slow to run: the game thread waits for every
// refresh, and a refresh lasts until every move the server has sent has reached the history.
class SlowTab : public QObject {
public:
    SlowTab(std::shared_ptr<SingleGame> shownGame, std::function<bool()> caughtUp)
        : game(std::move(shownGame))
        , caughtUp(std::move(caughtUp))
    {
        QObject::connect(game.get(), &SingleGame::onUpdated, this, &SlowTab::refresh, Qt::BlockingQueuedConnection);
    }
    ~SlowTab() override { releaseParkedEmitters(game.get(), {this}); }

    void refresh() { static_cast<void>(waitUntil(caughtUp)); }

private:
    std::shared_ptr<SingleGame> game;
    std::function<bool()> caughtUp;
};

// Counts, on the GUI thread, the server's moves that the history has been handed.
class MoveCounter : public QObject {
public:
    void count() { ++moves; }
    int moves = 0;
};

// Greedy, playing black, must pass after the server's ninth move in this opening, so the
// server sends two moves in a row; the second reaches the game while its thread is still
// parked in a tab's refresh of the first. Every game of a few runs ends, in either way of
// writing the moves.
class GameHistoryPassTest : public GameHistoryTest, public testing::WithParamInterface<bool> {};

TEST_P(GameHistoryPassTest, ServerMovesAroundAPassAreAllTaken)
{
    MoveCounter delivered;
    // After the history's own connection, so a move is counted once the history has it.
    QObject::connect(connection.get(), &Connection::onNetworkGameMove, &delivered, &MoveCounter::count,
                     Qt::BlockingQueuedConnection);
    int serverMovesSent = 0;
    std::vector<std::unique_ptr<SlowTab>> tabs;
    QObject::connect(history.get(), &GameHistory::onGameStarted, &delivered, [&](int gameIndex) {
        tabs.push_back(
            std::make_unique<SlowTab>(history->getGame(gameIndex), [&] { return delivered.moves == serverMovesSent; }));
    });
    const std::vector<std::pair<int, int>> opening{{2, 2}, {1, 1}, {0, 0}, {2, 0}, {3, 1},
                                                   {4, 0}, {0, 2}, {4, 1}, {6, 0}};
    const std::vector<std::string> gameIds{GAME_ID, OTHER_GAME_ID};
    for (std::size_t run = 0; run < gameIds.size(); ++run) {
        server.sendLine("GAME_REQUEST \"" + gameIds[run] + "\" \"" + PROVIDED_AI + "\" BLACK @carol \"Carol AI\"");
        RemoteOthelloPlayer remote(server, gameIds[run], false);
        remote.setOpening(opening);
        remote.setMovesInARowInOneWrite(GetParam());

        const int sentBefore = serverMovesSent;
        const auto countSent = [&] { serverMovesSent = sentBefore + remote.movesPlayed() - remote.clientMoveCount(); };
        ASSERT_TRUE(remote.playToTheEnd([&](const std::function<bool()>& condition) {
            countSent();
            return waitUntil(condition);
        }));
        countSent();
        ASSERT_TRUE(waitUntil([&]() { return server.linesStartingWith("GAME_ENDED").size() == run + 1; }));
        const auto game = history->getGame(static_cast<int>(run));
        ASSERT_TRUE(waitUntil([&]() { return game->isEnded(); }));
        EXPECT_FALSE(game->isCanceled());
        const GridoraState& finalState = *game->getLastState()->getGridoraState();
        EXPECT_EQ(std::make_pair(remote.position().blackScore(), remote.position().whiteScore()),
                  std::make_pair(finalState.blackScore(), finalState.whiteScore()));
        const auto states = game->getStates();
        const auto whiteMovedTwice = [&](std::size_t k) {
            return !states[k]->getGridoraState()->isGameOver() && states[k - 1]->getGridoraState()->isWhiteTurn()
                && states[k]->getGridoraState()->isWhiteTurn();
        };
        bool passed = false;
        for (std::size_t k = 1; k < states.size(); ++k) {
            passed = passed || whiteMovedTwice(k);
        }
        EXPECT_TRUE(passed) << "the opening no longer makes black pass";
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, GameHistoryPassTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "MovesInARowInOneWrite" : "MovesInARowInWritesOfTheirOwn");
});

TEST_F(GameHistoryTest, RequestForAnAiThatIsNotHereIsDropped)
{
    server.sendLine("GAME_REQUEST \"" + GAME_ID + "\" \"No Such AI\" BLACK @carol \"Carol AI\"");
    ASSERT_TRUE(waitForMarkerReceived());

    EXPECT_EQ(history->getGameCount(), 0);
    ASSERT_TRUE(waitForMarkerSent());
    EXPECT_EQ(withoutPings(server.receivedLines()).size(), 2u);
}

// Network messages find games by id; the nil id marks games without one and
// reaches none of them, so it cannot stop a local game.
TEST_F(GameHistoryTest, AbandonmentStopsOnlyTheGameWithThatId)
{
    server.sendLine("GAME_REQUEST \"" + GAME_ID + "\" \"" + TEST_AI + "\" WHITE @carol \"Carol AI\"");
    ASSERT_TRUE(waitUntil([this]() { return history->getGameCount() == 1; }));
    history->createGame(human(), human());

    server.sendLine("GAME_ABANDONED \"" + NIL_ID + "\"");
    server.sendLine("GAME_MOVE \"" + NIL_ID + "\" 2 3");
    server.sendLine("GAME_ABANDONED \"" + OTHER_GAME_ID + "\"");
    server.sendLine("GAME_ABANDONED \"" + GAME_ID + "\"");

    const auto requested = history->getGame(0);
    const auto local = history->getGame(1);
    ASSERT_TRUE(waitUntil([&]() { return requested->isCanceled(); }));
    EXPECT_EQ(requested->getCancellationReason(), STOP_TEXT);
    ASSERT_TRUE(clickWhenWaiting(*local, 2, 3));
    EXPECT_FALSE(local->isCanceled());
}

// The dropped connection stops the running network game with the stop text;
// a local game plays on and a game waiting for the server keeps waiting.
TEST_F(GameHistoryTest, DroppedConnectionCancelsTheRunningNetworkGame)
{
    confirmsStarts = false;
    history->createGame(human(), bobsAi());
    server.sendLine("GAME_REQUEST \"" + GAME_ID + "\" \"" + TEST_AI + "\" WHITE @carol \"Carol AI\"");
    ASSERT_TRUE(waitUntil([this]() { return history->getGameCount() == 2; }));
    history->createGame(human(), human());

    server.closeConnection();

    const auto waiting = history->getGame(0);
    const auto requested = history->getGame(1);
    const auto local = history->getGame(2);
    ASSERT_TRUE(waitUntil([&]() { return requested->isCanceled(); }));
    EXPECT_EQ(requested->getCancellationReason(), STOP_TEXT);
    EXPECT_EQ(connection->getConnectionStatus(), ConnectionStatus::disconnected);
    EXPECT_EQ(players->getNetworkPlayerCount(), 0);
    ASSERT_TRUE(clickWhenWaiting(*local, 2, 3));
    EXPECT_FALSE(local->isCanceled());
    EXPECT_FALSE(waiting->isCanceled());
    EXPECT_EQ(waiting->getStateCount(), 1u);
    EXPECT_EQ(recorder.started, (std::vector<int>{1, 2}));
}

} // namespace
