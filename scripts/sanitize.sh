#!/usr/bin/env bash
# Builds the tests into build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole
# suite there: any report fails the test that caused it. Only what the suite runs is built (no benchmarks, no
# tools). JOBS=N limits the parallel jobs (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
dir="$root/build-sanitize"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLIVO_SANITIZE=ON -DTALLIVO_TEST_HOOKS=ON >/dev/null
mapfile -t targets < <("$root/scripts/test-targets.sh" "$dir")
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target tallivo tallivo-cli tallivo-cli-pagine "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=99"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$dir"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
