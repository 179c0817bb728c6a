#include "SingleGame.hpp"

#include "GamePlayer.hpp"
#include "GridoraState.hpp"
#include "GridoraStateFactory.hpp"
#include "Mindra.hpp"
#include "OthelloException.hpp"
#include "OthelloMoves.hpp"
#include "ReceiverTeardown.hpp"
#include "SingleGameState.hpp"
#include "valdro/factory/DynamicFactory.hpp"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string STOP_TEXT = "Either you or the other player disconnected and abandoned the game";
const std::string NIL_ID = "00000000-0000-0000-0000-000000000000";

// Plays the first legal cell; counts the objects the game makes of it.
class CountingMindra final : public Mindra {
public:
    CountingMindra() { ++constructed; }
    std::pair<int, int> chooseMove(const GridoraState& state) override { return validMoves(state).front(); }

    static inline std::atomic<int> constructed{0};
};

// Lets the test hold an AI inside its move.
class ThinkingGate {
public:
    void reset()
    {
        const std::lock_guard lock(mutex);
        entered = 0;
        released = false;
    }

    void enterAndWait()
    {
        std::unique_lock lock(mutex);
        ++entered;
        condition.notify_all();
        condition.wait(lock, [this] { return released; });
    }

    bool waitUntilEntered()
    {
        std::unique_lock lock(mutex);
        return condition.wait_for(lock, 10s, [this] { return entered > 0; });
    }

    void release()
    {
        {
            const std::lock_guard lock(mutex);
            released = true;
        }
        condition.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    int entered = 0;
    bool released = false;
};

ThinkingGate thinkingGate;

class SlowMindra final : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState& state) override
    {
        thinkingGate.enterAndWait();
        return validMoves(state).front();
    }
};

class ThrowingMindra final : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState&) override { throw std::runtime_error("broken mind"); }
};

// (0, 0) is never legal at the opening.
class IllegalMindra final : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState&) override { return {0, 0}; }
};

// Uses a known amount of processor time before it plays the first legal cell.
class BurningMindra final : public Mindra {
public:
    static constexpr std::clock_t burnTicks = 20000; // 20 ms at 1,000,000 ticks per second

    std::pair<int, int> chooseMove(const GridoraState& state) override
    {
        const std::clock_t start = std::clock();
        while (std::clock() - start < burnTicks) {}
        return validMoves(state).front();
    }
};

// Registered before main, while no game thread reads the registry.
const bool registered = [] {
    auto& factory = valdro::factory::DynamicFactory<Mindra>::instance();
    factory.registerType<CountingMindra>("Counting");
    factory.registerType<SlowMindra>("Slow");
    factory.registerType<ThrowingMindra>("Throwing");
    factory.registerType<IllegalMindra>("Illegal");
    factory.registerType<BurningMindra>("Burning");
    return true;
}();

GamePlayer human()
{
    return GamePlayer("[Human Player]", GamePlayerType::human, "", Username("a"), AiId(NIL_ID));
}

GamePlayer localAi(const std::string& typeName)
{
    return GamePlayer(typeName, GamePlayerType::ai, typeName, Username("a"), AiId(NIL_ID));
}

GamePlayer networkAi()
{
    return GamePlayer("@bob - Deep", GamePlayerType::network, "Deep", Username("bob"),
                      AiId("11111111-1111-1111-1111-111111111111"));
}

std::string rejectionText(int x, int y)
{
    try {
        GridoraStateFactory().makeNewGameState(8, 8)->makeMove(x, y);
    } catch (const OthelloException& exception) {
        return "OthelloException: " + exception.reason();
    }
    return "no rejection";
}

// Game threads that have not yet returned from their game, across all games of a test.
std::atomic<int> runningGameThreads{0};

