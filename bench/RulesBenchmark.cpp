/*
 * Times basic operations of the rules library on an 8x8 board: copying a mid-game position, asking
 * every cell whether it is a legal move, and playing whole games of uniformly random legal moves.
 * The fixed positions are built before timing. In the whole-game benchmark, building the start
 * position is part of each timed game.
 */
#include "GridoraStateFactory.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

namespace {

// A position from the middle of a game, where moves are plentiful.
std::unique_ptr<GridoraState> middleGamePosition()
{
    auto state = GridoraStateFactory().makeNewGameState(8, 8);
    // These six moves are played in order from the opening position.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{4, 5}, {5, 3}, {4, 2}, {5, 5}, {6, 4}, {3, 5}}) {
        state->makeMove(x, y);
    }
    return state;
}

void BM_Clone(benchmark::State& benchmarkState)
{
    const auto state = middleGamePosition();
    for (auto _ : benchmarkState) {
        benchmark::DoNotOptimize(state->clone());
    }
}
BENCHMARK(BM_Clone);

void BM_IsValidMoveOverAllCells(benchmark::State& benchmarkState)
{
    const auto state = middleGamePosition();
    for (auto _ : benchmarkState) {
        int valid = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                valid += state->isValidMove(x, y) ? 1 : 0;
            }
        }
        // The count is passed on so the 64 calls cannot be dropped.
        benchmark::DoNotOptimize(valid);
    }
}
BENCHMARK(BM_IsValidMoveOverAllCells);

// A whole game of random legal moves, each found by asking every cell.
void BM_WholeRandomGame(benchmark::State& benchmarkState)
{
    // The fixed seed gives the same sequence of games on every run. The generator carries over
    // between iterations, so successive iterations play different games.
    std::mt19937 generator(12345);
    std::vector<std::pair<int, int>> moves;
    for (auto _ : benchmarkState) {
        auto state = GridoraStateFactory().makeNewGameState(8, 8);
        while (!state->isGameOver()) {
            // The vector is reused across turns and games, so its storage is allocated once and
            // only cleared.
            moves.clear();
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    if (state->isValidMove(x, y)) {
                        moves.emplace_back(x, y);
                    }
                }
            }
            // The index is drawn uniformly from 0 to size-1 over this turn's legal cells.
            const auto [x, y] = moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(generator)];
            state->makeMove(x, y);
        }
        benchmark::DoNotOptimize(state->blackScore());
    }
}
BENCHMARK(BM_WholeRandomGame);

} // namespace

BENCHMARK_MAIN();
