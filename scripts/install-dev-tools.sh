#!/usr/bin/env bash
# For developers who look at the windows by hand: a virtual screen, a window manager (without one,
# maximised windows keep their design size), a way to drive them and to take screenshots.
set -euo pipefail
"$(dirname "$0")/install-deps.sh" xvfb openbox xdotool imagemagick
