// Lines parsed and messages formatted per second for a mix like a busy
// session's, beside the cost of only copying each line into a string.
#include "AiAvailableMessage.hpp"
#include "GameMoveMessage.hpp"
#include "GameRequestMessage.hpp"
#include "OthelloHelloMessage.hpp"
#include "OthelloMessageFormatter.hpp"
#include "OthelloMessageParser.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds 12 messages: eight GAME_MOVE messages with moves (0,7), (1,6) … (7,0), then two AI
// offers, one game request and one hello carrying five AI names.
std::vector<std::unique_ptr<OthelloMessage>> makeMix()
{
    const GameId gameId("6f1c2a7e-93b4-4d0a-8c55-1e2f3a4b5c6d");
    std::vector<std::unique_ptr<OthelloMessage>> mix;
    for (int i = 0; i < 8; ++i) {
        mix.push_back(std::make_unique<GameMoveMessage>(gameId, i, 7 - i));
    }
    mix.push_back(std::make_unique<AiAvailableMessage>(AiId("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"),
                                                       Username("alice_42"), AiName("Minimax depth 6")));
    mix.push_back(std::make_unique<AiAvailableMessage>(AiId("1a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"), Username("bob"),
                                                       AiName("Greedy corners")));
    mix.push_back(std::make_unique<GameRequestMessage>(gameId, AiName("Minimax depth 6"), true, Username("carol"),
                                                       AiName("Alpha-beta with opening book")));
    mix.push_back(std::make_unique<OthelloHelloMessage>(
        ProtocolVersion(2), Username("dave_the_player"),
        std::vector<AiName>{AiName("Greedy"), AiName("Minimax depth 4"), AiName("Minimax depth 6"),
                            AiName("Random mover"), AiName("Edge lover")}));
    return mix;
}

std::vector<std::string> makeLines()
{
    // The lines come from the formatter, so the parser is fed exactly what the formatter writes.
    OthelloMessageFormatter formatter;
    std::vector<std::string> lines;
    for (const auto& message : makeMix()) {
        lines.push_back(formatter.format(*message));
    }
    return lines;
}

void BM_CopyLines(benchmark::State& state)
{
    // The lines are built before the timed loop, so setup is not measured.
    const std::vector<std::string> lines = makeLines();
    for (auto _ : state) {
        for (const std::string& line : lines) {
            std::string copy(line);
            benchmark::DoNotOptimize(copy.data());
            // ClobberMemory makes the copy's writes count as done, so the copy cannot be dropped.
            benchmark::ClobberMemory();
        }
    }
    // Items are iterations times 12 lines, which puts this baseline on the same per-line scale as
    // parsing and formatting.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_CopyLines);

void BM_ParseLines(benchmark::State& state)
{
    const std::vector<std::string> lines = makeLines();
    // One parser is reused for every line and every iteration.
    OthelloMessageParser parser;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            // Each parsed message is freed at the end of its loop pass, so allocation and
            // destruction are both timed.
            std::unique_ptr<OthelloMessage> message = parser.parse(line);
            benchmark::DoNotOptimize(message.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_ParseLines);

void BM_FormatMessages(benchmark::State& state)
{
    const std::vector<std::unique_ptr<OthelloMessage>> mix = makeMix();
    OthelloMessageFormatter formatter;
    for (auto _ : state) {
        for (const auto& message : mix) {
            // The formatted string is built and freed on each pass, so its allocation is part of
            // the cost.
            std::string line = formatter.format(*message);
            benchmark::DoNotOptimize(line.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mix.size()));
}
BENCHMARK(BM_FormatMessages);

} // namespace

BENCHMARK_MAIN();
