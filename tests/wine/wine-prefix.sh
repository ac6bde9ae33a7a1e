#!/usr/bin/env bash
# The Wine tests' common start, as a CTest fixture: a Wine prefix of their own
# in BASE/prefix with the installer run silently in it, and the Firebird client
# for tests in BASE/fbclient. The tests copy the prefix instead of booting Wine
# each (a boot takes about a minute and a half on a loaded machine).
#   wine-prefix.sh BASE INSTALLER
set -euo pipefail
base="$1" installer="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"
source "$here/../../scripts/wine-kiosk.sh"

[ -f "$installer" ] || { echo "no installer at $installer" >&2; exit 1; }
mkdir -p "$base"
wine_prefix "$base/prefix"
install_windows_kiosk "$installer"
[ ! -e "$WIN_KIOSK_DIR/fbclient.dll" ] || { echo "the installer ships fbclient.dll" >&2; exit 1; }
"$here/../../scripts/wine-fbclient" "$base/fbclient"
# The copies are taken from disk: let Wine write its registry there and end.
wineserver -w
echo "installed $installer into $WIN_KIOSK_DIR"
