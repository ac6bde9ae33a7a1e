# Helpers of the Debian package's test, on top of scripts/xvfb-kiosk.sh.

# The loopback server's port: apart from the suites' (3057) and Wine's (3058).
LZ_DEB_FB_PORT="${LZ_DEB_FB_PORT:-3071}"
STEP=""

# step NAME: the checks that follow belong to NAME; a failure names it.
step() {
  STEP="$1"
  echo "== Debian package: $1"
}

fail() {
  echo "FAIL [$STEP]: $*"
  failures=$((${failures:-0} + 1))
}

# stop_here MESSAGE: a failure the later steps cannot go on from.
stop_here() {
  fail "$*"
  echo "$failures check(s) failed; the steps after \"$STEP\" did not run; work: $work"
  exit 1
}

# unit_state: enabled, disabled, or what systemctl says of the kiosk unit.
unit_state() {
  systemctl is-enabled lumbrazetal-kiosco.service 2>&1 || true
}

sesion() {
  /usr/sbin/lumbrazetal-sesion "$@"
}

# expect_file PATH OWNER:GROUP MODE
expect_file() {
  local found
  found="$(stat -c '%U:%G %a' "$1" 2>/dev/null)" || { fail "$1 is missing"; return; }
  [ "$found" = "$2 $3" ] || fail "$1 is $found, not $2 $3"
}

# server_settings FOLDER DATABASE_BASE COMPANY PASSWORD: the demo's settings
# file in FOLDER, signing in as SYSDBA with PASSWORD to the loopback server.
server_settings() {
  write_demo_settings "$1" "$2" "$3"
  sed -i -e "s|^passw=.*|passw=$(printf '%s' "$4" | base64 -w0)|" "$1/LumbrazetalConfig.ini"
}

# launch_as_kiosco LOG VARIABLE=VALUE... PROGRAM: starts the program as the
# user kiosco with a clean environment, its state and screen lines going to
# LOG; sets KIOSK_PID (the program's own: setpriv and env replace themselves)
# and KIOSK_LOG.
launch_as_kiosco() {
  KIOSK_LOG="$1"
  shift
  install -m 0644 -o kiosco /dev/null "$KIOSK_LOG"
  local runtime
  runtime="$(dirname "$KIOSK_LOG")/runtime-$(basename "$KIOSK_LOG" .log)"
  install -d -m 0700 -o kiosco "$runtime"
  setpriv --reuid=kiosco --regid="$(id -g kiosco)" --init-groups \
    env -i PATH=/usr/bin:/bin HOME="$(getent passwd kiosco | cut -d: -f6)" LANG="$LANG" \
    LC_ALL="$LC_ALL" XDG_RUNTIME_DIR="$runtime" LZ_LOG_FILE="$KIOSK_LOG" \
    LZ_LOG_RULES="lz.screen.debug=true" "$@" >/dev/null 2>&1 &
  KIOSK_PID=$!
}

# scan_table SIDE: scans the codes of $scans on the kiosk started last and
# keeps in $work/SIDE-N.txt the texts the program reports it left on the screen.
scan_table() {
  local side="$1" i=0 entry mark
  for entry in "${scans[@]}"; do
    i=$((i + 1))
    mark="$(state_mark)"
    scan "${entry#*:}" || { fail "$side: no result for ${entry%%:*}"; continue; }
    awk -v mark="$mark" 'NR > mark && sub(/^lz\.screen: /, "")' "$KIOSK_LOG" >"$work/$side-$i.txt"
  done
}

# compare_tables A B: each code's screen texts must be the same on both sides.
compare_tables() {
  local i=0 entry
  for entry in "${scans[@]}"; do
    i=$((i + 1))
    [ -s "$work/$1-$i.txt" ] || { fail "the $1 screen after ${entry%%:*} reads nothing"; continue; }
    cmp -s "$work/$1-$i.txt" "$work/$2-$i.txt" ||
      fail "after ${entry%%:*} the $2 screen differs from the $1 one:" \
        "$(diff "$work/$1-$i.txt" "$work/$2-$i.txt" | sed 's/^/    /')"
  done
}

