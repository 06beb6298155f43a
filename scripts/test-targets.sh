#!/usr/bin/env bash
# Prints the build targets of the tests that `ctest ARGS` would run in the configured build folder DIR (one a
# line), so that a pass builds just what it runs: scripts/test-targets.sh build-tsan -L threads
set -euo pipefail
dir="$1"
shift
cd "$dir"
ctest --show-only=json-v1 "$@" | python3 -c '
import json, os, sys
names = {os.path.basename(t["command"][0]) for t in json.load(sys.stdin)["tests"] if t.get("command")}
print("\n".join(sorted(names)))'