// A game whose thread is counted, so a test can wait for the end of its game thread's
// work without destroying the game; or whose thread cannot be created at all.
class TestGame : public SingleGame {
public:
    TestGame(int gameIndex, const GamePlayer& black, const GamePlayer& white, bool isLaunchedLocally,
             bool threadCreationFails = false)
        : SingleGame(gameIndex, black, white, isLaunchedLocally)
        , threadCreationFails(threadCreationFails)
    {
    }

protected:
    std::thread createThread(std::function<void()> body) override
    {
        if (threadCreationFails) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        ++runningGameThreads;
        return std::thread([body = std::move(body)] {
            body();
            --runningGameThreads;
        });
    }

private:
    const bool threadCreationFails;
};

// Waits, with the event loop running, until every counted game thread has returned from its game.
bool allGameThreadsEnd()
{
    return QTest::qWaitFor([] { return runningGameThreads.load() == 0; }, 10000);
}

// Waits without running the event loop, so a blocking queued call to this thread stays pending.
bool waitWithoutEvents(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A game takes a move only while its thread waits for that kind of move.
bool waitForHumanTurn(const SingleGame& game)
{
    return QTest::qWaitFor([&] { return game.isWaitingForHumanMove(); }, 10000);
}

bool waitForNetworkTurn(const SingleGame& game)
{
    return QTest::qWaitFor([&] { return game.isWaitingForNetworkMove(); }, 10000);
}

bool waitForStateCount(const SingleGame& game, unsigned int count)
{
    return QTest::qWaitFor([&] { return game.getStateCount() == count; }, 10000);
}

// Records each signal on the game thread with the number of recorded positions at that moment.
class GameThreadLog {
public:
    struct Entry {
        std::string kind;
        unsigned int stateCount;
        int gameIndex;
        int x = -1;
        int y = -1;
        bool isBlack = false;
        bool isLastMove = false;
    };

    explicit GameThreadLog(SingleGame& game)
    {
        QObject::connect(
            &game, &SingleGame::onMoveMade, &context,
            [this, &game](int gameIndex, int x, int y, bool isBlack, bool isLastMove) {
                add({"move", game.getStateCount(), gameIndex, x, y, isBlack, isLastMove});
            },
            Qt::DirectConnection);
        QObject::connect(
            &game, &SingleGame::onUpdated, &context,
            [this, &game](int gameIndex) {
                add({"updated", game.getStateCount(), gameIndex});
            },
            Qt::DirectConnection);
    }

    std::vector<Entry> entries() const
    {
        const std::lock_guard lock(mutex);
        return entries_;
    }

    std::vector<std::pair<int, int>> moves() const
    {
        std::vector<std::pair<int, int>> cells;
        for (const auto& entry : entries()) {
            if (entry.kind == "move") {
                cells.emplace_back(entry.x, entry.y);
            }
        }
        return cells;
    }

private:
    void add(const Entry& entry)
    {
        const std::lock_guard lock(mutex);
        entries_.push_back(entry);
    }

    QObject context;
    mutable std::mutex mutex;
    std::vector<Entry> entries_;
};

OthelloCell moverColour(bool isBlack)
{
    return isBlack ? OthelloCell::black : OthelloCell::white;
}

TEST(SingleGameTest, TwoLocalAisPlayToTheEndWithANewAiForEveryMove)
{
    ASSERT_TRUE(registered);
    CountingMindra::constructed = 0;
    TestGame game(3, localAi("Greedy (Provided)"), localAi("Counting"), true);
    GameThreadLog log(game);

    game.start();
    game.start();
    ASSERT_TRUE(allGameThreadsEnd());

    EXPECT_TRUE(game.isEnded());
    EXPECT_FALSE(game.isCanceled());
    const auto states = game.getStates();
    const auto entries = log.entries();
    ASSERT_GT(states.size(), 1U);
    ASSERT_EQ(entries.size(), 2 * (states.size() - 1));
    EXPECT_FALSE(states[0]->wasLastMoveCpu());
    EXPECT_EQ(states[0]->getLastMoveCpuSeconds(), 0.0);
    int whiteMoves = 0;
    for (std::size_t k = 1; k < states.size(); ++k) {
        const auto& moveEntry = entries[2 * (k - 1)];
        const auto& updateEntry = entries[2 * (k - 1) + 1];
        SCOPED_TRACE("move " + std::to_string(k));
        // Reported before it is recorded, announced as updated after.
        EXPECT_EQ(moveEntry.kind, "move");
        EXPECT_EQ(moveEntry.stateCount, k);
        EXPECT_EQ(updateEntry.kind, "updated");
        EXPECT_EQ(updateEntry.stateCount, k + 1);
        EXPECT_EQ(moveEntry.gameIndex, 3);
        EXPECT_EQ(moveEntry.isBlack, states[k - 1]->getGridoraState()->isBlackTurn());
        EXPECT_EQ(moveEntry.isLastMove, k + 1 == states.size());
        EXPECT_EQ(states[k]->getGridoraState()->board().cellAt(moveEntry.x, moveEntry.y),
                  moverColour(moveEntry.isBlack));
        EXPECT_TRUE(states[k]->wasLastMoveCpu());
        EXPECT_GE(states[k]->getLastMoveCpuSeconds(), 0.0);
        whiteMoves += moveEntry.isBlack ? 0 : 1;
    }
    EXPECT_EQ(CountingMindra::constructed.load(), whiteMoves);

    // Neither a stop nor a start after the end changes the game.
    game.stop();
    game.start();
    EXPECT_EQ(runningGameThreads.load(), 0);
    EXPECT_FALSE(game.isCanceled());
    EXPECT_EQ(game.getStateCount(), states.size());
}

TEST(SingleGameTest, AiMoveRecordsTheProcessorTimeItTook)
{
    TestGame game(0, localAi("Burning"), human(), true);

    game.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.getStateCount() == 2; }, 10000));

    EXPECT_TRUE(game.getLastState()->wasLastMoveCpu());
    EXPECT_GE(game.getLastState()->getLastMoveCpuSeconds(), BurningMindra::burnTicks / 1000000.0);
    game.stop();
    EXPECT_TRUE(allGameThreadsEnd());
}

