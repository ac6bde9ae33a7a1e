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
[ -n "$rights" ] || fail "no rights are set"
grep -qiE '\bcacls|AccessControl::' <<<"$rights" && fail "rights set by other means than icacls: $rights"
while read -r line; do
  [ -z "$line" ] && continue
  # icacls follows a link to its target unless told /L.
  grep -qE "icacls .*/L( |'|$)" <<<"$line" || fail "an icacls without /L: $line"
  # It names a folder held open and checked first (LzPin, LzClaimFolder), in
  # a register: never a path typed in, $INSTDIR or the data folder unchecked.
  grep -qE "icacls \"\\\$(0|R0)\" " <<<"$line" || fail "an icacls on a folder not checked for links: $line"
  grep -qE '/T( |$)' <<<"$line" && fail "an icacls walks the tree by /T (into links below): $line"
done <<<"$rights"

# What the members of Users are given (by SID, as ${LZ_USERS_SID} stands for).
users_sid='(\$\{LZ_USERS_SID\}|\*S-1-5-32-545)'
users_grants="$(grep -oE "$users_sid:[()A-Z,]+" <<<"$rights" || true)"
[ -n "$users_grants" ] || fail "Users are given nothing: the kiosk cannot write its data"
while read -r grant; do
  [ -z "$grant" ] && continue
  perms="${grant#*:}"
  # Inherit-only: it reaches the files in the folder, not the folder itself.
  grep -qF '(IO)' <<<"$perms" && continue
  # On a folder itself: read and run, and add files; nothing that deletes,
  # renames or re-permissions it (M, F, W, D, DE, DC, WDAC, WO, AD, WA, WEA).
  rights_only="$(sed -E 's/\((OI|CI|NP)\)//g; s/[()]//g' <<<"$perms")"
  tr ',' '\n' <<<"$rights_only" | grep -qvxE 'RX|R|X|RD|REA|RA|RC|S|WD' &&
    fail "Users get more than reading and adding files on a folder itself: $grant"
done <<<"$users_grants"
grep -qE "$users_sid:\(OI\)\(CI\)\(IO\)M" <<<"$rights" ||
  fail "Users do not get Modify on the files in the data folder (inherit-only)"
