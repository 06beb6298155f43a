#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS seconds (default 60), one after the other, printing each target's name. The
# seeds are in fuzz/corpus/<target>/, written by us; what the fuzzer finds on the way grows
# build-fuzz/corpus/<target>/, and an input that crashes, leaks or takes longer than FUZZ_TIMEOUT seconds
# (default 2; an input of at most 64 KiB, 256 KiB for the e-invoice reader, takes milliseconds) is kept in
# build-fuzz/crashes/ and fails the run: a slow input is a finding as a crash is. JOBS=N limits the build's
# parallel jobs.
# Usage: ./fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-60}"
shift || true
"$root/scripts/install-deps.sh" clang libclang-rt-dev
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTALLIVO_FUZZ=ON >/dev/null
cmake --build "$root/build-fuzz" -j "${JOBS:-$(nproc)}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for t in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$t" .cpp)"); done
fi
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
for name in "${targets[@]}"; do
    echo "== $name ($seconds s)"
    corpus="$root/build-fuzz/corpus/$name"
    crashes="$root/build-fuzz/crashes/$name"
    mkdir -p "$corpus" "$crashes"
    max_len=65536
    # The e-invoice reader gets room for a flood of attributes big enough to keep an unguarded XML reader busy
    # for seconds (its seed has one).
    [ "$name" = fuzz_fatturapa ] && max_len=262144
    if ! "$root/build-fuzz/fuzz/$name" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-2}" \
        -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" \
        "$root/fuzz/corpus/$name" 2>"$root/build-fuzz/$name.log"; then
        echo "   $name: found a failure, see $crashes and build-fuzz/$name.log"
        status=1
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$root/build-fuzz/$name.log" | sed 's/^/   /' || true
done
exit $status
