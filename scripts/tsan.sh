#!/usr/bin/env bash
# Builds the tests that run threads (the e-invoice import reads on helper threads; the import window imports
# beside the window) with ThreadSanitizer into build-tsan/ and runs them: a data race fails the test that ran
# into it. The read-ahead runs with two helpers whatever the machine has, so that its threads always meet.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
dir="$root/build-tsan"
tests=(test_core_InvoiceTest test_core_InvoiceImportTest test_ui_InvoiceWindowTest)
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLIVO_TSAN=ON >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target tallivo-cli "${tests[@]}"
export QT_QPA_PLATFORM=offscreen
export TALLIVO_READ_AHEAD_HELPERS=2
# The toolkit is not built for the sanitizer: what happens inside its own libraries is not ours to judge.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp"
for t in "${tests[@]}"; do
    echo "== $t"
    "$dir/tests/$t"
done
