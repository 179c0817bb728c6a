#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with the example
# AI plug-in. Arguments are passed on: further AI plug-in paths, or Qt options.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

program=build/release/src/host/tilvane
example_plugin=build/release/src/example_plugin/libtilvane_example_ai.so
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    echo "No display found (DISPLAY is not set): the desktop program needs a graphical session." >&2
    exit 1
fi
# The example AI plug-in comes first; further plug-in paths may follow.
exec "$program" "$example_plugin" "$@"
