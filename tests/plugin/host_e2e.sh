#!/bin/bash
# Runs quela-host on the X display that xvfb-run provides and answers its windows as a user
# would: each PATTERN names, in order, a window title to wait for and close with Escape.
# usage: host_e2e.sh HOST [host options...] -- PATTERN...
set -u
host=("$1")
shift
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    host+=("$1")
    shift
done
[ $# -gt 0 ] && shift

timeout 120 "${host[@]}" &
pid=$!
for pattern in "$@"; do
    wid=$(timeout 60 xdotool search --sync --onlyvisible --name "$pattern" | head -n 1)
    if [ -z "$wid" ]; then
        echo "e2e: no window matching '$pattern'"
        kill "$pid" 2>/dev/null
        break
    fi
    sleep 0.3
    xdotool windowfocus --sync "$wid" key Escape
    echo "e2e: closed '$pattern'"
    # The next window must be a new one, not this one on its way out.
    while xdotool search --onlyvisible --name "$pattern" 2>/dev/null | grep -qx "$wid"; do
        sleep 0.1
    done
done
wait "$pid"
echo "e2e: host exit $?"
