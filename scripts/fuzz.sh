#!/usr/bin/env bash
# Builds the protocol parser's libFuzzer target with clang and runs it for the
# given number of seconds (default 20). The working corpus lives in the build
# folder and grows from the seeds in fuzz/corpus across runs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
build=build/fuzz

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j 4

mkdir -p "$build/corpus" "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# libFuzzer reports every new input; keep that in a log and show the outcome.
if ! "$build/OthelloMessageParserFuzz" \
    -max_total_time="$seconds" \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -max_len=4096 \
    -print_final_stats=1 \
    -dict=fuzz/protocol.dict \
    -artifact_prefix="$build/artifacts/" \
    "$build/corpus" fuzz/corpus > "$build/fuzz.log" 2>&1; then
    cat "$build/fuzz.log"
    echo "The protocol parser's fuzz target failed; see $build/artifacts/." >&2
    exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "$build/fuzz.log"
