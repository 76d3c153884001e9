#!/usr/bin/env bash
# Starts a Modbus RTU TECO stand-in on a pseudo-terminal pair of its own and keeps it running
# until it is told to stop (SIGTERM). The link under test opens FOLDER/host; the server writes
# its registers to FOLDER/registers after every write and its own time to FOLDER/time.
# usage: start_teco_server.sh FOLDER [REGISTER=VALUE ...]
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec /usr/bin/python3 "$here/teco_modbus_server.py" "$@"