TEST(SingleGameTest, StopBeforeStartHasNoEffect)
{
    TestGame game(0, localAi("Random (Provided)"), localAi("Greedy (Provided)"), true);
    game.stop();
    EXPECT_EQ(game.getStateCount(), 1U);

    game.start();
    ASSERT_TRUE(allGameThreadsEnd());

    EXPECT_TRUE(game.isEnded());
    EXPECT_FALSE(game.isCanceled());
    EXPECT_EQ(game.getCancellationReason(), "");
}

TEST(SingleGameTest, ClicksAndNetworkMovesAreTakenOnlyWhileTheGameWaitsForThatKind)
{
    TestGame game(1, human(), networkAi(), false);
    GameThreadLog log(game);
    const auto opening = validMoves(*game.getLastState()->getGridoraState());
    ASSERT_GE(opening.size(), 2U);
    game.handleCellClick(opening[0].first, opening[0].second); // nobody waits yet

    game.start();
    ASSERT_TRUE(waitForHumanTurn(game));
    game.handleCellClick(opening[1].first, opening[1].second);
    ASSERT_TRUE(waitForStateCount(game, 2));

    auto afterNetwork = game.getLastState()->getGridoraState()->clone();
    const auto networkMove = validMoves(*afterNetwork).front();
    afterNetwork->makeMove(networkMove.first, networkMove.second);
    const auto humanMoves = validMoves(*afterNetwork);
    ASSERT_GE(humanMoves.size(), 2U);
    // A click on the network player's turn is dropped, not kept for the human's next turn.
    ASSERT_TRUE(waitForNetworkTurn(game));
    game.handleCellClick(humanMoves[0].first, humanMoves[0].second);
    game.handleNetworkMove(networkMove.first, networkMove.second);
    ASSERT_TRUE(waitForStateCount(game, 3));
    // Likewise a network move on the human's turn.
    ASSERT_TRUE(waitForHumanTurn(game));
    game.handleNetworkMove(humanMoves[0].first, humanMoves[0].second);
    game.handleCellClick(humanMoves[1].first, humanMoves[1].second);
    ASSERT_TRUE(waitForStateCount(game, 4));

    EXPECT_EQ(log.moves(), (std::vector<std::pair<int, int>>{opening[1], networkMove, humanMoves[1]}));
    for (const auto* state : game.getStates()) {
        EXPECT_FALSE(state->wasLastMoveCpu());
        EXPECT_EQ(state->getLastMoveCpuSeconds(), 0.0);
    }

    // Stopped while it waits for the server: no move, the stop text, one more update.
    ASSERT_TRUE(waitForNetworkTurn(game));
    game.handleLocalDisconnection();
    ASSERT_TRUE(allGameThreadsEnd());
    EXPECT_EQ(game.getStateCount(), 4U);
    EXPECT_TRUE(game.isCanceled());
    EXPECT_FALSE(game.isEnded());
    EXPECT_EQ(game.getCancellationReason(), STOP_TEXT);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 7U);
    EXPECT_EQ(entries.back().kind, "updated");
    EXPECT_EQ(entries[entries.size() - 2].kind, "updated");
}

