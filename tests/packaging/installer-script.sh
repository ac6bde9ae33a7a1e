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
  # a register, or the files directly in it: never a path typed in, $INSTDIR
  # or the data folder unchecked.
  grep -qE "icacls \"\\\$(0|R0)(\\\\\*)?\" " <<<"$line" || fail "an icacls on a folder not checked for links: $line"
  grep -qE '/T( |$)' <<<"$line" && fail "an icacls walks the tree by /T (into links below): $line"
done <<<"$rights"

# What the members of Users and the kiosk's account are given (by SID, as
# ${LZ_USERS_SID} and *$KioskSid stand for).
users_sid='(\$\{LZ_USERS_SID\}|\*S-1-5-32-545)'
kiosk_sid='\*\$KioskSid'
setrights="$(sed -n '/^Function LzSetRights/,/^FunctionEnd/p' <<<"$code")"
data_rights="$(sed -n '/^  \${If} \$1 == data/,/^  \${Else}/p' <<<"$setrights")"
grants="$(grep -oE "($users_sid|$kiosk_sid):[()A-Z,]+" <<<"$rights" || true)"
grep -qE "^$kiosk_sid:" <<<"$grants" || fail "the kiosk's account is given nothing: the kiosk cannot write its data"
while read -r grant; do
  [ -z "$grant" ] && continue
  perms="${grant#*:}"
  # Inherit-only: it reaches the files in the folder, not the folder itself.
  grep -qF '(IO)' <<<"$perms" && continue
  # On a folder itself: read and run, and add files; nothing that deletes,
  # renames or re-permissions it (M, F, W, D, DE, DC, WDAC, WO, AD, WA, WEA).
  rights_only="$(sed -E 's/\((OI|CI|NP)\)//g; s/[()]//g' <<<"$perms")"
  tr ',' '\n' <<<"$rights_only" | grep -qvxE 'RX|R|X|RD|REA|RA|RC|S|WD' &&
    fail "more than reading and adding files on a folder itself: $grant"
done <<<"$grants"
# The data folder's files are the kiosk's account's to change, nobody else's:
# what steers the kiosk (settings, placement, cached pictures) and the stored
# password. Users get nothing there, and lose what earlier installers gave.
grep -qE "$kiosk_sid:\(OI\)\(CI\)\(IO\)M" <<<"$data_rights" ||
  fail "the kiosk's account does not get Modify on the files in the data folder (inherit-only)"
grep -qE "$users_sid:" <<<"$(grep -v '/remove:g' <<<"$data_rights")" &&
  fail "Users are given rights in the data folder: $data_rights"
grep -qE "icacls \"\\\$0\" /remove:g $users_sid /L" <<<"$data_rights" ||
  fail "an upgrade leaves the rights earlier installers gave Users in the data folder"
grep -qE 'ReadRegStr \$3 HKLM "\$\{LZ_KEY\}" "CuentaKioscoSid"' <<<"$data_rights" &&
  grep -qE "icacls \"\\\$0\" /remove:g \*\\\$3 /L" <<<"$data_rights" ||
  fail "another kiosk account chosen keeps the earlier one's rights in the data folder"
# Files an account made there while Users could are given back: owner and
# rights of every entry directly in the data folder and its picture folders.
reclaim="$(sed -n '/^Function LzReclaimContents/,/^FunctionEnd/p' <<<"$code")"
grep -qE "icacls \"\\\$0\\\\\*\" /setowner \\\$\{LZ_ADMINS_SID\} /L" <<<"$reclaim" &&
  grep -qE "icacls \"\\\$0\\\\\*\" /reset /L" <<<"$reclaim" ||
  fail "the files already in the data folder keep their owners and rights: $reclaim"
