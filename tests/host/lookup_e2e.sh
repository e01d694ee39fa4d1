#!/bin/bash
# Runs quela-host on the X display that with_x.sh provides and looks up an inventory and a price
# table with F3, as a user at the keyboard would. What the lookups fill in is compared, pixel by
# pixel, with what typing the same codes fills in; the preview must open on its first page.
# Prints "e2e: ..." lines; the caller checks them.
# usage: lookup_e2e.sh HOST --db FILE | --odbc CONNECTION
set -u
source "$(dirname "$0")/../common/x_windows.sh"
host=("$@")

# The report window's controls, in window coordinates.
inventory_field="60 91"
basis_table="24 232"
table_field="220 231"
inventory_area="95x100+0+60"   # the field, Almoxarifado and Data
table_area="430x30+180+216"    # the table field and its description
page_area="900x560+30+80"      # the page shown in the preview

timeout 180 "${host[@]}" &
pid=$!
fail() {
    echo "e2e: FAILED $*"
    kill "$pid" 2>/dev/null
    wait "$pid"
    exit 1
}
# The pixels of an area of a window, once they have settled.
pixels() {
    local previous="" current
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        sleep 0.3
        current=$(import -window "$1" -crop "$2" -depth 8 rgb:- | md5sum | cut -d' ' -f1)
        [ "$current" = "$previous" ] && break
        previous=$current
    done
    echo "$current"
}
click() {
    xdotool mousemove --window "$form" $1 click 1
}
# Types a code into a field (Backspace clears it: the inventory field takes digits and
# Backspace only) and leaves it with Tab.
type_code() {
    click "$1"
    xdotool key End BackSpace BackSpace BackSpace BackSpace type "$2"
    xdotool key Tab
}
# F3 in a field, then Tab to the list and Enter on its first row.
look_up() {
    click "$1"
    xdotool key F3
    search=$(wait_window '^Pesquisa $')
    [ -n "$search" ] || fail "no search dialog after F3"
    echo "e2e: search dialog open"
    sleep 0.3
    xdotool key Tab Return
    while window_now '^Pesquisa $' >/dev/null; do sleep 0.1; done
    xdotool key Tab
}
# Alt+V, then the page shown first must be the one Home goes back to, and End must change it.
preview_opens_on_first_page() {
    xdotool key alt+v
    local preview
    preview=$(wait_window '^Visualização$')
    [ -n "$preview" ] || fail "no preview after Alt+V"
    local first last home
    first=$(pixels "$preview" "$page_area")
    xdotool key End
    last=$(pixels "$preview" "$page_area")
    xdotool key Home
    home=$(pixels "$preview" "$page_area")
    [ "$first" != "$last" ] || fail "the preview has a single page"
    [ "$first" = "$home" ] || fail "the preview did not open on page 1"
    echo "e2e: preview on page 1 ($1)"
    xdotool key Escape
    while window_now '^Visualização$' >/dev/null; do sleep 0.1; done
}

# F3 in a field must fill in what typing its first row's code fills in: that code gives
# different pixels from another one, and the lookup gives the same pixels as that code.
lookup_fills_in() { # field area first-code other-code name
    type_code "$1" "$3"
    local typed other found
    typed=$(pixels "$form" "$2")
    type_code "$1" "$4"
    other=$(pixels "$form" "$2")
    [ "$typed" != "$other" ] || fail "$5 $3 and $4 look the same"
    look_up "$1"
    found=$(pixels "$form" "$2")
    [ "$found" = "$typed" ] || fail "the $5 lookup did not fill in $5 $3"
    echo "e2e: $5 filled"
}

form=$(wait_window '^Relat.*Invent')
[ -n "$form" ] || fail "no report window"
xdotool windowfocus --sync "$form"

# The inventory lookup's first row is the newest inventory, 4 in the sample.
lookup_fills_in "$inventory_field" "$inventory_area" 4 1 "inventory"
preview_opens_on_first_page "inventory"

# Price table, basis 2: the lookup's first row is table 10.
click "$basis_table"
lookup_fills_in "$table_field" "$table_area" 10 20 "price table"
preview_opens_on_first_page "price table"

xdotool windowfocus --sync "$form" key Escape
wait "$pid"
echo "e2e: host exit $?"
