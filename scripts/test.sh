#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test
# headless, then again under AddressSanitizer with UndefinedBehaviorSanitizer
# and under ThreadSanitizer, each in a build folder of its own, and fuzzes
# the protocol parser briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

build_and_test() {
    local folder=$1
    shift
    cmake -S . -B "build/$folder" -G Ninja -DTILVANE_WARNINGS_AS_ERRORS=ON "$@"
    cmake --build "build/$folder" -j "$jobs"
    ctest --test-dir "build/$folder" --output-on-failure -j "$jobs"
}

build_and_test dev -DCMAKE_BUILD_TYPE=RelWithDebInfo
# A short run of the protocol parser's fuzz target on top of the seeded tests.
bash scripts/fuzz.sh 20
build_and_test asan -DCMAKE_BUILD_TYPE=Debug -DTILVANE_SANITIZER=address,undefined -DTILVANE_BUILD_BENCHMARKS=OFF
build_and_test tsan -DCMAKE_BUILD_TYPE=Debug -DTILVANE_SANITIZER=thread -DTILVANE_BUILD_BENCHMARKS=OFF