# The same rules for the rights a new folder is made with (SDDL, in hex): the
# ACEs of Users or the kiosk's account without IO hold no DELETE (0x10000),
# WRITE_DAC (0x40000), WRITE_OWNER (0x80000), FILE_DELETE_CHILD (0x40),
# FILE_ADD_SUBDIRECTORY (0x4), FILE_WRITE_EA (0x10) or FILE_WRITE_ATTRIBUTES
# (0x100); the data folder's name the kiosk's account and not Users.
sddls="$(grep -oE 'LZ_(DATA|PROGRAM)_SDDL "[^"]*"' <<<"$code" || true)"
[ "$(grep -c . <<<"$sddls")" -eq 2 ] || fail "not one SDDL for each new folder: $sddls"
while read -r ace; do
  flags="$(cut -d';' -f2 <<<"$ace")" mask="$(cut -d';' -f3 <<<"$ace")"
  [[ "$flags" == *IO* ]] && continue
  [[ "$mask" =~ ^0x[0-9a-fA-F]+$ ]] || { fail "the right $mask in a new folder is not a mask"; continue; }
  (( mask & 0xD0154 )) && fail "Users or the kiosk's account may change a new folder itself: $ace"
done < <(grep -oE '\(A;[A-Z]*;[^;]*;;;(BU|\$KioskSid)\)' <<<"$sddls")
data_sddl="$(grep -F LZ_DATA_SDDL <<<"$sddls")"
grep -qF ';;;BU)' <<<"$data_sddl" && fail "a new data folder gives Users rights: $data_sddl"
grep -qF '(A;OICIIO;0x1301bf;;;$KioskSid)' <<<"$data_sddl" ||
  fail "a new data folder does not give the kiosk's account Modify on its files: $data_sddl"
grep -E 'LZ_(DATA|PROGRAM)_SDDL "' <<<"$code" | grep -vqE 'SDDL "D:PAI?\(' &&
  fail "a new folder inherits rights (its SDDL is not protected, D:P)"
# The account is named by the technician (a page, or /CUENTAKIOSCO=), the one
# that started the installer by default, checked to be a user account, and
# kept by an upgrade; the start at sign-in is that account's own, made in its
# Startup folder (from its profile, reached through no link), not every
# account's.
oninit="$(sed -n '/^Function .onInit/,/^FunctionEnd/p' <<<"$code")"
autostart="$(sed -n '/^Section \/o "Iniciar con Windows"/,/^SectionEnd/p' <<<"$code")"
startup="$(sed -n '/^Function LzMakeStartupLink/,/^FunctionEnd/p' <<<"$code")"
checks=(
  'code|^[[:space:]]*Page custom LzAccountPage LzAccountPageLeave|no page to choose the kiosk'"'"'s account'
  'code|GetOptions\} \$CMDLINE "/CUENTAKIOSCO="|the switch /CUENTAKIOSCO= is not read'
  'oninit|ReadRegStr \$KioskAccount HKLM "\$\{LZ_KEY\}" "CuentaKiosco"|an upgrade does not keep the kiosk'"'"'s account'
  'code|WriteRegStr HKLM "\$\{LZ_KEY\}" "CuentaKiosco" "\$KioskAccount"|the kiosk'"'"'s account is not recorded for the next upgrade'
  'code|wtsapi32::WTSQuerySessionInformationW|the default account is not the session'"'"'s (the one that started the installer)'
  'code|LookupAccountNameW.*\$KioskAccount|the kiosk'"'"'s account is not looked up'
  'code|\$\{AndIf\} \$3 = 1$|the kiosk'"'"'s account is not checked to be a user account (SidTypeUser)'
  'autostart|Call LzMakeStartupLink|no start at sign-in in the kiosk account'"'"'s Startup'
  'startup|CreateShortCut "\$KioskStartup\\\$\{LZ_STARTUP_LINK\}"|the start at sign-in is not made in the kiosk account'"'"'s Startup folder'
  'code|ProfileList\\\$0" "ProfileImagePath"|the kiosk account'"'"'s Startup folder is not taken from its own profile'
  'startup|GetFinalPathNameByHandleW|the account'"'"'s Startup folder is written to through links on its way'
)
for check in "${checks[@]}"; do
  IFS='|' read -r where pattern message <<<"$check"
  grep -qE -- "$pattern" <<<"${!where}" || fail "$message"
done
grep -qE 'SetShellVarContext all|\$SMSTARTUP' <<<"$autostart" &&
  fail "the start at sign-in is made for every account: $autostart"
# A chosen program folder's missing parents get its own rights, not the
# drive's inherited ones: no plain CreateDirectory makes them.
claim="$(sed -n '/^Function LzClaimFolder/,/^FunctionEnd/p' <<<"$code")"
grep -qE '^[[:space:]]*CreateDirectory ' <<<"$claim" && fail "LzClaimFolder makes parents with inherited rights"
grep -qF 'Call LzMakeParents' <<<"$claim" || fail "LzClaimFolder does not make the parents of a nested folder itself"
parents="$(sed -n '/^Function LzMakeParents/,/^FunctionEnd/p' <<<"$code")"
grep -qF 'Call LzMakeFolder' <<<"$parents" || fail "the parents are not made with the folder's own rights"
sed -n '/^Function LzMakeFolder/,/^FunctionEnd/p' <<<"$code" |
  grep -qF "ConvertStringSecurityDescriptorToSecurityDescriptorW(w r3" ||
  fail "LzMakeFolder does not make a folder with the rights in \$3"

# Inheritance removed and the administrators' full control, on both folders
# and the earlier layout's; the data folder's and the program's folder's own
# rights, set in the one place both go through.
inherits="$(grep -E '/inheritance:r /grant:r \$\{LZ_SYSTEM_SID\}:\(OI\)\(CI\)F \$\{LZ_ADMINS_SID\}:\(OI\)\(CI\)F' <<<"$rights" || true)"
[ "$(grep -c . <<<"$inherits")" -eq 3 ] ||
  fail "not three icacls that remove inheritance and give SYSTEM and Administrators full control: $inherits"
grep -qE "/inheritance:r /grant:r .* $kiosk_sid:\(RX,WD\) " <<<"$data_rights" ||
  fail "the data folder's own rights are not set whole (the kiosk's account: read, add files)"
grep -qE "/inheritance:r /grant:r .* $users_sid:\(OI\)\(CI\)RX " <<<"$setrights" ||
  fail "the program's folder's rights are not set whole (Users: read and execute)"
[ "$(grep -c '/setowner ${LZ_ADMINS_SID}' <<<"$rights")" -eq 3 ] ||
  fail "not the folders', the earlier layout's and the data folder's files' owner set to Administrators"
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
echo "$nsi: every icacls with /L on a checked folder, inheritance removed, no folder itself changed by Users or the kiosk's account; the data folder's files the kiosk account's alone, its own start at sign-in, nested parents made with the folder's rights; Spanish pages"
