#!/usr/bin/env bash
# The Debian package as a technician gets it: lintian, apt-get install, the
# files with their owners and modes, the kiosk-session command and its unit,
# the installed program under Xvfb against the loopback server with its
# settings in /var/lib/lumbrazetal (pricing as the build tree's program does),
# the same program under cage on Qt's Wayland platform in the kiosk unit's
# sandbox, links a member of the group puts in the data folder that root must
# not follow, Microsip's connection list in its Linux place, then remove and
# purge. Needs root: it installs into
# /usr and /var/lib for real, and purges the package when it ends.
#   package-e2e.sh PACKAGE BUILD_FOLDER WORK_FOLDER
set -euo pipefail
# Absolute: the kiosk's user gets these paths (a Wayland socket's folder among them).
package="$(realpath "$1")" build="$(realpath "$2")" work="$(realpath -m "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/xvfb-kiosk.sh"
source "$here/deb-helpers.sh"

[ "$(id -u)" -eq 0 ] || { echo "package-e2e.sh installs a package: run it as root" >&2; exit 1; }
program="$build/app/lumbrazetal" fixture="$build/fixture/microsip-fixture"
data=/var/lib/lumbrazetal unit=lumbrazetal-kiosco.service
rm -rf "$work"
mkdir -p "$work"
# The kiosk's user writes its logs and pictures here.
chmod 755 "$work"
trap cleanup EXIT
leave_clean
failures=0

step "lintian"
lintian --fail-on error --info "$package" >"$work/lintian.txt" 2>&1 ||
  fail "lintian reports errors: $(grep '^E:' "$work/lintian.txt" | tr '\n' ' ')"
sed 's/^/    /' "$work/lintian.txt"

step "apt-get install"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y "$package" \
  >"$work/install.txt" 2>&1 || fail "apt-get install failed: $(tail -5 "$work/install.txt")"
dpkg-query -W -f='${Status}' lumbrazetal | grep -q 'install ok installed' || stop_here "the package is not installed"

step "files, owners and modes"
# path owner:group mode
expect_file /usr/bin/lumbrazetal root:root 755
expect_file /usr/sbin/lumbrazetal-sesion root:root 755
expect_file /usr/share/applications/lumbrazetal.desktop root:root 644
expect_file /usr/share/icons/hicolor/256x256/apps/lumbrazetal.png root:root 644
expect_file /usr/share/doc/lumbrazetal/guia-del-operador.html root:root 644
expect_file /usr/share/doc/lumbrazetal/copyright root:root 644
expect_file /usr/share/doc/lumbrazetal/changelog.gz root:root 644
expect_file /usr/share/man/man1/lumbrazetal.1.gz root:root 644
expect_file /usr/share/man/man8/lumbrazetal-sesion.8.gz root:root 644
expect_file /lib/systemd/system/$unit root:root 644
expect_file $data root:lumbrazetal 2770
expect_file $data/imagenes root:lumbrazetal 2770
expect_file $data/fotos root:lumbrazetal 2770
# The guide as a page: the printable "conf" bar code drawn, Qt's markers gone,
# and the desktop entry and the man page pointing at it.
guide=/usr/share/doc/lumbrazetal/guia-del-operador.html
grep -q '<svg' $guide || fail "the packaged guide has no printable conf bar code"
! grep -q '&amp;Conectar\|&amp;Guardar\|Ca&amp;ncelar' $guide || fail "the guide quotes buttons with Qt's markers"
grep -q "^Exec=xdg-open $guide\$" /usr/share/applications/lumbrazetal.desktop ||
  fail "the desktop entry does not open the guide"
zcat /usr/share/man/man1/lumbrazetal.1.gz | grep -q "$guide" || fail "the man page does not name the guide"
expect_file /var/lib/lumbrazetal-sesion root:root 755
file -L /usr/bin/lumbrazetal | grep -q ', stripped' || fail "/usr/bin/lumbrazetal is not stripped"
gid="$(getent group lumbrazetal | cut -d: -f3)"
[ -n "$gid" ] && [ "$gid" -lt 1000 ] || fail "lumbrazetal is not a system group (gid ${gid:-none})"
depends="$(dpkg-query -W -f='${Depends}' lumbrazetal)"
for want in libfbclient2 fonts-liberation2 fonts-dejavu-core libqt6widgets6 libc6 libsystemd0; do
  grep -qw -- "$want" <<<"$depends" || fail "the package does not depend on $want: $depends"
