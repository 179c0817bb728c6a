/*
 * Times whole Greedy-against-Greedy games on an 8x8 board three ways and reports each as games per
 * second, seconds per move and moves per game. playDirectly makes the reference move list: the
 * second benchmark replays its production with the AIs, and the third replays the list with no AI
 * at all. Each benchmark keeps running totals of games and moves, and setCounters turns those
 * totals into rates once timing ends.
 */
#include "GamePlayer.hpp"
#include "GridoraState.hpp"
#include "GridoraStateFactory.hpp"
#include "Mindra.hpp"
#include "SingleGame.hpp"
#include "SingleGameState.hpp"
#include "valdro/factory/DynamicFactory.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Whole games between two provided AIs, through the game runner with nothing connected,
// beside the same game played directly: the same AIs on the rules library, and the bare
// moves on the rules library. Greedy against Greedy is deterministic, so all three play
// exactly the same moves.
namespace {

const std::string AI_NAME = "Greedy (Provided)";
const std::string NIL_ID = "00000000-0000-0000-0000-000000000000";

GamePlayer greedy()
{
    // Each call gives a fresh player of type ai naming AI_NAME, so the runner gets two separate
    // player objects, one per side.
    return GamePlayer(AI_NAME, GamePlayerType::ai, AI_NAME, Username("a"), AiId(NIL_ID));
}

std::vector<std::pair<int, int>> playDirectly()
{
    std::vector<std::pair<int, int>> moves;
    const auto state = GridoraStateFactory().makeNewGameState(8, 8);
    while (!state->isGameOver()) {
        // A new AI is made from the factory by name for every move, so that creation is part of
        // the timed cost.
        const auto move = valdro::factory::DynamicFactory<Mindra>::instance().make(AI_NAME)->chooseMove(*state);
        state->makeMove(move.first, move.second);
        moves.push_back(move);
    }
    return moves;
}

void setCounters(benchmark::State& state, double games, double moves)
{
    state.counters["games_per_s"] = benchmark::Counter(games, benchmark::Counter::kIsRate);
    // Both flags together divide moves by the elapsed time and then invert the result. For
    // example, 60 moves in 0.003 s gives 20000 moves/s, reported as 5e-5 s per move.
    state.counters["s_per_move"] = benchmark::Counter(moves, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // For example, 600 moves over 10 games gives 60.
    state.counters["moves_per_game"] = moves / games;
}

void BM_GameThroughRunner(benchmark::State& state)
{
    double games = 0;
    double moves = 0;
    for (auto _ : state) {
        // A new game is built each iteration, so construction and the start of its thread are
        // timed along with the play.
        SingleGame game(0, greedy(), greedy(), true);
        std::promise<void> over;
        // Runs on the game thread; the last position of a finished game is recorded once.
        QObject::connect(
            &game, &SingleGame::onUpdated, &game,
            [&] {
                if (game.isEnded()) {
                    over.set_value();
                }
            },
            Qt::DirectConnection);
        game.start();
        // A game that has not ended within 60 s, or that ended by cancellation, stops the run.
        // Games and moves from the earlier iterations are still reported.
        if (over.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready || game.isCanceled()) {
            state.SkipWithError("the game did not end normally");
            break;
        }
        games += 1;
        // The state count includes the starting position, so 61 states means 60 moves.
        moves += game.getStateCount() - 1;
    }
    setCounters(state, games, moves);
}

void BM_SameGameWithAisDirectly(benchmark::State& state)
{
    double games = 0;
    double moves = 0;
    for (auto _ : state) {
        const auto played = playDirectly();
        benchmark::DoNotOptimize(played.data());
        games += 1;
        moves += static_cast<double>(played.size());
    }
    setCounters(state, games, moves);
}

void BM_SameMovesOnRules(benchmark::State& state)
{
    const auto played = playDirectly();
    double games = 0;
    double moves = 0;
    for (auto _ : state) {
        const auto position = GridoraStateFactory().makeNewGameState(8, 8);
        for (const auto& [x, y] : played) {
            position->makeMove(x, y);
        }
        benchmark::DoNotOptimize(position->isGameOver());
        games += 1;
        moves += static_cast<double>(played.size());
    }
    setCounters(state, games, moves);
}

BENCHMARK(BM_GameThroughRunner)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameGameWithAisDirectly)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameMovesOnRules)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
