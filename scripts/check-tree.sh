#!/usr/bin/env bash
# Checks that CI makes before building: the core never includes a window header, its folders include each
# other without a cycle (core/base includes no other folder), and every source file is as clang-format
# leaves it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
status=0
if grep -rn '#include[[:space:]]*["<]ui/' src/core; then
    echo "src/core includes ui/: the core must not depend on the windows." >&2
    status=1
fi
# Which folders of src/core each folder includes: "FOLDER USED" pairs.
uses=$(for dir in src/core/*/; do
    from=$(basename "$dir")
    { grep -ho '#include "core/[a-z]*/' "$dir"* || true; } | sed 's|#include "core/||; s|/$||' | sort -u |
        while read -r to; do if [ "$to" != "$from" ]; then echo "$from $to"; fi; done
done)
if echo "$uses" | grep '^base '; then
    echo "core/base includes another folder: it is the layer every other one stands on." >&2
    status=1
fi
# tsort names a cycle among the pairs it is given.
if [ -n "$uses" ] && ! echo "$uses" | tsort >/dev/null 2>/tmp/check-tree-cycle.$$; then
    cat /tmp/check-tree-cycle.$$ >&2
    echo "The folders of src/core include each other in a cycle." >&2
    status=1
fi
rm -f /tmp/check-tree-cycle.$$
files=$(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror $files; then
    echo "Some files are not formatted: run clang-format -i on them." >&2
    status=1
fi
exit $status