// Like a game tab: receives onUpdated by a blocking queued connection, shares the game,
// and lets a refresh parked on it go before it lets the game go.
class OwningReceiver : public QObject {
public:
    explicit OwningReceiver(std::shared_ptr<SingleGame> game, std::atomic<int>& deliveredUpdates)
        : game(std::move(game))
    {
        QObject::connect(
            this->game.get(), &SingleGame::onUpdated, this, [&deliveredUpdates] { ++deliveredUpdates; },
            Qt::BlockingQueuedConnection);
    }
    ~OwningReceiver() override { releaseParkedEmitters(game.get(), {this}); }

    std::shared_ptr<SingleGame> game;
};

// Tells when the game thread has entered an onUpdated emission, on the game thread itself.
void watchUpdating(SingleGame& game, QObject& context, std::atomic<bool>& updating)
{
    QObject::connect(
        &game, &SingleGame::onUpdated, &context, [&updating] { updating = true; }, Qt::DirectConnection);
}

// The server sends both moves of a side whose opponent must pass back to back; the second
// may arrive while the game thread is still busy with the first, here parked in a refresh.
TEST(SingleGameTest, NetworkMovesHandedOverWhileTheGameThreadIsBusyAreAllAppliedInOrder)
{
    std::atomic<int> refreshes{0};
    std::atomic<bool> updating{false};
    QObject gameThreadContext;
    auto game = std::make_shared<SingleGame>(0, networkAi(), networkAi(), false);
    GameThreadLog log(*game);
    watchUpdating(*game, gameThreadContext, updating);
    auto receiver = std::make_unique<OwningReceiver>(game, refreshes);
    std::vector<std::pair<int, int>> moves;
    auto position = game->getLastState()->getGridoraState()->clone();
    for (int i = 0; i < 3; ++i) {
        moves.push_back(validMoves(*position).front());
        position->makeMove(moves.back().first, moves.back().second);
    }
    game->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return game->isWaitingForNetworkMove(); }, 10000));

    game->handleNetworkMove(moves[0].first, moves[0].second);
    ASSERT_TRUE(waitWithoutEvents([&] { return updating.load(); }));
    game->handleNetworkMove(moves[1].first, moves[1].second);
    game->handleNetworkMove(moves[2].first, moves[2].second);

    ASSERT_TRUE(QTest::qWaitFor([&] { return game->getStateCount() == 4 && game->isWaitingForNetworkMove(); }, 10000));
    EXPECT_EQ(log.moves(), moves);
    EXPECT_FALSE(game->isCanceled());
    receiver.reset();
    game.reset();
}

