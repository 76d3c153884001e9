#!/usr/bin/env bash
# Starts a Modbus RTU TECO stand-in on one end of a socat pseudo-terminal pair and keeps both
# running until it is told to stop (SIGTERM). The link under test opens FOLDER/host; the server
# listens on FOLDER/drive and writes its registers to FOLDER/registers after every write.
# usage: start_teco_server.sh FOLDER [REGISTER=VALUE ...]
set -u
folder="$1"
shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
socat pty,raw,echo=0,link="$folder/drive" pty,raw,echo=0,link="$folder/host" &
socat_pid=$!
server_pid=""
stop() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  kill "$socat_pid" 2>/dev/null
  wait 2>/dev/null
  exit 0
}
trap stop TERM INT EXIT
for _ in $(seq 100); do
  [ -e "$folder/drive" ] && [ -e "$folder/host" ] && break
  sleep 0.05
done
/usr/bin/python3 "$here/teco_modbus_server.py" "$folder/drive" "$folder/registers" "$@" &
server_pid=$!
wait "$server_pid"
