# Helpers the Wine end-to-end tests share, on top of those of the Linux ones.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb-kiosk.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-kiosk.sh"

# copy_wine_prefix BASE DEST [CLIENT]: DEST becomes a copy of the prefix the
# fixture made in BASE (fonts mapped, the program installed with the Firebird
# client it carries), so each test starts from a clean installation without
# booting Wine again; with CLIENT "no" the installed client is taken away.
# Sets WINEPREFIX, WIN_KIOSK_DIR, WIN_KIOSK and WIN_DATA_DIR.
copy_wine_prefix() {
  local base="$1" dest="$2" client="${3:-yes}"
  rm -rf "$dest"
  cp -a "$base/prefix" "$dest"
  export WINEPREFIX="$dest" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
  windows_kiosk_paths
  # One Wine server for the test's every Wine call: each would otherwise start
  # one anew, which takes seconds on a loaded machine. It holds none of the
  # test's output open: CTest waits for that to close before the test ends.
  wineserver -p </dev/null >/dev/null 2>&1
  if [ "$client" = no ]; then
    rm -f "$WIN_KIOSK_DIR/fbclient.dll" "$WIN_KIOSK_DIR/firebird.msg"
  fi
}

# write_server_settings FOLDER DATABASE_BASE COMPANY PASSWORD: the demo's
# settings file in FOLDER (beside the Linux program, in the Windows program's
# data folder), signing in as SYSDBA with PASSWORD to the
# company under DATABASE_BASE ("127.0.0.1/PORT:/folder/"). In a Wine prefix's
# folder it is written as Windows writes it: in the ANSI code page 1252, lines
# ending in CR LF.
write_server_settings() {
  local folder="$1" base="$2" company="$3" password="$4" file="$1/LumbrazetalConfig.ini"
  write_demo_settings "$folder" "$base" "$company"
  sed -i -e "s|^passw=.*|passw=$(printf '%s' "$password" | base64 -w0)|" "$file"
  if [[ "$folder" == */drive_c/* ]]; then
    iconv -f UTF-8 -t CP1252 "$file" | sed 's/$/\r/' >"$file.new"
    mv "$file.new" "$file"
  fi
}

# shown_since MARK: the texts the program reported it left on the screen (its
# lz.screen lines, asked for with LZ_LOG_RULES or QT_LOGGING_RULES) since the
# state mark MARK, without their category.
shown_since() {
  awk -v mark="$1" 'NR > mark && sub(/^lz\.screen: /, "")' "$KIOSK_LOG"
}

# type_text TEXT: as the Linux tests' (typed into the focused box), but a text
# with letters beyond ASCII is pasted from the clipboard. xdotool types such a
# letter by binding it for a moment to a spare key; Wine maps a key back to its
# letter by the key's Windows key code, which every spare key shares, so each
# such letter after the first arrives as the first one ("báscula" became
# "bñscula"). Wine hands the pasted text to the program whole.
type_text() {
  if LC_ALL=C grep -q '[^ -~]' <<<"$1"; then
    # xclip serves the clipboard until another program takes it or the
    # display ends.
    printf '%s' "$1" | xclip -selection clipboard -i >/dev/null 2>&1
    xdotool key ctrl+v
  else
    xdotool type --delay 40 "$1"
  fi
}
