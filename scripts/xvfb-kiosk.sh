# Helpers to run the kiosk under a private Xvfb and type at it as a
# keyboard-wedge scanner does. Sourced by scripts/demo and the end-to-end test.

# kiosk_installation PROGRAM FIXTURE_TOOL WORK COMPANY: a fresh WORK folder with
# the program in WORK/kiosk and a stand-in Microsip installation of COMPANY in
# WORK/datos; prints the data folder.
kiosk_installation() {
  local program="$1" fixture="$2" work="$3" company="$4"
  rm -rf "$work"
  mkdir -p "$work/kiosk"
  cp "$program" "$work/kiosk/lumbrazetal"
  "$fixture" install "$work/datos" "$company"
}

# configured_installation PROGRAM FIXTURE_TOOL WORK COMPANY: the same, with the
# demo's settings file beside the program.
configured_installation() {
  local data
  data="$(kiosk_installation "$@")"
  write_demo_settings "$3/kiosk" "$data" "$4"
}

# write_demo_settings FOLDER DATA_FOLDER COMPANY: the settings file beside the
# program, signing in as SYSDBA with "masterkey" (which the embedded engine
# does not check; the operator types it to leave the kiosk or sign in to "conf").
write_demo_settings() {
  local folder="$1" data="$2" company="$3"
  cat > "$folder/LumbrazetalConfig.ini" <<INI
[Lumbrazetal]
Empresa=$company
DB=${data}$company.fdb
DBM=${data}System/Metadatos.fdb
Usuario=$(printf '%s' SYSDBA | base64 -w0)
passw=$(printf '%s' masterkey | base64 -w0)
Precio=Precio de lista
ClienteID=1
TextoOferta=¡Oferta!
MostrarSuma=S
MostrarDescr=S
FontNom=Liberation Sans
SizeFontNom=26
ColFontNom=clNavy
StyFontNom=TFFF
FontPre=Liberation Sans
SizeFontPre=60
ColFontPre=clGreen
StyFontPre=TFFF
FontUni=Liberation Sans
SizeFontUni=18
FontTot=Liberation Sans
SizeFontTot=16
FontNor=Liberation Sans
SizeFontNor=20
ColFontNor=clMaroon
FontOferta=Liberation Sans
SizeFontOferta=26
ColFontOferta=clRed
StyFontOferta=TFFF
[Imagenes]
SegsEntre=5
SegsIniciar=60
INI
  chmod 600 "$folder/LumbrazetalConfig.ini"
}

# start_xvfb [WIDTHxHEIGHT]: a private X server (1280x800 unless given); sets DISPLAY and XVFB_PID.
start_xvfb() {
  local n size="${1:-1280x800}"
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR="$(mktemp -d)"
    export XDG_RUNTIME_DIR
  fi
  # A display number of our own: the first whose lock we can take. mkdir is
  # atomic, so two runs side by side never take the same one.
  for n in $(seq 90 189); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    mkdir "/tmp/.lz-xvfb-$n" 2>/dev/null && break
  done
  XVFB_CLAIM="/tmp/.lz-xvfb-$n"
  # -noreset: by default the server resets when its last client leaves, and
  # a program connecting during the reset (the kiosk right after a probe of
  # xdotool, or the instance a restart starts as the old one ends) is refused.
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}

