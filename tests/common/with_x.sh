#!/bin/bash
# Runs a command on an X display of its own (an Xvfb at 1280x1024, 24 bits) and stops the server
# after it. The server picks its display number itself (-displayfd), so the many of these that
# the suite starts at once never meet on one number, as xvfb-run -a's guesses can.
# usage: with_x.sh COMMAND [ARGUMENTS...]; exits with the command's status.
set -u
dir=$(mktemp -d)
server=""
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
exec 3>"$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$dir/server.log" 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 1 400); do
    [ -s "$dir/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
display=$(head -n 1 "$dir/display")
if [ -z "$display" ]; then
    echo "with_x: the X server did not start" >&2
    cat "$dir/server.log" >&2
    exit 1
fi
DISPLAY=":$display" XAUTHORITY=/dev/null "$@"
