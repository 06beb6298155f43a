#!/usr/bin/env bash
# Builds in release mode and runs the benchmarks of bench/.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh" libbenchmark-dev
"$root/scripts/build.sh" "$root/build-release" Release -DTALLIVO_TEST_HOOKS=ON -DTALLIVO_TESTS=OFF
export QT_QPA_PLATFORM=offscreen
for b in "$root"/build-release/bench/bench_*; do
    # bench_*_autogen folders sit beside the programs
    if [ -f "$b" ] && [ -x "$b" ]; then
        "$b" "$@"
    fi
done