# kiosk_window: prints the id of the kiosk's visible window; the splash, shown
# before it for two seconds, does not count.
kiosk_window() {
  local w
  for w in $(xdotool search --onlyvisible --name "Lumbrazetal" 2>/dev/null); do
    if ! xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: 357x361"; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# await PID WHAT COMMAND...: runs the command every 0.1 s until it succeeds, for
# 30 s at most, while the process PID lives.
await() {
  local pid="$1" what="$2"
  shift 2
  for _ in $(seq 300); do
    "$@" && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the program ended before $what showed" >&2
      [ -s "${KIOSK_LOG:-}" ] && tail -n 20 "$KIOSK_LOG" | sed 's/^/    /' >&2
      return 1
    fi
    sleep 0.1
  done
  echo "$what did not appear" >&2
  return 1
}

# launch_kiosk PLATFORM PROGRAM: starts it on that Qt platform with its state
# lines on, its standard error going to KIOSK_LOG beside it; sets KIOSK_PID.
launch_kiosk() {
  KIOSK_LOG="$(dirname "$2")/stderr.log"
  QT_QPA_PLATFORM="$1" QT_MESSAGE_PATTERN='%{if-category}%{category}: %{endif}%{message}' \
    QT_LOGGING_RULES="${QT_LOGGING_RULES:+$QT_LOGGING_RULES;}lz.state.debug=true" \
    "$2" 2>"$KIOSK_LOG" &
  KIOSK_PID=$!
}

# state_mark: how many lines the kiosk's log holds now; taken before a keystroke,
# it lets await_state look only at what the keystroke brought.
state_mark() {
  wc -l <"$KIOSK_LOG"
}

# await_state STATE [MARK]: waits until the kiosk KIOSK_PID reports STATE in
# its log after its first MARK lines (0 unless given), for 60 s at most; fails
# at once when the program ends first.
await_state() {
  local state="$1" mark="${2:-0}" until=$((SECONDS + 60))
  until awk -v mark="$mark" -v line="lz.state: $state" \
    'NR > mark && $0 == line { found = 1; exit } END { exit !found }' "$KIOSK_LOG"; do
    if ! kill -0 "$KIOSK_PID" 2>/dev/null; then
      echo "the program ended before \"$state\"; its log ends:" >&2
      tail -n 20 "$KIOSK_LOG" | sed 's/^/    /' >&2
      return 1
    fi
    if [ "$SECONDS" -ge "$until" ]; then
      echo "the program did not report \"$state\" within 60 s; its log ends:" >&2
      tail -n 20 "$KIOSK_LOG" | sed 's/^/    /' >&2
      return 1
    fi
    sleep 0.05
  done
}

# wait_kiosk [MARK [STATE]]: waits for the window of the kiosk KIOSK_PID, then
# for STATE in its log after its first MARK lines; by default "kiosk ready", the
# end of its start sequence (the company attached, its procedures installed,
# the window at its size).
wait_kiosk() {
  await "$KIOSK_PID" "the kiosk window" kiosk_window >/dev/null || return 1
  await_state "${2:-kiosk ready}" "${1:-0}"
}

# start_kiosk PROGRAM [STATE]: starts it under X and waits for its window and
# STATE ("kiosk ready" unless given); sets KIOSK_PID and KIOSK_LOG.
start_kiosk() {
  launch_kiosk xcb "$1"
  wait_kiosk 0 "${2:-kiosk ready}"
}

# scan CODE: types the code and Enter, as a scanner does, and waits until the
# result is painted.
scan() {
  local mark
  mark="$(state_mark)"
  xdotool type --delay 10 "$1"
  xdotool key Return
  await_state "result shown" "$mark" || return 1
  x_settle
}

# x_settle: the X server takes a painted picture in its own time; a picture of
# the screen taken right after the paint may still miss it.
x_settle() {
  sleep 0.1
}

# ended_within_5s PID: true once the process has ended, false when it still
# runs 5 s later.
ended_within_5s() {
  local pid="$1"
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# stop_pid PID: asks the process to end with SIGTERM (the kiosk then closes its
# window the normal way, keeping its placement), and kills it only when it has
# not ended within 5 s.
stop_pid() {
  local pid="$1"
  kill "$pid" 2>/dev/null || return 0
  if ended_within_5s "$pid"; then
    wait "$pid" 2>/dev/null || true
    return 0
  fi
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  return 0
}

stop_kiosk_and_xvfb() {
  [ -n "${KIOSK_PID:-}" ] && stop_pid "$KIOSK_PID"
  [ -n "${XVFB_PID:-}" ] && stop_pid "$XVFB_PID"
  [ -n "${XVFB_CLAIM:-}" ] && { rmdir "$XVFB_CLAIM" 2>/dev/null || true; }
  return 0
}

# write_program_data FIXTURE_TOOL FOLDER DATA_FOLDER: Microsip's connection list
# naming the installation in DATA_FOLDER as "Local", in FOLDER/xdg, and the XDG
# variables that lead the program's discovery there.
write_program_data() {
  local fixture="$1" folder="$2" data="$3"
  "$fixture" programdata "$folder/xdg/etc" "$folder/xdg/data" Local "$data"
  export XDG_CONFIG_DIRS="$folder/xdg/etc" XDG_DATA_HOME="$folder/xdg/data"
}

# window_of PID NAME: prints the id of the visible window of that name that the
# process shows; fails while there is none.
window_of() {
  xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1 | grep .
}

# type_text TEXT: types it into the focused box, as an operator does.
type_text() {
  xdotool type --delay 40 "$1"
}

# press KEY...: keys as an operator presses them.
press() {
  xdotool key --delay 100 "$@"
}

# fill_setup_dialog DIALOG_PNG [USER PASSWORD [CONNECTION_KEY]]: at the setup
# dialog the first run opens (its "setup ready" seen), signs in (SYSDBA,
# masterkey unless given) through the connection it preselects, or through the
# one CONNECTION_KEY (its first letter) picks in the connection box, or through
# the connection CONNECTION_KEY types there when it is longer, connects,
# picks the company, the price list "Precio de lista" and the walk-in customer
# "Público en general" with the keyboard alone, and saves a picture of the
# filled dialog.
fill_setup_dialog() {
  local shot="$1" user="${2:-SYSDBA}" password="${3:-masterkey}" connection="${4:-}" dialog mark
  dialog="$(await "$KIOSK_PID" "the setup dialog" window_of "$KIOSK_PID" "Quelvara Punto de Venta")"
  # No window manager hands out the focus: give it to the dialog as a click would.
  xdotool windowfocus --sync "$dialog"
  # Keys that only move the focus or fill a box wait in the X queue for their
  # turn; the connect and the picture need the program's work done.
  type_text "$user"
  press Return            # user name -> connection
  if [ "${#connection}" -gt 1 ]; then
    type_text "$connection"
  elif [ -n "$connection" ]; then
    press "$connection"
  fi
  press Return            # connection -> password
  type_text "$password"
  press Return            # password -> "&Conectar"
  mark="$(state_mark)"
  press space             # connect: lists the companies and opens the first
  await_state "setup connected" "$mark" || return 1
  press Tab               # the company list, its first company chosen
  mark="$(state_mark)"
  press Tab P             # "Precio de lista", found by its first letter
  await_state "setup price list chosen" "$mark" || return 1
  mark="$(state_mark)"
  press Tab P             # "Público en general", likewise
  await_state "setup customer chosen" "$mark" || return 1
  x_settle
  import -window "$dialog" "$shot"
}

# first_run_setup PROGRAM DIALOG_PNG [USER PASSWORD [CONNECTION_KEY]]: fills
# the setup dialog the first run opens (start_kiosk PROGRAM "setup ready") as
# fill_setup_dialog does and presses "&Guardar". The program
# starts a new instance of itself and ends; KIOSK_PID becomes the new instance,
# once its kiosk is ready.
first_run_setup() {
  local program="$1" mark
  fill_setup_dialog "$2" "${3:-SYSDBA}" "${4:-masterkey}" "${5:-}" || return 1
  mark="$(state_mark)"
  press alt+g
  await_restart "$mark" pgrep -x -f "$program"
}

# await_restart MARK INSTANCES_COMMAND...: once the kiosk KIOSK_PID started a
# new instance of itself, which the command lists among the running ones, and
# ended, makes KIOSK_PID the new instance and waits for its kiosk to be ready
# after the log's first MARK lines.
await_restart() {
  local mark="$1" old="$KIOSK_PID" new=""
  shift
  for _ in $(seq 300); do
    new="$("$@" | grep -vx "$old" | head -1)" || true
    [ -n "$new" ] && ! kill -0 "$old" 2>/dev/null && break
    new=""
    sleep 0.1
  done
  wait "$old" 2>/dev/null || true
  [ -n "$new" ] || { echo "the program did not restart itself" >&2; return 1; }
  # The new instance writes to the same log: it inherits the standard error.
  KIOSK_PID="$new"
  wait_kiosk "$mark"
}

# fail MESSAGE: a check of a test failed; finish PICTURES PASSED ends the test,
# with the count of failed checks and where PICTURES are when one failed, with
# PASSED otherwise.
# shows WHAT ELEMENT TEXT: the last result put TEXT in ELEMENT, as the kiosk
# reports it with QT_LOGGING_RULES="lz.screen.debug=true".
shows() {
  local got
  got="$(grep "^lz.screen: $2 " "$KIOSK_LOG" | tail -n 1 | sed "s/^lz.screen: $2 //")"
  [ "$got" = "$3" ] || fail "after $1 $2 reads \"$got\", not \"$3\""
}

fail() {
  echo "FAIL: $*"
  failures=$((${failures:-0} + 1))
}

finish() {
  if [ "${failures:-0}" -ne 0 ]; then
    echo "$failures check(s) failed; $1"
    exit 1
  fi
  echo "$2"
}

# picture_text PICTURE TAG PSM [CONVERT_OPTION...]: what OCR reads in a saved
# picture, cut first by the options; black on white reads best. The picture
# read is kept beside it, its name ending in -TAG.
picture_text() {
  local picture="$1" read="${1%.png}-$2.png" psm="$3"
  shift 3
  convert "$picture" "$@" -colorspace Gray -threshold 60% -resize 200% "$read"
  tesseract "$read" - -l spa --psm "$psm" 2>/dev/null
}

# colour_patch PICTURE COLOUR: "WIDTH HEIGHT X Y AREA" of the largest patch of
# touching pixels within 8 % of COLOUR in a saved picture; fails when there is
# none. A picture on the screen is one solid patch; the smoothed edges of text
# in a near colour make only specks.
colour_patch() {
  convert "$1" -fuzz 8% -fill black +opaque "$2" -fill white -opaque "$2" -colorspace gray \
    -define connected-components:verbose=true -connected-components 8 null: |
    awk '$NF ~ /^gray\((255|100%)\)$/ && $4 > area { area = $4; split($2, b, /[x+]/) }
         END { if (!area) exit 1; print b[1], b[2], b[3], b[4], area }'
}

# colour_bounds PICTURE COLOUR: "WIDTH HEIGHT X Y" of the box around every
# pixel within 10 % of COLOUR in a saved picture; fails when none is.
colour_bounds() {
  convert "$1" -fuzz 10% -fill black +opaque "$2" -fill white -opaque "$2" -format '%[max] %@' info: 2>/dev/null |
    awk '$1 > 0 { split($2, b, /[x+]/); print b[1], b[2], b[3], b[4]; found = 1 } END { exit !found }'
}

# area_lightness PICTURE WIDTH HEIGHT X Y: the mean lightness of that part of
# a saved picture, from 0 (black) to 1 (white).
area_lightness() {
  convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -colorspace gray -format '%[fx:mean]' info:
}

# screen_text PICTURE: saves the screen there and prints what OCR reads on it.
screen_text() {
  import -window root "$1"
  picture_text "$1" ocr 11
}

# tape_text PICTURE: what OCR reads in the right part of a saved screen, where
# the running list stands; its small, plain lines read far more surely than
# the large shadowed result beside them.
tape_text() {
  picture_text "$1" tape 6 -gravity East -crop 40%x100%+0+0 +repage
}
