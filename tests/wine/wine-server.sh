#!/usr/bin/env bash
# The loopback Firebird server the Wine tests sign in to, as a CTest fixture.
#   wine-server.sh start DIR PORT   a fresh server whose SYSDBA signs in with the
#                                   password in DIR/password
#   wine-server.sh stop DIR
# The password is 31 characters long and holds ñ and á: the Windows program
# must carry them through its ANSI code page (1252) and the client's conversion
# to UTF-8, and the Linux program sends the same characters as UTF-8.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
server="$here/../../scripts/firebird-server"
readonly PASSWORD='contraseña-de-la-báscula-2026xy'

case "${1:-}" in
start)
  dir="$2" port="$3"
  "$server" stop "$dir" 2>/dev/null || true
  rm -rf "$dir"
  "$server" start "$dir" "$port"
  # The security database takes no remote attachment: a user is changed from
  # any database of the server.
  isql-fb -q -ch UTF8 -user SYSDBA -password "$(cat "$dir/password")" <<SQL
CREATE DATABASE '127.0.0.1/$port:$dir/users.fdb';
ALTER USER SYSDBA PASSWORD '$PASSWORD';
COMMIT;
SQL
  (umask 077 && printf '%s\n' "$PASSWORD" >"$dir/password")
  ;;
stop)
  "$server" stop "$2"
  ;;
*)
  echo "usage: wine-server.sh start DIR PORT | stop DIR" >&2
  exit 2
  ;;
esac
