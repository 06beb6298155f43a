#!/usr/bin/env bash
# Configures and builds into build/ as RelWithDebInfo (optimised, with debug information), or into
# the folder and with the build type given. TALLIVO_WERROR=1 makes every compiler warning an error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
type="${2:-RelWithDebInfo}"
werror=OFF
[ "${TALLIVO_WERROR:-0}" = 1 ] && werror=ON
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror" >/dev/null
cmake --build "$dir" -j "$(nproc)"
