#!/usr/bin/env bash
# Checks that CI makes before building: the core never includes a window header, and every source
# file is as clang-format leaves it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
status=0
if grep -rn '#include[[:space:]]*["<]ui/' src/core; then
    echo "src/core includes ui/: the core must not depend on the windows." >&2
    status=1
fi
files=$(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror $files; then
    echo "Some files are not formatted: run clang-format -i on them." >&2
    status=1
fi
exit $status
