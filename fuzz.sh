#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS seconds (default 60), one after the other, printing each target's name. The
# seeds are in fuzz/corpus/<target>/, written by us; what the fuzzer finds on the way grows
# build-fuzz/corpus/<target>/, and an input that crashes, hangs or leaks is kept in build-fuzz/crashes/.
# Usage: ./fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-60}"
shift || true
"$root/scripts/install-deps.sh" clang libclang-rt-dev
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTALLIVO_FUZZ=ON >/dev/null
cmake --build "$root/build-fuzz" -j "$(nproc)"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for t in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$t" .cpp)"); done
fi
export QT_QPA_PLATFORM=offscreen
status=0
for name in "${targets[@]}"; do
    echo "== $name ($seconds s)"
    corpus="$root/build-fuzz/corpus/$name"
    crashes="$root/build-fuzz/crashes/$name"
    mkdir -p "$corpus" "$crashes"
    if ! "$root/build-fuzz/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$root/fuzz/corpus/$name" \
        2>"$root/build-fuzz/$name.log"; then
        echo "   $name: found a failure, see $crashes and build-fuzz/$name.log"
        status=1
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$root/build-fuzz/$name.log" | sed 's/^/   /' || true
done
exit $status
