#!/bin/bash
# Under an X display of its own (with_x.sh): prints the summary of inventory 1 with its labels
# to a file from the report window (Imprime, then Print in the print dialog) and presses Esc in the
# progress window as soon as it shows; then closes the report window with Esc.
# usage: print_cancel_e2e.sh HOST DATABASE
set -u
source "$(dirname "$0")/../common/x_windows.sh"
timeout 300 "$1" --db "$2" &
pid=$!
step() { echo "e2e: $*"; }

form=$(wait_window '^Relat.*Invent')
[ -n "$form" ] || { step "no report window"; kill "$pid"; exit 1; }
sleep 0.5
# Inventory 1, then (the price table field being off) "Exibir detalhes das etiquetas lidas":
# every label, a long report.
xdotool windowfocus --sync "$form" type 1
xdotool key Tab
sleep 0.5
xdotool key space
sleep 0.3
xdotool key alt+i
dialog=$(wait_window '^(Print|Imprimir)')
[ -n "$dialog" ] || { step "no print dialog"; kill "$pid"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$dialog" key Return
step "printing"
progress=$(wait_window '^Gerando PDF$')
[ -n "$progress" ] || { step "no progress window"; kill "$pid"; exit 1; }
xdotool windowfocus --sync "$progress" key Escape
step "cancelled"
while window_now '^Gerando PDF$' >/dev/null; do
    sleep 0.05
done
step "progress window gone"
sleep 0.5
xdotool windowfocus --sync "$form" key Escape
wait "$pid"
step "host exit $?"
