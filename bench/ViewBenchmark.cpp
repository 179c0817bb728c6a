/*
 * Times the Qt board view and game tab: reading all 64 cells of a finished position, handing a
 * BoardView a new position, and stepping a finished game's tab back and forth. A trivial AI that
 * plays the first legal cell is registered by name at static initialisation, so SingleGame can
 * create it by that name. Qt is pointed at the offscreen platform unless one is already set, and
 * the QApplication is created before any benchmark builds widgets.
 */
#include "AiId.hpp"
#include "BoardView.hpp"
#include "GamePlayer.hpp"
#include "GamePlayerType.hpp"
#include "GridoraState.hpp"
#include "GridoraStateFactory.hpp"
#include "Mindra.hpp"
#include "OthelloBoard.hpp"
#include "OthelloCell.hpp"
#include "SingleGame.hpp"
#include "SingleGameView.hpp"
#include "Username.hpp"

#include <valdro/factory/DynamicFactory.hpp>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

std::pair<int, int> firstValidMove(const GridoraState& state)
{
    // x is the outer loop, so the lowest column holding any legal cell wins, and within it the
    // lowest row. (0,0) is returned when no cell is legal.
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            if (state.isValidMove(x, y)) {
                return {x, y};
            }
        }
    }
    return {0, 0};
}

class FirstMoveAi : public Mindra {
public:
    std::pair<int, int> chooseMove(const GridoraState& state) override { return firstValidMove(state); }
};

// Runs before main because it initialises a namespace-scope constant. main turns a false result
// into exit status 1.
const bool aiRegistered =
    valdro::factory::DynamicFactory<Mindra>::instance().registerType<FirstMoveAi>("Benchmark First Move");

// The last position of a game played out by first legal moves.
std::unique_ptr<GridoraState> finalPosition()
{
    std::unique_ptr<GridoraState> state = GridoraStateFactory().makeNewGameState(8, 8);
    while (!state->isGameOver()) {
        // Always taking the first legal cell makes the final position the same on every run.
        const auto [x, y] = firstValidMove(*state);
        state->makeMove(x, y);
    }
    return state;
}

int occupiedCells(const GridoraState& state)
{
    int occupied = 0;
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            occupied += state.board().cellAt(x, y) != OthelloCell::empty ? 1 : 0;
        }
    }
    return occupied;
}

void readCells(benchmark::State& benchmarkState)
{
    const std::unique_ptr<GridoraState> position = finalPosition();
    for (auto _ : benchmarkState) {
        const OthelloBoard& board = position->board();
        int sum = 0;
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                // The cell enum is cast to int and summed, so every read feeds a value the
                // compiler must keep.
                sum += static_cast<int>(board.cellAt(x, y));
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // Computed after the timed loop; it only reports how full the board is.
    benchmarkState.counters["occupied"] = occupiedCells(*position);
}

// Argument 0 shows the same full board again (no tile changes visibility);
// argument 1 alternates it with the opening position (most tiles change).
void updateGameState(benchmark::State& benchmarkState)
{
    const std::unique_ptr<GridoraState> full = finalPosition();
    const std::unique_ptr<GridoraState> opening = GridoraStateFactory().makeNewGameState(8, 8);
    // Argument 1 selects alternation; any other value keeps showing the full board.
    const bool alternates = benchmarkState.range(0) == 1;
    BoardView view;
    view.resize(400, 400);
    view.show();
    // The view must be exposed before timing, so updates go to a visible widget.
    if (!QTest::qWaitForWindowExposed(&view)) {
        benchmarkState.SkipWithError("the view was not shown");
        return;
    }
    bool showFull = true;
    for (auto _ : benchmarkState) {
        view.updateGameState(showFull ? full.get() : opening.get());
        // When not alternating this stays true. When alternating it flips each pass: full,
        // opening, full, and so on.
        showFull = !alternates || !showFull;
    }
}

// One refresh of a tab per iteration: stepping back and forth by one
// position through the buttons of a finished game between two AIs.
void refreshGameView(benchmark::State& benchmarkState)
{
    const AiId nilId("00000000-0000-0000-0000-000000000000");
    // Both sides use the registered first-move AI, so the finished game is the same each run.
    const GamePlayer ai("Benchmark First Move", GamePlayerType::ai, "Benchmark First Move", Username("a"), nilId);
    auto game = std::make_shared<SingleGame>(0, ai, ai, true);
    game->start();
    // Waits up to 20000 ms for the game to finish, processing Qt events while it waits.
    if (!QTest::qWaitFor([&] { return game->isEnded() || game->isCanceled(); }, 20000)) {
        benchmarkState.SkipWithError("the game did not end");
        return;
    }
    SingleGameView view(game, nullptr);
    view.resize(480, 640);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        benchmarkState.SkipWithError("the view was not shown");
        return;
    }
    QPushButton* back = nullptr;
    QPushButton* forward = nullptr;
    // The step buttons are found by their "<" and ">" labels among the view's child buttons.
    for (QPushButton* button : view.findChildren<QPushButton*>()) {
        if (button->text() == "<") {
            back = button;
        } else if (button->text() == ">") {
            forward = button;
        }
    }
    bool stepBack = true;
    for (auto _ : benchmarkState) {
        (stepBack ? back : forward)->click();
        stepBack = !stepBack;
    }
    // Reports how many positions the finished game holds.
    benchmarkState.counters["positions"] = game->getStateCount();
}

BENCHMARK(readCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(updateGameState)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshGameView)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // An existing QT_QPA_PLATFORM setting wins; otherwise widgets render offscreen with no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Runs after QApplication is built, so the application sees the command-line arguments first.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return aiRegistered ? 0 : 1;
}
