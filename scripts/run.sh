#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with the example
# AI plug-in. Arguments are passed on: further AI plug-in paths, or Qt options.
set -euo pipefail
cd "$(dirname "$0")/.."

# Checked first: without a display, installing and building would be for nothing.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    echo "run.sh: no display found (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are all unset): the desktop program needs a graphical session. Nothing was installed or built." >&2
    exit 1
fi

bash scripts/setup.sh program
cmake --preset release
cmake --build --preset release -j "$(nproc)"

program=build/release/src/host/tilvane
example_plugin=build/release/src/example_plugin/libtilvane_example_ai.so
# The example AI plug-in comes first; further plug-in paths may follow.
exec "$program" "$example_plugin" "$@"