done
grep -q '^Firebird\|firebird' <(dpkg -L lumbrazetal) && fail "the package ships Firebird files"
[ "$(unit_state)" = disabled ] || fail "the kiosk unit is not installed disabled: $(unit_state)"
# The installed program's help, asked with no display, names the package's data folder.
(cd / && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 /usr/bin/lumbrazetal --help) >"$work/help.txt" 2>&1 ||
  fail "lumbrazetal --help failed: $(cat "$work/help.txt")"
grep -qxF "  $data" "$work/help.txt" || fail "lumbrazetal --help does not name $data: $(cat "$work/help.txt")"

step "the kiosk-session command"
sesion activar >"$work/activar.txt" 2>&1 || fail "lumbrazetal-sesion activar failed: $(cat "$work/activar.txt")"
sed 's/^/    /' "$work/activar.txt"
getent passwd kiosco >/dev/null || stop_here "activar did not create the user kiosco"
id -nG kiosco | grep -qw lumbrazetal || fail "kiosco is not in the group lumbrazetal"
[ "$(unit_state)" = enabled ] || fail "activar did not enable $unit: $(unit_state)"
grep -q "Se creó el usuario kiosco" "$work/activar.txt" || fail "activar does not say it created kiosco"
grep -q "Se habilitó $unit" "$work/activar.txt" || fail "activar does not say it enabled the unit"
# Its note that it made the user is root's alone, not the group's to forge.
expect_file /var/lib/lumbrazetal-sesion/usuario-creado root:root 644
[ ! -e "$data/.sesion-creo-usuario" ] || fail "activar noted the user it made in the group's data folder"
sesion activar >"$work/activar-2.txt" 2>&1 || fail "a second activar failed: $(cat "$work/activar-2.txt")"
grep -q "ya existía" "$work/activar-2.txt" || fail "a second activar does not say kiosco existed: $(cat "$work/activar-2.txt")"
# The unit as systemd reads it, with the user it names existing.
systemd-analyze verify "/lib/systemd/system/$unit" >"$work/verify.txt" 2>&1 ||
  fail "systemd-analyze verify: $(cat "$work/verify.txt")"
[ ! -s "$work/verify.txt" ] || fail "systemd-analyze verify complains: $(cat "$work/verify.txt")"
# systemd's watchdog, as the installed unit sets it: the kiosk's own messages
# (it runs as cage's child) reach systemd, and a frozen kiosk ends in 30 s.
grep -E '^(Type|WatchdogSec|NotifyAccess|ExecStopPost)=' "/lib/systemd/system/$unit" | sed 's/^/    /'
for want in Type=notify WatchdogSec=30 NotifyAccess=all; do
  grep -qx "$want" "/lib/systemd/system/$unit" || fail "the installed unit does not set $want"
done
# Its sandbox no weaker than before the watchdog came (exposure 2.0): the
# threshold is in tenths.
systemd-analyze security --offline=true --threshold=20 "/lib/systemd/system/$unit" >"$work/security.txt" 2>&1 ||
  fail "the unit's exposure grew: $(tail -1 "$work/security.txt")"
tail -1 "$work/security.txt" | sed 's/^/    /'

step "the installed program under Xvfb, priced as the build tree's"
server="$work/fbserver"
"$here/../../scripts/firebird-server" start "$server" "$LZ_DEB_FB_PORT" >/dev/null
db_folder="$(kiosk_installation "$program" "$fixture" "$work/reference" TIENDA)"
db="127.0.0.1/$LZ_DEB_FB_PORT:$db_folder"
server_settings "$work/reference/kiosk" "$db" TIENDA "$(cat "$server/password")"
# The technician's copy of the settings: the group's to read and write, no one else's.
install -m 0660 -o root -g lumbrazetal "$work/reference/kiosk/LumbrazetalConfig.ini" "$data/"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # "." before the decimals
start_xvfb
scans=("a priced article:7501000000005" "a customer's points:C0002")
QT_LOGGING_RULES="lz.screen.debug=true" launch_kiosk xcb "$work/reference/kiosk/lumbrazetal"
wait_kiosk && scan_table reference
stop_pid "$KIOSK_PID"
launch_as_kiosco "$work/installed.log" QT_QPA_PLATFORM=xcb DISPLAY="$DISPLAY" /usr/bin/lumbrazetal
wait_kiosk && scan_table installed
import -window root "$work/installed.png"
stop_pid "$KIOSK_PID"
stop_xvfb
compare_tables reference installed
# Qt's own texts in Spanish: the package's dependency brought Qt's translation.
grep -F "traducción de Qt" "$work/installed.log" && fail "the installed program found no Qt translation"
# What the program wrote went to its data folder, closed to others.
placement="$data/lumbrazetal.ini"
if [ -f "$placement" ]; then
  owner="$(stat -c '%G %a' "$placement")"
  [ "$owner" = "lumbrazetal 660" ] || fail "the placement file is $owner, not the group's 660"
