#!/usr/bin/env bash
# Installs what is missing, builds with the test hooks, and runs the whole test suite headless.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
# The tests read exported files back with a real spreadsheet program, which the program itself does not need.
"$root/scripts/install-deps.sh" libreoffice-calc-nogui
"$root/scripts/build.sh" "$root/build" RelWithDebInfo -DTALLIVO_TEST_HOOKS=ON
export QT_QPA_PLATFORM=offscreen
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"
