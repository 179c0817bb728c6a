#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test
# headless, then again under AddressSanitizer with UndefinedBehaviorSanitizer
# and under ThreadSanitizer, each in a build folder of its own, and fuzzes
# the protocol parser briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh all

jobs=$(nproc)

# Each preset builds in build/<preset> (see CMakePresets.json).
build_and_test() {
    local preset=$1
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
}

build_and_test dev
# A short run of the protocol parser's fuzz target on top of the seeded tests.
bash scripts/fuzz.sh 20
build_and_test asan
build_and_test tsan
