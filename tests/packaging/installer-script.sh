#!/usr/bin/env bash
# Reads the installer script CPack generated (cpack -G NSIS leaves it in the
# build folder) the way a reviewer would: which rights it grants and on what,
# where it installs, and that nothing of CPack's English texts is left.
#   installer-script.sh PROJECT.NSI
set -euo pipefail
nsi="$1"
[ -f "$nsi" ] || { echo "no $nsi: run cpack -G NSIS in the build folder first" >&2; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The script as NSIS reads it: comments and blank lines left out.
code="$(sed -e 's/^[[:space:]]*[;#].*//' -e '/^[[:space:]]*$/d' "$nsi")"

# Every command that changes rights: icacls, cacls, the AccessControl plugin.
rights="$(grep -iE 'icacls|cacls|AccessControl::' <<<"$code" || true)"
grants="$(grep -iE '/grant|GrantOn|SetOnFile' <<<"$rights" || true)"
[ "$(grep -c . <<<"$grants")" -eq 1 ] ||
  fail "expected exactly one grant, found: ${grants:-none}"
grep -qE 'icacls "\$DataFolder" /grant \$\{LZ_USERS_SID\}:\(OI\)\(CI\)M|icacls "\$DataFolder" /grant \*S-1-5-32-545:\(OI\)\(CI\)M' <<<"$grants" ||
  fail "the one grant is not Modify for Users on the data folder: $grants"
grep -q '/T' <<<"$grants" && fail "the grant reaches below the data folder by /T: $grants"
grep -qF 'StrCpy $DataFolder "$APPDATA\Lumbrazetal"' <<<"$code" ||
  fail "the data folder is not %ProgramData%\\Lumbrazetal"
grep -B3 'StrCpy $DataFolder' <<<"$code" | grep -q 'SetShellVarContext all' ||
  fail "the data folder is taken from the user's profile, not from ProgramData"
# The program's folder, or anything under it, never gets a right.
while read -r line; do
  grep -qE '\$INSTDIR|\$PROGRAMFILES|Program Files' <<<"$line" && fail "a right on the program's folder: $line"
done <<<"$grants"
# The one other rights command takes the earlier layout's grant away.
others="$(grep -viE '/grant' <<<"$rights" || true)"
while read -r line; do
  [ -z "$line" ] && continue
  grep -qE 'icacls "\$R0" /remove:g' <<<"$line" || fail "an unexpected rights command: $line"
done <<<"$others"

grep -qF 'InstallDir "$PROGRAMFILES64\Lumbrazetal"' <<<"$code" ||
  fail "the default folder is not under the 64-bit Program Files"
grep -qE '^[[:space:]]*InstallDirRegKey HKLM' <<<"$code" || fail "no InstallDirRegKey: an upgrade forgets the folder"
grep -qF '!insertmacro MUI_LANGUAGE "Spanish"' <<<"$code" || fail "the pages are not in Spanish"
[ "$(grep -c 'MUI_LANGUAGE' <<<"$code")" -eq 1 ] || fail "a language besides Spanish"
grep -qE '^[[:space:]]*BrandingText " "' <<<"$code" || fail "the Nullsoft branding line stays"
grep -qE 'CreateShortCut .*Uninstall\.lnk' <<<"$code" && fail "CPack's English \"Uninstall.lnk\" shortcut is made"
for english in "is already installed" "Do you want to uninstall" "Choose Install Location" \
               "Install Options" "Add to PATH"; do
  grep -qF "$english" <<<"$code" && fail "CPack's English text is left: $english"
done
for page in MUI_PAGE_LICENSE MUI_PAGE_COMPONENTS MUI_PAGE_DIRECTORY MUI_PAGE_FINISH; do
  grep -q "insertmacro $page" <<<"$code" || fail "no $page"
done
grep -qE '^[[:space:]]*Section "Cliente de Firebird"' <<<"$code" || fail "no \"Cliente de Firebird\" section, on by default"
grep -qE '^[[:space:]]*Section /o "Iniciar con Windows"' <<<"$code" || fail "no \"Iniciar con Windows\" section, off by default"
grep -qF '"Abrir Lumbrazetal ahora"' <<<"$code" || fail "no \"Abrir Lumbrazetal ahora\" on the finish page"
grep -qF '"Ver la guía"' <<<"$code" || fail "no \"Ver la guía\" on the finish page"
for switch in /INICIOAUTOMATICO /BORRARCONFIGURACION; do
  grep -qF "\"$switch\"" <<<"$code" || fail "the switch $switch is not read"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed on $nsi"
  exit 1
fi
echo "$nsi: one grant (Users, Modify, the data folder), none on the program's folder; Spanish pages"