# run_under_cage FOLDER: the installed program as the kiosk session runs it
# (cage, Qt's Wayland platform, the user kiosco) on wlroots' headless backend
# with software rendering, and a runtime folder of its own; waits for the
# kiosk to be ready. Its keyboard and mouse are FIFOs that evdev-input.py
# writes to (see there why). Sets CAGE_PID (empty when it did not start),
# KIOSK_PID, KIOSK_LOG, CAGE_KEYS and CAGE_MOUSE.
run_under_cage() {
  local dir="$1"
  CAGE_PID=""
  install -d -m 0755 -o kiosco "$dir"
  # The unit's own runtime folder, made as systemd makes a RuntimeDirectory=.
  CAGE_RUNTIME="$(sed -n 's|^ExecStart=.*XDG_RUNTIME_DIR=\([^ ]*\) .*|\1|p' "$UNIT_FILE")"
  [ -n "$CAGE_RUNTIME" ] || CAGE_RUNTIME="$dir/runtime"
  rm -rf "$CAGE_RUNTIME"
  install -d -m 0700 -o kiosco "$CAGE_RUNTIME"
  KIOSK_LOG="$dir/kiosk.log"
  install -m 0644 -o kiosco /dev/null "$KIOSK_LOG"
  # Qt's evdev plugins take only devices under /dev.
  CAGE_KEYS="/dev/lz-test-keyboard-$$" CAGE_MOUSE="/dev/lz-test-mouse-$$"
  rm -f "$CAGE_KEYS" "$CAGE_MOUSE"
  mkfifo -m 0600 "$CAGE_KEYS" "$CAGE_MOUSE"
  chown kiosco "$CAGE_KEYS" "$CAGE_MOUSE"
  # Held open for writing all along: the kiosk never reads an end of file
  # between two writers.
  exec 7<>"$CAGE_KEYS" 8<>"$CAGE_MOUSE"
  # LZ_DEB_CAGE_ENV adds variables for a person looking into it (WAYLAND_DEBUG=client).
  # The output is turned upside down (-r -r), which grim undoes: cage hands a
  # window that fills the output straight to the headless output instead of
  # drawing it, and wlroots' screenshot of such a frame is the last one it drew
  # (black, or the window before it took the screen). A real display cannot
  # show the kiosk's shared-memory buffers that way and cage draws them there,
  # as it does for a turned output.
  in_unit_sandbox "$dir" runuser -u kiosco -- env -i PATH=/usr/bin:/bin HOME="$(getent passwd kiosco | cut -d: -f6)" \
    LANG="$LANG" LC_ALL="$LC_ALL" XDG_RUNTIME_DIR="$CAGE_RUNTIME" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 QT_QPA_PLATFORM=wayland \
    QT_QPA_GENERIC_PLUGINS="evdevkeyboard:$CAGE_KEYS,evdevmouse:$CAGE_MOUSE" \
    LZ_LOG_FILE="$KIOSK_LOG" LZ_LOG_RULES="lz.screen.debug=true" \
    ${LZ_DEB_CAGE_ENV:-} cage -d -r -r -- /usr/bin/lumbrazetal >"$dir/cage.log" 2>&1 &
  KIOSK_PID=$!
  if ! await_state "kiosk ready"; then
    fail "the kiosk did not start under cage; cage says: $(tail -5 "$dir/cage.log")"
    stop_pid "$KIOSK_PID"
    return
  fi
  CAGE_PID="$KIOSK_PID" CAGE_READY_AT=$SECONDS
  CAGE_DISPLAY="$(find "$CAGE_RUNTIME" -maxdepth 1 -name 'wayland-[0-9]*' ! -name '*.lock' -printf '%f\n' | head -1)"
}

UNIT_FILE=/lib/systemd/system/lumbrazetal-kiosco.service