// Two clicks handed over while the game thread waits: the later one is the
// move. Whether the thread wakes between the two calls is the scheduler's
// choice. A round counts only when, after both, the game still waited with no
// move recorded (it waits for white only once black's move is recorded, so
// the two reads in this order show that it had taken neither click); then
// the later cell must be black's move. A round in which the thread woke in
// between proves nothing about the order and is played again.
TEST(SingleGameTest, LaterOfTwoClicksWins)
{
    const auto opening = validMoves(*GridoraStateFactory().makeNewGameState(8, 8));
    const auto firstClick = opening[0];
    const auto laterClick = opening[1];
    bool counted = false;
    for (int round = 0; round < 20 && !counted; ++round) {
        TestGame game(0, human(), human(), true);
        GameThreadLog log(game);
        game.start();
        ASSERT_TRUE(waitForHumanTurn(game));

        game.handleCellClick(firstClick.first, firstClick.second);
        game.handleCellClick(laterClick.first, laterClick.second);
        counted = game.isWaitingForHumanMove() && game.getStateCount() == 1;

        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.moves().empty(); }, 10000));
        // The log must not go while the game thread is still in it.
        game.stop();
        ASSERT_TRUE(allGameThreadsEnd());
        const auto blackMove = log.moves().front();
        if (counted) {
            EXPECT_EQ(blackMove, laterClick);
        } else {
            EXPECT_TRUE(blackMove == firstClick || blackMove == laterClick);
        }
    }
    EXPECT_TRUE(counted) << "the game thread woke between the two clicks in every round";
}

TEST(SingleGameTest, NetworkMoveThatTheRulesRejectIsNotRecorded)
{
    TestGame game(0, networkAi(), human(), false);
    GameThreadLog log(game);

    game.start();
    ASSERT_TRUE(waitForNetworkTurn(game));
    game.handleNetworkMove(0, 0);
    ASSERT_TRUE(allGameThreadsEnd());
    ASSERT_TRUE(game.isCanceled());

    EXPECT_EQ(game.getCancellationReason(), rejectionText(0, 0));
    EXPECT_EQ(game.getStateCount(), 1U);
    EXPECT_TRUE(log.moves().empty());
}

TEST(SingleGameTest, StopWhileAnAiThinksStillRecordsThatMove)
{
    thinkingGate.reset();
    TestGame game(0, localAi("Slow"), human(), true);
    GameThreadLog log(game);

    game.start();
    ASSERT_TRUE(thinkingGate.waitUntilEntered());
    game.handleNetworkGameAbandoned();
    thinkingGate.release();
    ASSERT_TRUE(allGameThreadsEnd());

    EXPECT_EQ(game.getStateCount(), 2U);
    EXPECT_TRUE(game.getLastState()->wasLastMoveCpu());
    EXPECT_EQ(game.getCancellationReason(), STOP_TEXT);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0].kind, "move");
    EXPECT_EQ(entries[1].kind, "updated");
    EXPECT_EQ(entries[2].kind, "updated");
}

struct FailureCase {
    std::string name;
    std::string blackAiTypeName;
    std::function<std::string()> expectedText;
};

void PrintTo(const FailureCase& failureCase, std::ostream* out)
{
    *out << failureCase.name;
}

class SingleGameFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(SingleGameFailureTest, FailedMoveCancelsTheGameAndRecordsNothing)
{
    TestGame game(0, localAi(GetParam().blackAiTypeName), human(), true);
    GameThreadLog log(game);

    game.start();
    ASSERT_TRUE(allGameThreadsEnd());

