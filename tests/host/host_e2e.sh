#!/bin/bash
# Runs quela-host on the X display that with_x.sh provides and answers its windows as a user
# would. Each STEP after "--" is, in order:
#   PATTERN          wait for a window whose title matches, close it with Escape and wait
#                    until it is gone
#   wait:PATTERN     wait for a window and make it the one the next keys go to
#   key:KEYS         press keys in that window (xdotool key names, separated by spaces:
#                    ctrl+f Return shift+F3)
#   press:KEYS       press keys where the focus is now (a popup list of that window)
#   type:TEXT        type a text in that window
#   click:X,Y        click the left button at X,Y inside that window
#   move:X,Y         move the mouse to X,Y inside that window
#   sleep:SECONDS    let the window work
#   shot:FILE        save the whole screen as FILE; the window's place is printed before it
#   present:PATTERN  say whether a window matching is visible now, without waiting
#                    ("e2e: present/absent ...")
#   gone:PATTERN     wait until no window matches
#   run:COMMAND      run a shell command now and print its output on one line
#                    ("e2e: run ...")
#   wheel:X,Y,N      turn the mouse wheel N notches at X,Y inside that window (down; up when N
#                    is negative)
#   resize:W,H       make that window W x H pixels
#   texts:FILE       with the widget probe preloaded (E2E_PRELOAD, SUMARIO_PROBE_DIR), write
#                    what the windows show to FILE
# A window is waited for E2E_WAIT_SECONDS (60) and the host given E2E_HOST_SECONDS (120) in
# all: a host that starts slowly (under Wine, on a busy machine) asks for more.
# usage: host_e2e.sh HOST [host options...] -- STEP...
set -u
source "$(dirname "$0")/../common/x_windows.sh"
host=("$1")
shift
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    host+=("$1")
    shift
done
[ $# -gt 0 ] && shift

find_window() {
    wid=$(wait_window "$1" "${E2E_WAIT_SECONDS:-60}")
    if [ -z "$wid" ]; then
        echo "e2e: no window matching '$1'"
        kill "$pid" 2>/dev/null
        return 1
    fi
    sleep 0.3
}

if [ -n "${E2E_PRELOAD:-}" ]; then
    timeout "${E2E_HOST_SECONDS:-120}" env LD_PRELOAD="$E2E_PRELOAD" "${host[@]}" &
else
    timeout "${E2E_HOST_SECONDS:-120}" "${host[@]}" &
fi
pid=$!
wid=""
for step in "$@"; do
    case "$step" in
    wait:*)
        find_window "${step#wait:}" || break
        echo "e2e: found '${step#wait:}'"
        ;;
    key:*)
        # shellcheck disable=SC2086 # one argument per key
        xdotool windowfocus --sync "$wid" key --delay 80 ${step#key:}
        sleep 0.4
        ;;
    press:*)
        # shellcheck disable=SC2086 # one argument per key
        xdotool key --delay 80 ${step#press:}
        sleep 0.4
        ;;
    type:*)
        xdotool windowfocus --sync "$wid" type --delay 80 "${step#type:}"
        sleep 0.4
        ;;
    click:*)
        at=${step#click:}
        xdotool mousemove --window "$wid" "${at%,*}" "${at#*,}" click 1
        sleep 0.4
        ;;
    wheel:*)
        at=${step#wheel:}
        notches=${at##*,}
        at=${at%,*}
        button=5
        if [ "$notches" -lt 0 ]; then
            button=4
            notches=$((-notches))
        fi
        xdotool mousemove --window "$wid" "${at%,*}" "${at#*,}"
        for _ in $(seq "$notches"); do
            xdotool click "$button"
            sleep 0.1
        done
        sleep 0.4
        ;;
    resize:*)
        at=${step#resize:}
        xdotool windowsize --sync "$wid" "${at%,*}" "${at#*,}"
        sleep 0.5
        ;;
    texts:*)
        echo "${step#texts:}" >"$SUMARIO_PROBE_DIR/request"
        for _ in $(seq 100); do
            [ -e "$SUMARIO_PROBE_DIR/request" ] || break
            sleep 0.1
        done
        echo "e2e: texts ${step#texts:}"
        ;;
    move:*)
        at=${step#move:}
        xdotool mousemove --window "$wid" "${at%,*}" "${at#*,}"
        sleep 0.4
        ;;
    sleep:*)
        sleep "${step#sleep:}"
        ;;
    shot:*)
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        echo "e2e: window at $X,$Y size ${WIDTH}x$HEIGHT"
        import -window root "${step#shot:}"
        ;;
    present:*)
        if [ -n "$(window_now "${step#present:}")" ]; then
            echo "e2e: present '${step#present:}'"
        else
            echo "e2e: absent '${step#present:}'"
        fi
        ;;
    run:*)
        echo "e2e: run $(bash -c "${step#run:}" 2>&1 | tr '\n' ' ')"
        ;;
    gone:*)
        state="still there"
        for _ in $(seq 600); do
            if [ -z "$(window_now "${step#gone:}")" ]; then
                state="gone"
                break
            fi
            sleep 0.1
        done
        echo "e2e: $state '${step#gone:}'"
        ;;
    *)
        find_window "$step" || break
        xdotool windowfocus --sync "$wid" key Escape
        echo "e2e: closed '$step'"
        # The next window must be a new one, not this one on its way out.
        while window_now "$step" | grep -qx "$wid"; do
            sleep 0.1
        done
        ;;
    esac
done
wait "$pid"
echo "e2e: host exit $?"
