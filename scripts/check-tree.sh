#!/usr/bin/env bash
# Checks that CI makes before building: the core never includes a window header, the folders of the core and
# of the windows include each other without a cycle (each base includes no other folder, nothing includes the
# windows' roof), no path leaves the project, and every source file is as clang-format leaves it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
status=0
if grep -rn '#include[[:space:]]*["<]ui/' src/core; then
    echo "src/core includes ui/: the core must not depend on the windows." >&2
    status=1
fi
# The folders of the core that draw pages link QtGui and QtSvg (src/CMakeLists.txt names them); tallivo-cli links the
# rest of the core alone, so no other folder of the core includes them.
page_folders=$(sed -n 's/^set(TALLIVO_PAGE_FOLDERS \(.*\))$/\1/p' src/CMakeLists.txt)
if [ -z "$page_folders" ]; then
    echo "src/CMakeLists.txt names no folders that draw pages (TALLIVO_PAGE_FOLDERS)." >&2
    status=1
else
    excluded=$(for f in $page_folders; do echo "--exclude-dir=$f"; done)
    # shellcheck disable=SC2086
    if grep -rnE "#include[[:space:]]*\"core/(${page_folders// /|})/" $excluded src/core; then
        echo "A folder of the core that draws no pages includes one that does (${page_folders}): tallivo-cli would" \
            "need QtGui." >&2
        status=1
    fi
    # Of the terminal's sources, only cli/pages (tallivo-cli-pagine's) draws.
    if grep -rnE "#include[[:space:]]*\"core/(${page_folders// /|})/" --exclude-dir=pages src/cli; then
        echo "src/cli includes a folder that draws pages outside src/cli/pages: tallivo-cli would need QtGui." >&2
        status=1
    fi
fi
# The folders of a layer (src/core, src/ui) include each other without a cycle; its base folder includes no
# other folder of the layer, and nothing includes its roof (ui/shell, which may include every window).
check_layer() {
    local layer=$1 base=$2 roof=$3 uses
    # Which folders of the layer each folder includes: "FOLDER USED" pairs.
    uses=$(for dir in src/$layer/*/; do
        from=$(basename "$dir")
        { grep -ho "#include \"$layer/[a-z]*/" "$dir"* || true; } | sed "s|#include \"$layer/||; s|/\$||" | sort -u |
            while read -r to; do if [ "$to" != "$from" ]; then echo "$from $to"; fi; done
    done)
    if echo "$uses" | grep "^$base "; then
        echo "$layer/$base includes another folder: it is the layer every other one stands on." >&2
        status=1
    fi
    if [ -n "$roof" ] && echo "$uses" | grep " $roof\$"; then
        echo "$layer/$roof is the roof: no other folder includes it." >&2
        status=1
    fi
    # tsort names a cycle among the pairs it is given.
    if [ -n "$uses" ] && ! echo "$uses" | tsort >/dev/null 2>/tmp/check-tree-cycle.$$; then
        cat /tmp/check-tree-cycle.$$ >&2
        echo "The folders of src/$layer include each other in a cycle." >&2
        status=1
    fi
    rm -f /tmp/check-tree-cycle.$$
}
check_layer core base ""
check_layer ui base shell
# A clone builds and tests on its own: nothing tracked reaches outside the project's folder.
if git grep -nE '\.\./shared|(SOURCE_DIR|BINARY_DIR|root)\}?"?/\.\.(/|"|$)' -- ':!README.md' ':!scripts/check-tree.sh'; then
    echo "A path leaves the project: a clone in a folder with no neighbours must build and test." >&2
    status=1
fi
# Every test program ends through TALLIVO_TEST_MAIN and skips through TALLIVO_SKIP, so that ctest sees a skip as
# one; the tests include <QTest>, not the whole module.
if git grep -nE '\bQSKIP\(|\bQTEST_(GUILESS_|APPLESS_)?MAIN\(|#include <QtTest>' -- tests ':!tests/support/TestMain.h'; then
    echo "Tests end through TALLIVO_TEST_MAIN, skip through TALLIVO_SKIP and include <QTest>." >&2
    status=1
fi
files=$(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror $files; then
    echo "Some files are not formatted: run clang-format -i on them." >&2
    status=1
fi
exit $status