else
  fail "the installed program kept no placement in $data: $(ls -A "$data" | tr '\n' ' ')"
fi
[ ! -e /usr/bin/lumbrazetal.ini ] || fail "the installed program wrote beside itself in /usr/bin"

step "the installed program under cage (Wayland, headless)"
run_under_cage "$work/cage"
if [ -n "${CAGE_PID:-}" ] && cage_shot "$work/cage-start.png"; then
  # The kiosk fills the output: its white reaches every corner, and its price
  # stands where the layout for the output's size puts it.
  for corner in 0,0 1279,0 0,719 1279,719; do
    [ "$(convert "$work/cage-start.png" -format "%[fx:p{$corner}.intensity > 0.9]" info:)" = 1 ] ||
      fail "the kiosk does not reach the corner $corner of cage's output (see $work/cage-start.png)"
  done
  text="$(picture_text "$work/cage-start.png" ocr 11)"
  grep -qF "0.00" <<<"$text" || fail "cage's output does not show the kiosk's price; it reads: $(echo $text)"
fi
if [ -n "${CAGE_PID:-}" ]; then
  # Coffee on offer, then chocolate: the running list beside the result lists
  # both with their prices, in small plain lines OCR reads surely.
  cage_scan 7501000000005 && cage_scan 7501000000006 && cage_shot "$work/cage-screen.png"
  if [ -s "$work/cage-screen.png" ]; then
    tape="$(tape_text "$work/cage-screen.png")"
    for want in "Café molido 400" "87.75" "Chocolate en tableta" "53.59"; do
      grep -qF -- "$want" <<<"$tape" || fail "the cage screen does not show \"$want\"; it reads: $(echo $tape)"
    done
  fi
  # The close corner asks for the operator's password; its prompt comes up in
  # the middle of the kiosk (the compositor centres only a window that belongs
  # to another), and a wrong password, typed as a customer would, keeps the
  # kiosk pricing.
  mark="$(state_mark)"
  cage_input corner
  if await_state "secret asked" "$mark"; then
    cage_shot "$work/cage-exit-prompt.png"
    text="$(picture_text "$work/cage-exit-prompt.png" ocr 11 -gravity center -crop 400x200+0+0 +repage -resize 150%)"
    grep -qF "salir del sistema" <<<"$text" ||
      fail "the exit prompt is not in the middle of the cage screen; it reads: $(echo $text) (see $work/cage-exit-prompt.png)"
    cage_input keys equivocada
    cage_scan 7501000000004 || fail "the kiosk does not price after a wrong password at the close corner"
  else
    fail "a click on the close corner under cage asked nothing"
  fi
fi
if [ -n "${CAGE_PID:-}" ]; then
  kill -0 "$CAGE_PID" 2>/dev/null || fail "cage ended while the kiosk ran: $(tail -5 "$work/cage/cage.log")"
  # The foreground keeper's timer (5 s) has ticked by then.
  while [ $((SECONDS - CAGE_READY_AT)) -lt 7 ]; do sleep 0.5; done
  stop_cage
  # Qt's Wayland platform refuses requests to take the focus; the keeper must
  # not ask at each tick and fill the journal with the refusals.
  refusal='zxdg_activation_v1 not available\|does not support QWindow::requestActivate'
  if grep -q "$refusal" "$work/cage/cage.log"; then
    fail "the foreground keeper asks the compositor for the focus: $(grep -c "$refusal" "$work/cage/cage.log") warnings"
  fi
fi

step "root follows no link a member of the group put in the data folder"
# kiosco, a member of the group, puts links where the package and the program
# write, to files of root's: the settings (postinst used to chgrp and chmod
# it), its backup, the report and its CSV. A reinstall and a report made by
# root must leave those files as they were.
markers="$work/markers"
install -d -m 0755 "$markers"
links=(LumbrazetalConfig.ini LumbrazetalConfig.ini.bak reporte-consultas.html reporte-consultas-no-encontrados.csv)
for name in "${links[@]}"; do
  printf 'marca de %s\n' "$name" >"$markers/$name"
  chmod 0600 "$markers/$name"
  runuser -u kiosco -- ln -sfn "$markers/$name" "$data/$name" ||
    fail "kiosco, a member of the group, cannot put a link in $data"
