# Finding the windows of the X display by their titles, for the end-to-end scripts (sourced).
# xdotool walks every window and stops with a BadWindow error when one of them closes during
# the walk (a dialog going away as the next one opens); such a search is simply made again.

# window_now PATTERN: the visible windows whose title matches, one id a line; fails when none
# does.
window_now() {
    local said
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        said=$(xdotool search --onlyvisible --name "$1" 2>&1)
        if [[ "$said" != *"X Error"* ]]; then
            grep -E '^[0-9]+$' <<<"$said"
            return
        fi
        sleep 0.05
    done
    return 1
}

# wait_window PATTERN [SECONDS]: the first visible window whose title matches, once there is
# one (30 s at most).
wait_window() {
    local deadline=$((SECONDS + ${2:-30})) id
    while :; do
        id=$(window_now "$1" | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}
