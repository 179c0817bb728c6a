#!/usr/bin/env bash
# Installs the Debian packages that are missing, skipping the install when all
# of them are present. With "program" only what building and running the
# program needs; otherwise also what the tests, the benchmarks, the fuzzing
# and the screenshots need.
set -euo pipefail

mode=${1:-all}

packages=(
    build-essential cmake ninja-build git
    libboost-system-dev libboost-date-time-dev
    qt6-base-dev libgl-dev fonts-dejavu-core
)
case $mode in
    program) ;;
    all)
        packages+=(
            libgtest-dev libgmock-dev libbenchmark-dev
            xvfb xauth x11-apps imagemagick xdotool
            clang libclang-rt-14-dev
        )
        ;;
    *)
        echo "Usage: $0 [program|all]" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing packages need root to install: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