done
# The picture folder the package makes, swapped for a link to a folder of root's.
install -d -m 0700 "$markers/imagenes"
runuser -u kiosco -- rmdir "$data/imagenes" && runuser -u kiosco -- ln -sfn "$markers/imagenes" "$data/imagenes" ||
  fail "kiosco, a member of the group, cannot swap $data/imagenes for a link"
stat -c '%n %U:%G %a %s %Y' "$markers"/* >"$work/markers-before.txt"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y --reinstall "$package" \
  >"$work/reinstall.txt" 2>&1 || fail "apt-get install --reinstall failed: $(tail -5 "$work/reinstall.txt")"
(cd / && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 /usr/bin/lumbrazetal --reporte) >"$work/report-as-root.txt" 2>&1 ||
  fail "lumbrazetal --reporte as root failed: $(cat "$work/report-as-root.txt")"
for name in "${links[@]}"; do
  [ "$(cat "$markers/$name")" = "marca de $name" ] || fail "root wrote through the link $data/$name"
done
stat -c '%n %U:%G %a %s %Y' "$markers"/* >"$work/markers-after.txt"
cmp -s "$work/markers-before.txt" "$work/markers-after.txt" ||
  fail "the files the links point at changed:" "$(diff "$work/markers-before.txt" "$work/markers-after.txt" | sed 's/^/    /')"
[ -L "$data/imagenes" ] || fail "the reinstall replaced the link a member put at $data/imagenes"
# The report replaced its links with its own files.
for name in reporte-consultas.html reporte-consultas-no-encontrados.csv; do
  [ -f "$data/$name" ] && [ ! -L "$data/$name" ] || fail "the report did not take the place of the link $data/$name"
done
rm -f "$data/LumbrazetalConfig.ini" "$data/LumbrazetalConfig.ini.bak"

step "Microsip's connection list in its Linux place"
# A technician copies Microsip's two files: the machine's, with the
# connections, into the first XDG configuration folder (/etc/xdg when
# XDG_CONFIG_DIRS is unset), and the user's, with the launcher bar naming the
# connection last used, into the kiosk user's XDG data folder. The setup
# dialog of a first run offers that connection.
kiosco_home="$(getent passwd kiosco | cut -d: -f6)"
install -d -m 0755 -o kiosco "$work/xdg"
runuser -u kiosco -- "$fixture" programdata "$work/xdg/etc" "$kiosco_home/.local/share" Tienda-Linux "$db_folder"
install -D -m 0644 "$work/xdg/etc/Microsip/ProgramData.xml" /etc/xdg/Microsip/ProgramData.xml
rm -f "$data/LumbrazetalConfig.ini" "$data/lumbrazetal.ini"
start_xvfb
launch_as_kiosco "$work/first-run.log" QT_QPA_PLATFORM=xcb DISPLAY="$DISPLAY" /usr/bin/lumbrazetal
if await_state "setup ready"; then
  dialog="$(await "$KIOSK_PID" "the setup dialog" window_of "$KIOSK_PID" "Quelvara Punto de Venta")"
  # No window manager hands out the focus: give it to the dialog as a click
  # would. The user name box has it; Enter moves to the connection box, whose
  # entries a letter picks (none is chosen before the first save); End takes
  # the completed entry out of its selection, which OCR does not read.
  xdotool windowfocus --sync "$dialog"
  press Return T End
  x_settle
  import -window "$dialog" "$work/setup-dialog.png"
  text="$(picture_text "$work/setup-dialog.png" ocr 11 -resize 150%)"
  grep -qF "Tienda-Linux" <<<"$text" || fail "the setup dialog does not list Tienda-Linux; it reads: $(echo $text)"
else
  fail "the first run did not open the setup dialog"
fi
stop_pid "$KIOSK_PID"
stop_xvfb
rm -rf /etc/xdg/Microsip

step "lumbrazetal-sesion desactivar"
# A process of kiosco's outlives its session by a few seconds, as its own
# service manager (user@UID.service) does: desactivar waits for it.
setpriv --reuid=kiosco --regid="$(id -g kiosco)" --init-groups sleep 3 &
lingering=$!
sesion desactivar >"$work/desactivar.txt" 2>&1 || fail "desactivar failed: $(cat "$work/desactivar.txt")"
sed 's/^/    /' "$work/desactivar.txt"
kill -0 "$lingering" 2>/dev/null && fail "desactivar ended while kiosco's process ran"
wait "$lingering" || true
grep -q "Se esperó" "$work/desactivar.txt" || fail "desactivar does not say it waited for kiosco's process"
grep -q "Se eliminó el usuario kiosco" "$work/desactivar.txt" || fail "desactivar does not say it removed kiosco"
[ "$(unit_state)" = disabled ] || fail "desactivar left $unit $(unit_state)"
getent passwd kiosco >/dev/null && fail "desactivar left the user kiosco it had created"
[ -e /home/kiosco ] && fail "desactivar left /home/kiosco"

step "remove keeps the data folder, purge removes it"
echo "kept" >"$data/lumbrazetal.log"
chgrp lumbrazetal "$data/lumbrazetal.log"
# Removed while the session is on: no enabled link is left pointing at nothing.
sesion activar >"$work/activar-3.txt" 2>&1 || fail "activar after desactivar failed: $(cat "$work/activar-3.txt")"
wants=/etc/systemd/system/multi-user.target.wants/$unit
[ -L "$wants" ] || fail "activar made no link $wants"
DEBIAN_FRONTEND=noninteractive apt-get remove -y lumbrazetal >"$work/remove.txt" 2>&1 ||
  fail "apt-get remove failed: $(tail -5 "$work/remove.txt")"
[ ! -e /usr/bin/lumbrazetal ] || fail "remove left /usr/bin/lumbrazetal"
[ ! -e "/lib/systemd/system/$unit" ] || fail "remove left the unit"
[ ! -L "$wants" ] || fail "remove left the unit enabled: $wants -> $(readlink "$wants")"
[ -f "$data/lumbrazetal.log" ] || fail "remove did not keep the data folder's files"
getent group lumbrazetal >/dev/null || fail "remove dropped the group lumbrazetal"
DEBIAN_FRONTEND=noninteractive apt-get purge -y lumbrazetal >"$work/purge.txt" 2>&1 ||
  fail "apt-get purge failed: $(tail -5 "$work/purge.txt")"
[ ! -e "$data" ] || fail "purge left $data"
[ ! -e /var/lib/lumbrazetal-sesion ] || fail "purge left /var/lib/lumbrazetal-sesion"
getent passwd kiosco >/dev/null && fail "purge left the user kiosco that activar had made"
dpkg-query -W -f='${Status}' lumbrazetal 2>/dev/null | grep -q 'not-installed' ||
  [ -z "$(dpkg-query -W -f='${Status}' lumbrazetal 2>/dev/null)" ] || fail "purge left the package known to dpkg"

step "purge keeps a user kiosco the shop made, whatever note the group leaves"
# Versions up to 1.0 noted the user they made in the data folder. A member of
# the group can leave such a note there, even one of root's (a report root
# made, renamed): the upgrade takes it over only for the account activar
# makes, and purge then keeps the shop's own kiosco.
adduser --quiet --system --group --home /home/kiosco --shell /bin/bash --gecos "Cuenta de la tienda" kiosco
adduser --quiet kiosco lumbrazetal
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y "$package" \
  >"$work/install-2.txt" 2>&1 || fail "apt-get install failed: $(tail -5 "$work/install-2.txt")"
(cd / && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 /usr/bin/lumbrazetal --reporte) >/dev/null 2>&1 ||
  fail "lumbrazetal --reporte as root failed"
runuser -u kiosco -- mv "$data/reporte-consultas.html" "$data/.sesion-creo-usuario" ||
  fail "kiosco cannot rename a file in $data"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y --reinstall "$package" \
  >"$work/reinstall-2.txt" 2>&1 || fail "apt-get install --reinstall failed: $(tail -5 "$work/reinstall-2.txt")"
[ ! -e /var/lib/lumbrazetal-sesion/usuario-creado ] || fail "the upgrade took a note the group left for its own"
[ ! -e "$data/.sesion-creo-usuario" ] || fail "the upgrade left the old note in $data"
DEBIAN_FRONTEND=noninteractive apt-get purge -y lumbrazetal >"$work/purge-2.txt" 2>&1 ||
  fail "apt-get purge failed: $(tail -5 "$work/purge-2.txt")"
getent passwd kiosco >/dev/null || fail "purge removed the shop's own user kiosco"
[ -d /home/kiosco ] || fail "purge removed the shop's own /home/kiosco"
deluser --quiet kiosco >/dev/null 2>&1 || true
delgroup --quiet --only-if-empty kiosco >/dev/null 2>&1 || true
rm -rf /home/kiosco

"$here/../../scripts/firebird-server" stop "$server" >/dev/null 2>&1 || true
finish "work: $work" "the package installs, prices under Xvfb, starts under cage and removes cleanly; cage screen: $work/cage-start.png"
