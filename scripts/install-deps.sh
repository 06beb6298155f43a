#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the program need and is missing,
# and any further package named on the command line.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config clang-format ccache python3
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev qt6-translations-l10n libgl-dev
    fonts-liberation fonts-dejavu-core
    poppler-utils util-linux libxml2-utils libxml2-dev unzip shared-mime-info
    zlib1g-dev libisal-dev libssl-dev libfontconfig-dev
    dpkg-dev desktop-file-utils appstream
    "$@"
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installo i pacchetti mancanti: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
