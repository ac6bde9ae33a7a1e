#!/usr/bin/env bash
# The Wine tests' common start, as a CTest fixture: a fresh Wine prefix of their
# own in BASE/prefix, with no Firebird client anywhere, and the installer run in
# it silently with its defaults, as a technician's "/S" would: the program in
# the 64-bit Program Files with the Firebird client it carries, and the data
# folder. The tests copy the prefix instead of booting Wine each (a boot takes
# about a minute and a half on a loaded machine).
#   wine-prefix.sh BASE INSTALLER
set -euo pipefail
base="$1" installer="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"
source "$here/../../scripts/wine-kiosk.sh"

[ -f "$installer" ] || { echo "no $installer: run cpack -G NSIS in the build folder first" >&2; exit 1; }
mkdir -p "$base"
wine_prefix "$base/prefix"
clients() { find "$WINEPREFIX/drive_c" -iname fbclient.dll 2>/dev/null; }
[ -z "$(clients)" ] || { echo "the fresh prefix already has a Firebird client: $(clients)" >&2; exit 1; }
install_windows_kiosk "$installer"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for f in fbclient.dll firebird.msg licencias/IPLicense.txt licencias/IDPLicense.txt guia-del-operador.html \
         translations/qtbase_es.qm \
         desinstalar.exe; do
  [ -f "$WIN_KIOSK_DIR/$f" ] || fail "the installer put no $f in $WIN_KIOSK_DIR"
done
[ "$(clients)" = "$WIN_KIOSK_DIR/fbclient.dll" ] || fail "Firebird clients after the install: $(clients)"
[ -d "$WIN_DATA_DIR" ] || fail "the installer made no data folder $WIN_DATA_DIR"
[ ! -e "$WINEPREFIX/drive_c/Lumbrazetal" ] || fail "the installer made C:\\Lumbrazetal"
# The copies are taken from disk: let Wine write its registry there and end.
wineserver -w
[ "$failures" -eq 0 ] || exit 1
echo "installed $installer into $WIN_KIOSK_DIR, data folder $WIN_DATA_DIR"
