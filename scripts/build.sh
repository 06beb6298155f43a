#!/usr/bin/env bash
# Configures and builds into build/ as RelWithDebInfo (optimised, with debug information), or into the folder and
# with the build type given; further arguments go to CMake's configuration (-DTALLIVO_TEST_HOOKS=ON for the test
# build). TALLIVO_WERROR=1 makes every compiler warning an error. TARGETS="a b" builds those targets alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
type="${2:-RelWithDebInfo}"
shift 2 || shift $#
werror=OFF
[ "${TALLIVO_WERROR:-0}" = 1 ] && werror=ON
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror" "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$dir" -j "$(nproc)" ${TARGETS:+--target $TARGETS}
