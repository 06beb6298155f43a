#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tallivo from its program folder build/Tallivo/.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh"
# The programs alone, without the test hooks: what a user runs.
TARGETS="tallivo tallivo-cli tallivo-cli-pagine tallivo_guide tallivo_password_store" "$root/scripts/build.sh" "$root/build" RelWithDebInfo -DTALLIVO_TEST_HOOKS=OFF
exec "$root/build/Tallivo/tallivo" "$@"