# in_unit_sandbox WRITABLE COMMAND...: runs COMMAND as the installed unit's
# sandbox would, as far as a machine without systemd as its init can: a mount
# namespace of its own with a private /tmp, the homes and /run/user read-only,
# everything read-only but the unit's ReadWritePaths=, its runtime folder and
# WRITABLE (where the test keeps the kiosk's log), /proc as ProtectProc= and
# ProcSubset= show it, no new privileges, the unit's umask. Each is applied
# only when the unit asks for it, so a setting that cost cage its seat shows
# here. The test's own folders stay reachable wherever the checkout is, /tmp
# included: the private /tmp gets them bound in. It replaces the shell it runs
# in: start it in the background (&), where $! is then COMMAND's own process.
in_unit_sandbox() {
  # The namespace's mounts are kept out of the userspace mount table: with /run
  # on the root file system (a container), the table's folder is read-only
  # once the root is, and mount would fail on a --move.
  local writable="$1" script='mount() { command mount -n "$@"; }; mount --make-rprivate /;'
  local path tmp proc_options=""
  shift
  has() { grep -qx "$1" "$UNIT_FILE"; }
  if grep -q '^ProtectSystem=strict' "$UNIT_FILE"; then
    for path in $(sed -n 's/^ReadWritePaths=//p' "$UNIT_FILE") "$CAGE_RUNTIME" "$writable"; do
      script+=" mount --bind '$path' '$path';"
    done
    script+=" mount -o remount,bind,ro /;"
  fi
  if has 'PrivateTmp=yes'; then
    # Each private folder is made aside (on a scratch tmpfs over /mnt), gets
    # the test's folders that lie under it, then takes its place.
    script+=" mount -t tmpfs tmpfs /mnt;"
    for tmp in /tmp /var/tmp; do
      script+=" mkdir /mnt/${tmp//\//-}; mount -t tmpfs -o mode=1777 tmpfs /mnt/${tmp//\//-};"
      for path in "$CAGE_RUNTIME" "$writable"; do
        case "$path" in
          "$tmp"/*)
            script+=" mkdir -p '/mnt/${tmp//\//-}/${path#"$tmp"/}'; mount --bind '$path' '/mnt/${tmp//\//-}/${path#"$tmp"/}';" ;;
        esac
      done
    done
    script+=" mount --move /mnt/-tmp /tmp; mount --move /mnt/-var-tmp /var/tmp;"
  fi
  has 'ProtectProc=invisible' && proc_options="hidepid=invisible"
  has 'ProcSubset=pid' && proc_options="${proc_options:+$proc_options,}subset=pid"
  [ -z "$proc_options" ] || script+=" mount -t proc -o '$proc_options' proc /proc;"
  if has 'ProtectHome=read-only'; then
    for path in /home /root /run/user; do
      script+=" mount --bind $path $path; mount -o remount,bind,ro $path;"
    done
  fi
  local umask_value nnp=()
  umask_value="$(sed -n 's/^UMask=//p' "$UNIT_FILE")"
  [ -z "$umask_value" ] || script+=" umask $umask_value;"
  has 'NoNewPrivileges=yes' && nnp=(setpriv --nnp)
  exec unshare -m -- sh -ec "$script exec \"\$@\"" sandbox "${nnp[@]}" "$@"
}

# cage_input ACTION ARGUMENT...: evdev-input.py on the kiosk under cage.
cage_input() {
  local action="$1" fifo="$CAGE_KEYS"
  [ "$action" = corner ] && fifo="$CAGE_MOUSE"
  shift
  "$here/evdev-input.py" "$action" "$fifo" "$@"
}

# cage_scan CODE: types the code and Enter as a scanner does, and waits until
# the result is painted.
cage_scan() {
  local mark
  mark="$(state_mark)"
  cage_input keys "$1"
  await_state "result shown" "$mark" || { fail "no result for $1 under cage"; return 1; }
}

# cage_shot PICTURE: the compositor's output as it shows now.
cage_shot() {
  # The compositor shows a committed frame on its next repaint.
  sleep 0.5
  runuser -u kiosco -- env XDG_RUNTIME_DIR="$CAGE_RUNTIME" WAYLAND_DISPLAY="$CAGE_DISPLAY" \
    grim "$CAGE_RUNTIME/shot.png" >/dev/null 2>&1 || { fail "grim took no picture"; return 1; }
  cp "$CAGE_RUNTIME/shot.png" "$1"
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] && stop_pid "$XVFB_PID"
  [ -n "${XVFB_CLAIM:-}" ] && { rmdir "$XVFB_CLAIM" 2>/dev/null || true; }
  XVFB_PID="" XVFB_CLAIM=""
}

stop_cage() {
  [ -n "${CAGE_PID:-}" ] && stop_pid "$CAGE_PID"
  CAGE_PID=""
  exec 7>&- 8>&-
  rm -f "${CAGE_KEYS:-}" "${CAGE_MOUSE:-}"
}

# leave_clean: no package, session user or connection list of an earlier run
# that ended half way; a connection list that was there already is kept aside
# and put back at the end.
leave_clean() {
  if dpkg-query -W -f='${Status}' lumbrazetal 2>/dev/null | grep -q 'install ok installed'; then
    sesion desactivar >/dev/null 2>&1 || true
  fi
  if [ -n "$(dpkg-query -W -f='${Status}' lumbrazetal 2>/dev/null)" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y lumbrazetal >/dev/null 2>&1 || true
  fi
  if [ -e /etc/xdg/Microsip ]; then
    mv /etc/xdg/Microsip "$work/etc-xdg-Microsip.kept"
  fi
}

cleanup() {
  stop_cage
  [ -n "${KIOSK_PID:-}" ] && stop_pid "$KIOSK_PID"
  stop_kiosk_and_xvfb
  [ -n "${server:-}" ] && "$here/../../scripts/firebird-server" stop "$server" >/dev/null 2>&1
  rm -rf /etc/xdg/Microsip
  [ -e "$work/etc-xdg-Microsip.kept" ] && mv "$work/etc-xdg-Microsip.kept" /etc/xdg/Microsip
  # The machine keeps no kiosk user, enabled unit or package of this test.
  if dpkg-query -W -f='${Status}' lumbrazetal 2>/dev/null | grep -q 'install ok installed'; then
    sesion desactivar >/dev/null 2>&1 || true
  fi
  if [ -n "$(dpkg-query -W -f='${Status}' lumbrazetal 2>/dev/null)" ] &&
    ! dpkg-query -W -f='${Status}' lumbrazetal | grep -q 'not-installed'; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y lumbrazetal >/dev/null 2>&1 || true
  fi
  return 0
}