    EXPECT_EQ(game.getCancellationReason(), GetParam().expectedText());
    EXPECT_TRUE(game.isCanceled());
    EXPECT_EQ(game.getStateCount(), 1U);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].kind, "updated");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SingleGameFailureTest,
    testing::Values(FailureCase{"UnregisteredAiType", "Nobody", [] { return "Exception: (unable to determine type)"; }},
                    FailureCase{"StandardException", "Throwing",
                                [] { return std::string(typeid(std::runtime_error).name()) + ": broken mind"; }},
                    FailureCase{"RejectedByTheRules", "Illegal", [] { return rejectionText(0, 0); }}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(SingleGameTest, LastOwnerDestroyedOnTheThreadThatTheGameThreadWaitsFor)
{
    std::atomic<int> deliveredUpdates{0};
    std::atomic<bool> updating{false};
    QObject gameThreadContext;
    auto game = std::make_shared<SingleGame>(0, localAi("Counting"), localAi("Counting"), true);
    watchUpdating(*game, gameThreadContext, updating);
    auto* receiver = new OwningReceiver(std::move(game), deliveredUpdates);

    receiver->game->start();
    // The game thread is now inside onUpdated, waiting for this thread's event loop.
    ASSERT_TRUE(waitWithoutEvents([&] { return updating.load(); }));
    // Destroying the last owner joins the game thread here, on the thread it waits for.
    delete receiver;

    EXPECT_EQ(deliveredUpdates.load(), 0);
}

TEST(SingleGameTest, TabClosedWhileTheGameThreadWaitsOnItAndAnotherTabKeepsTheGame)
{
    std::atomic<int> deliveredToClosed{0};
    std::atomic<int> deliveredToOpen{0};
    std::atomic<bool> updating{false};
    QObject gameThreadContext;
    auto game = std::make_shared<SingleGame>(0, human(), human(), true);
    watchUpdating(*game, gameThreadContext, updating);
    auto* closed = new OwningReceiver(game, deliveredToClosed);
    auto open = std::make_unique<OwningReceiver>(game, deliveredToOpen);
    game->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return game->isWaitingForHumanMove(); }, 10000));

    // The click's refresh reaches the closed tab first and parks the game thread on it.
    const auto [x, y] = validMoves(*game->getLastState()->getGridoraState()).front();
    game->handleCellClick(x, y);
    ASSERT_TRUE(waitWithoutEvents([&] { return updating.load(); }));
    delete closed;
    game.reset();

    // The game thread goes on to the open tab, which still shares the game.
    ASSERT_TRUE(QTest::qWaitFor([&] { return deliveredToOpen.load() == 1; }, 10000));
    EXPECT_EQ(deliveredToClosed.load(), 0);
    EXPECT_EQ(open->game->getStateCount(), 2U);
    open.reset();
}

TEST(SingleGameTest, DestroyedWhileItsThreadThinksOrWaitsForAClick)
{
    thinkingGate.reset();
    auto thinking = std::make_shared<SingleGame>(0, localAi("Slow"), human(), true);
    auto waiting = std::make_shared<SingleGame>(1, human(), human(), true);
    thinking->start();
    waiting->start();
    ASSERT_TRUE(thinkingGate.waitUntilEntered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->isWaitingForHumanMove(); }, 10000));

    // The destruction waits for the move being thought; it is let go once the destruction has begun.
    const std::weak_ptr<SingleGame> watched = thinking;
    std::thread releaser([&] {
        while (!watched.expired()) {
            std::this_thread::sleep_for(1ms);
        }
        thinkingGate.release();
    });
    thinking.reset();
    releaser.join();
    waiting.reset();
}

TEST(SingleGameTest, GameWhoseThreadCannotBeCreatedIsCanceledWithTheReason)
{
    TestGame game(0, human(), human(), true, true);

    game.start();

    EXPECT_TRUE(game.isCanceled());
    EXPECT_EQ(game.getCancellationReason(),
              "Unable to start the game: " + std::make_error_code(std::errc::resource_unavailable_try_again).message());
    EXPECT_FALSE(game.isWaitingForHumanMove());
}

} // namespace
