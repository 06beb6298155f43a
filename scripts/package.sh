#!/usr/bin/env bash
# Builds a release into build-package/ and the Debian package of it (build-package/tallivo_*.deb), with both
# executables (and tallivo-cli-pagine, which draws tallivo-cli's pages, in /usr/libexec/tallivo), the guide, the initial password store, the desktop entry, the icons, the AppStream metadata and
# the manual page of tallivo-cli. Install it with: sudo apt install ./build-package/tallivo_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" dpkg-dev desktop-file-utils appstream
"$root/scripts/build.sh" "$root/build-package" Release -DTALLIVO_TEST_HOOKS=OFF
cd "$root/build-package"
rm -f tallivo_*.deb
cpack -G DEB
desktop-file-validate "$root/packaging/it.tallivo.Tallivo.desktop"
appstreamcli validate --no-net "$root/packaging/it.tallivo.Tallivo.metainfo.xml"
ls "$root"/build-package/tallivo_*.deb
