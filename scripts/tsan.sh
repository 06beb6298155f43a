#!/usr/bin/env bash
# Builds the tests that run threads (label "threads": the e-invoice batch and its journal, and every window that
# works beside itself) with ThreadSanitizer into build-tsan/ and runs them: a data race fails the test that ran
# into it. Only those tests and the programs they start are built. The read-ahead runs with two helpers whatever
# the machine has, so that its threads always meet.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
dir="$root/build-tsan"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLIVO_TSAN=ON -DTALLIVO_TEST_HOOKS=ON >/dev/null
mapfile -t targets < <("$root/scripts/test-targets.sh" "$dir" -L threads)
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target tallivo tallivo-cli tallivo-cli-pagine "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
export TALLIVO_READ_AHEAD_HELPERS=2
# The toolkit is not built for the sanitizer: what happens inside its own libraries is not ours to judge. The window
# tests start helper programs (pdftotext, the spreadsheet reader) once the windows' threads run: the child of such a
# fork only sets itself up and runs its program, so it may go on (die_after_fork=0).
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 die_after_fork=0 suppressions=$root/scripts/tsan.supp"
cd "$dir"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" -L threads "$@"
