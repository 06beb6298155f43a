#!/usr/bin/env bash
# Prints the build targets of the tests that `ctest ARGS` would run in the configured build folder DIR (one a
# line), so that a pass builds just what it runs: scripts/test-targets.sh build-tsan -L threads. A test is named
# after its target (tests/CMakeLists.txt, fuzz/CMakeLists.txt): LAYER.Name is test_LAYER_Name, fuzz.NAME is NAME.
set -euo pipefail
dir="$1"
shift
cd "$dir"
ctest --show-only=json-v1 "$@" | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tests"]:
    layer, name = t["name"].split(".", 1)
    print(name if layer == "fuzz" else "test_%s_%s" % (layer, name))'