# The same rules for the rights a new folder is made with (SDDL, in hex):
# Users' ACEs without IO hold no DELETE (0x10000), WRITE_DAC (0x40000),
# WRITE_OWNER (0x80000), FILE_DELETE_CHILD (0x40), FILE_ADD_SUBDIRECTORY (0x4),
# FILE_WRITE_EA (0x10) or FILE_WRITE_ATTRIBUTES (0x100).
sddls="$(grep -oE 'LZ_(DATA|PROGRAM)_SDDL "[^"]*"' <<<"$code" || true)"
[ "$(grep -c . <<<"$sddls")" -eq 2 ] || fail "not one SDDL for each new folder: $sddls"
while read -r ace; do
  flags="$(cut -d';' -f2 <<<"$ace")" mask="$(cut -d';' -f3 <<<"$ace")"
  [[ "$flags" == *IO* ]] && continue
  [[ "$mask" =~ ^0x[0-9a-fA-F]+$ ]] || { fail "Users' right $mask in a new folder is not a mask"; continue; }
  (( mask & 0xD0154 )) && fail "Users may change a new folder itself: $ace"
done < <(grep -oE '\(A;[A-Z]*;[^;]*;;;BU\)' <<<"$sddls")
grep -E 'LZ_(DATA|PROGRAM)_SDDL "' <<<"$code" | grep -vqE 'SDDL "D:PAI?\(' &&
  fail "a new folder inherits rights (its SDDL is not protected, D:P)"

# Inheritance removed and the administrators' full control, on both folders
# and the earlier layout's; the data folder's and the program's folder's own
# rights, set in the one place both go through.
setrights="$(sed -n '/^Function LzSetRights/,/^FunctionEnd/p' <<<"$code")"
inherits="$(grep -E '/inheritance:r /grant:r \$\{LZ_SYSTEM_SID\}:\(OI\)\(CI\)F \$\{LZ_ADMINS_SID\}:\(OI\)\(CI\)F' <<<"$rights" || true)"
[ "$(grep -c . <<<"$inherits")" -eq 3 ] ||
  fail "not three icacls that remove inheritance and give SYSTEM and Administrators full control: $inherits"
grep -qE "/inheritance:r /grant:r .* $users_sid:\(RX,WD\) " <<<"$setrights" ||
  fail "the data folder's own rights are not set whole (Users: read, add files)"
grep -qE "/inheritance:r /grant:r .* $users_sid:\(OI\)\(CI\)RX " <<<"$setrights" ||
  fail "the program's folder's rights are not set whole (Users: read and execute)"
[ "$(grep -c '/setowner ${LZ_ADMINS_SID}' <<<"$rights")" -eq 2 ] ||
  fail "not both the folders' and the earlier layout's owner set to Administrators"
section="$(sed -n '/^Section "Lumbrazetal de precios"/,/^SectionEnd/p' <<<"$code")"
for kind in 'DataFolder:data' 'INSTDIR:program'; do
  tr '\n' ' ' <<<"$section" |
    grep -qE "StrCpy \\\$0 \\\$${kind%%:*} +StrCpy \\\$1 \"\\\$\{LZ_[A-Z]+_SDDL\}\" +Call LzClaimFolder +Push ${kind#*:} +Call LzSetRights" ||
    fail "the installation does not claim \$${kind%%:*} and set its rights (${kind#*:})"
done
# A folder is held open with no sharing for deleting (so nobody swaps it),
# opened without following a reparse point, and refused when it is one.
grep -qF "CreateFileW(w r0, i 0x20080, i 3, p 0, i 3, i 0x02200000, p 0)" <<<"$code" ||
  fail "LzPin does not open the folder without following links and without sharing it for deleting"
grep -qE 'IntOp \$3 \$5 & 0x400' <<<"$code" || fail "LzPin does not refuse reparse points"
# The earlier layout is taken only from the key that names it.
grep -qE 'FileExists "\$\{LZ_OLD_FOLDER\}\\lumbrazetal\.exe"' <<<"$code" &&
  fail "the earlier layout is recognised by a file any user can make"
# Borrar configuración deletes files directly in a folder checked first.
uninstall="$(sed -n '/^Section \/o "un.Borrar/,/^SectionEnd/p' <<<"$code")"
[ "$(grep -c 'LzDeleteWritten' <<<"$uninstall")" -eq 2 ] || fail "the uninstall's deletions changed: $uninstall"
grep --no-group-separator -B1 'LzDeleteWritten' <<<"$uninstall" | grep -v 'LzDeleteWritten' | grep -vqE '^\s*\$\{If\} \$1 == ours$' &&
  fail "the uninstall deletes in a folder it did not check"
deletes="$(sed -n '/^!macro LzDeleteWritten/,/^!macroend/p' <<<"$code" | grep -E '^\s*(Delete|RMDir)')"
grep -vqE '^\s*Delete "\$\{FOLDER\}\\[^\\"]+"$' <<<"$deletes" &&
  fail "the uninstall deletes other than files directly in the folder: $deletes"
# The running kiosk's end request is the one the program waits on.
program_name="$(grep -oE 'L"Local\\\\[^"]+"' "$(dirname "$0")/../../platform/EndRequestWin32.cpp" | sed -E 's/^L"Local\\\\//; s/"$//')"
grep -qF "!define LZ_END_REQUEST \"Local\\$program_name\"" <<<"$code" ||
  fail "the installer's end request is not the program's (Local\\$program_name)"

grep -qF 'InstallDir "$PROGRAMFILES64\Lumbrazetal"' <<<"$code" ||
  fail "the default folder is not under the 64-bit Program Files"
grep -qE '^[[:space:]]*InstallDirRegKey HKLM' <<<"$code" || fail "no InstallDirRegKey: an upgrade forgets the folder"
# The Spanish of Mexico: NSIS's "Spanish" is Spain's ("ordenador").
grep -qF '!insertmacro MUI_LANGUAGE "SpanishInternational"' <<<"$code" ||
  fail "the pages are not in the Spanish of Mexico (SpanishInternational)"
[ "$(grep -c 'MUI_LANGUAGE' <<<"$code")" -eq 1 ] || fail "a language besides Spanish"
grep -qiE 'ordenador|rat[oó]n' <<<"$code" && fail "Spain's \"ordenador\" or \"ratón\" in the installer's texts (Mexico says \"computadora\", \"mouse\")"
# Each choice of the components pages says what it is.
grep -q 'MUI_COMPONENTSPAGE_NODESC' <<<"$code" && fail "the components page shows no descriptions"
while read -r id; do
  [ -z "$id" ] && continue
  grep -qE "MUI_DESCRIPTION_TEXT \\\$\{$id\} \"[^\"]{20,}\"" <<<"$code" || fail "the component $id has no description"
done < <(grep -oE '^[[:space:]]*Section (/o )?"[^-][^"]*" +[A-Za-z]+' <<<"$code" | awk '{print $NF}')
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
echo "$nsi: every icacls with /L on a checked folder, inheritance removed, Users change no folder itself; Spanish pages"
