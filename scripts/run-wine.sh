#!/usr/bin/env bash
# The 64-bit Windows build run under Wine (Debian's wine64): the x86-64 package of
# run-windows.sh driven by the Pascal host compiled for x86_64-win64, with a Wine prefix of its
# own in build-win64/wine/. Every path of the Windows side runs here but the 32-bit register
# convention, which the i386 stage runs under the same Pascal host on Linux.
#
# - the batch PDF of inventory 1 with labels, in both layouts, gives the same text as the Linux
#   build's, and the batch spreadsheet the same cells; so does the PDF through Wine's odbc32;
# - output files the Windows way: a folder whose name has accents and spaces, a failed run and a
#   killed one leaving the old file whole (the next run leaving no temporary file), a read-only
#   target and a folder refused;
# - Ctrl+C (SIGINT, which Wine hands to the console handlers as CTRL_C_EVENT) removes the partial
#   file; the host's unmasked floating-point exceptions; three load/unload cycles;
# - the report window on Xvfb: Visualiza shows the first page, Esc closes both (a screenshot).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
WIN_BUILD="$(windows_build_dir x86_64)"
PACKAGE="$WIN_BUILD/package"
start=$(now)
"$ROOT/scripts/run-windows.sh" x86_64
# The Linux build the results are compared with (built already when the suite ran).
[ -f "$BUILD/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target sumario_inventario hostdb quela-host \
    sumario_hostdb_ext >/dev/null
built=$(now)

status=0
fail() {
    echo "FAILED: $*"
    status=1
}

# Wine's own start-up (a new prefix takes seconds) asks for nothing: no Mono, no Gecko.
export WINEPREFIX="$WIN_BUILD/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE="$(command -v wine64)"
"$WINE" wineboot --init >/dev/null 2>&1 || fail "wineboot"
prefixed=$(now)

# A Unix path as the Windows side names it: Wine's drive Z: is the root.
win() {
    local path="$1"
    echo "Z:${path//\//\\}"
}

WORK="$WIN_BUILD/run"
rm -rf "$WORK"
mkdir -p "$WORK"
export SUMARIO_ROLE_PASSWORD="${SUMARIO_ROLE_PASSWORD:-$(head -c 18 /dev/urandom | base64)}"
SAMPLE="$WORK/host.db"
"$BUILD/hostdb" create "$SAMPLE" >/dev/null || fail "hostdb create"
PASCAL=("$WINE" "$PACKAGE/pascal-host.exe" --db "$(win "$SAMPLE")"
    --library "$(win "$PACKAGE/sumario_inventario.dll")" --company 1)
linux_host() {
    "$BUILD/host/quela-host" --db "$SAMPLE" --company 1 "$@"
}
text_of() {
    pdftotext -layout "$1" -
}
cells_of() {
    /usr/bin/python3 -c '
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print("sheet", sheet.title)
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                print(cell.coordinate, repr(cell.value), cell.number_format)
' "$1"
}
temporary_files() {
    find "$1" -maxdepth 1 -name '.*.sumario-*.tmp' | wc -l
}

# --- The same summary as on Linux ---
for basis in 0 4; do
    windows="$WORK/summary-$basis.pdf"
    linux="$WORK/linux-$basis.pdf"
    timeout 300 "${PASCAL[@]}" --pdf "$(win "$windows")" --inventory 1 --basis "$basis" --labels \
        >"$WORK/summary-$basis.log" 2>&1 || fail "batch PDF, basis $basis (exit $?)"
    linux_host --pdf "$linux" --inventory 1 --basis "$basis" --labels >/dev/null 2>&1 ||
        fail "Linux batch PDF, basis $basis"
    qpdf --check "$windows" >/dev/null || fail "qpdf --check of the basis $basis PDF"
    diff -u <(text_of "$linux") <(text_of "$windows") >"$WORK/summary-$basis.diff" ||
        fail "the basis $basis summary's text differs from Linux's ($WORK/summary-$basis.diff)"
done
timeout 300 "${PASCAL[@]}" --xlsx "$(win "$WORK/summary.xlsx")" --inventory 1 --basis 0 \
    >"$WORK/xlsx.log" 2>&1 || fail "batch spreadsheet (exit $?)"
linux_host --xlsx "$WORK/linux.xlsx" --inventory 1 --basis 0 >/dev/null 2>&1 ||
    fail "Linux batch spreadsheet"
diff -u <(cells_of "$WORK/linux.xlsx") <(cells_of "$WORK/summary.xlsx") >"$WORK/xlsx.diff" ||
    fail "the spreadsheet's cells differ from Linux's ($WORK/xlsx.diff)"
# Totals that overflow to infinity: the host runs with the overflow exception unmasked, the
# library computes with it masked.
HUGE="$WORK/huge.db"
cp "$SAMPLE" "$HUGE"
# Through hostdb, which keeps the pages' checksums that the sqlite3 shell would leave stale.
echo "UPDATE quela_pcp.custo_produto_hist SET custo = 1e306;" | "$BUILD/hostdb" sql "$HUGE" >/dev/null ||
    fail "overflowing costs"
timeout 300 "$WINE" "$PACKAGE/pascal-host.exe" --db "$(win "$HUGE")" \
    --library "$(win "$PACKAGE/sumario_inventario.dll")" --company 1 \
    --pdf "$(win "$WORK/huge.pdf")" --inventory 1 --basis 0 >"$WORK/huge.log" 2>&1 ||
    fail "overflowing totals under the host's floating-point settings (exit $?)"
"$BUILD/host/quela-host" --db "$HUGE" --company 1 --pdf "$WORK/linux-huge.pdf" --inventory 1 \
    --basis 0 >/dev/null 2>&1 || fail "Linux batch PDF of overflowing totals"
diff <(text_of "$WORK/linux-huge.pdf") <(text_of "$WORK/huge.pdf") >/dev/null ||
    fail "the overflowing totals print otherwise than on Linux"
# Through ODBC: the host connects through Wine's odbc32, which hands the calls to the system's
# unixODBC and the SQLite ODBC driver (registered privately by the Linux build), and the library
# works on that connection.
ODBCSYSINI="$BUILD/odbc" timeout 300 "$WINE" "$PACKAGE/pascal-host.exe" \
    --odbc "DRIVER={SumarioSQLite3};Database=$SAMPLE;LoadExt=$BUILD/libquela_hostdb.so;SumarioServer=hostdb" \
    --library "$(win "$PACKAGE/sumario_inventario.dll")" --company 1 \
    --pdf "$(win "$WORK/odbc.pdf")" --inventory 1 --basis 0 --labels >"$WORK/odbc.log" 2>&1 ||
    fail "batch PDF through ODBC (exit $?)"
diff -u <(text_of "$WORK/linux-0.pdf") <(text_of "$WORK/odbc.pdf") >"$WORK/odbc.diff" ||
    fail "the summary through ODBC differs from Linux's ($WORK/odbc.diff)"
compared=$(now)

# --- Output files ---
REFERENCE="$WORK/linux-0.pdf"
FOLDER="$WORK/Relatórios de Março"
TARGET="$FOLDER/Sumário do inventário.pdf"
mkdir -p "$FOLDER"
# batch TARGET INVENTORY NAME: the library's messages go to NAME.err, apart from the host's in
# NAME.log (Wine gives the two streams positions of their own in a file they share).
batch() {
    timeout 300 "${PASCAL[@]}" --pdf "$(win "$1")" --inventory "$2" --basis 0 --labels \
        >"$WORK/$3.log" 2>"$WORK/$3.err"
}
# The messages as Windows writes them, in the ANSI code page.
messages() {
    iconv -f CP1252 -t UTF-8 "$WORK/$1.err"
}
batch "$TARGET" 1 accents || fail "a folder with accents and spaces (exit $?)"
diff <(text_of "$REFERENCE") <(text_of "$TARGET") >/dev/null ||
    fail "the summary written into '$FOLDER' differs"

# A run that fails keeps the file it would have replaced.
cp "$REFERENCE" "$TARGET"
code=0
batch "$TARGET" 999999 unknown || code=$?
[ $code -eq 4 ] || fail "an unknown inventory ends with $code, not 4"
cmp -s "$REFERENCE" "$TARGET" || fail "a failed run changed the file"
[ "$(temporary_files "$FOLDER")" -eq 0 ] || fail "a failed run left a temporary file"

# Killed while it writes: the old file stays whole; the next run takes the abandoned temporary
# file away. The bigger sample keeps the run writing for about a second after its temporary
# file appears, so a Ctrl+C handler has the time to act before the run could end by itself.
BIG="$WORK/big.db"
"$BUILD/hostdb" create "$BIG" --products 1500 --labels 300000 >/dev/null || fail "big sample"
# stop_mid_run SIGNAL: starts the big run and, once its temporary file is there, freezes it
# (SIGSTOP), so that the signal lands while the run writes however fast or slow the machine is;
# sends SIGNAL and lets it go on; prints the run's exit code. Started as a plain command, so that
# the signal reaches Wine's process itself; a job started in the background of a script ignores
# SIGINT unless told otherwise.
stop_mid_run() {
    env --default-signal=INT "$WINE" "$PACKAGE/pascal-host.exe" --db "$(win "$BIG")" \
        --library "$(win "$PACKAGE/sumario_inventario.dll")" --company 1 \
        --pdf "$(win "$TARGET")" --inventory 1 --basis 0 --labels \
        >"$WORK/stopped.log" 2>"$WORK/stopped.err" &
    local pid=$! frozen=""
    for _ in $(seq 6000); do
        if [ "$(temporary_files "$FOLDER")" -gt 0 ]; then
            kill -STOP $pid 2>/dev/null
            # Still writing once frozen: the temporary file has not been renamed yet.
            [ "$(temporary_files "$FOLDER")" -gt 0 ] && frozen=yes
            break
        fi
        kill -0 $pid 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$frozen" ] || echo "FAILED: the run was not caught while it wrote" >&2
    kill "-$1" $pid 2>/dev/null
    kill -CONT $pid 2>/dev/null
    local code=0
    wait $pid || code=$?
    echo $code
}
cp "$REFERENCE" "$TARGET"
code=$(stop_mid_run KILL)
[ "$code" -eq 137 ] || fail "the killed run ended with $code"
cmp -s "$REFERENCE" "$TARGET" || fail "a killed run changed the file"
left=$(temporary_files "$FOLDER")
[ "$left" -eq 1 ] || fail "the killed run left $left temporary files, not its own"
batch "$TARGET" 1 after-kill || fail "the run after the kill (exit $?)"
[ "$(temporary_files "$FOLDER")" -eq 0 ] || fail "the run after the kill left a temporary file"
diff <(text_of "$REFERENCE") <(text_of "$TARGET") >/dev/null || fail "the run after the kill"

# Ctrl+C: the console handler removes the partial file and ends with 130, as SIGINT does on
# Linux; the old file stays.
cp "$REFERENCE" "$TARGET"
code=$(stop_mid_run INT)
[ "$code" -eq 130 ] || fail "Ctrl+C ended the run with $code, not 130"
cmp -s "$REFERENCE" "$TARGET" || fail "Ctrl+C changed the file"
left=$(temporary_files "$FOLDER")
[ "$left" -eq 0 ] || fail "Ctrl+C left $left temporary files"

# Refused, each with a message naming the file and the old one left as it was.
READ_ONLY="$WORK/read-only.pdf"
cp "$REFERENCE" "$READ_ONLY"
chmod a-w "$READ_ONLY"
code=0
batch "$READ_ONLY" 1 read-only || code=$?
[ $code -eq 4 ] || fail "a read-only target ends with $code, not 4"
cmp -s "$REFERENCE" "$READ_ONLY" || fail "a read-only target was changed"
messages read-only | grep -q 'read-only.pdf: o arquivo é somente leitura' ||
    fail "the refusal of a read-only target does not say so"
FOLDER_TARGET="$WORK/Pasta de saída.pdf"
mkdir -p "$FOLDER_TARGET"
code=0
batch "$FOLDER_TARGET" 1 folder || code=$?
[ $code -eq 4 ] || fail "a folder as target ends with $code, not 4"
messages folder | grep -q 'Não foi possível gravar o arquivo .*Pasta de saída.pdf' ||
    fail "the refusal does not name the folder"
filed=$(now)

# --- Three lives of the library in one host, each unloaded with FreeLibrary ---
CYCLES_LOG="$WORK/cycles.log"
"$ROOT/tests/common/with_x.sh" timeout 300 "${PASCAL[@]}" --non-modal --cycles 3 --host-cursor \
    --language 3 >"$CYCLES_LOG" 2>&1 || fail "three cycles (exit $?)"
[ "$(grep -c 'library unloaded' "$CYCLES_LOG")" -eq 3 ] || fail "three unloads"
grep -q '^pascal-host: 0 hand-over rows left' "$CYCLES_LOG" || fail "hand-over rows left"

# --- The report window ---
# A Wine session of its own, on its own X display: nothing of the cycles' session (its desktop
# process was bound to a display that is gone) is left for the window to wait on.
"$(dirname "$WINE")/wineserver" -k 2>/dev/null || true
"$(dirname "$WINE")/wineserver" -w 2>/dev/null || true
SHOT="$WORK/report-window.png"
MODAL_LOG="$WORK/modal.log"
# Qt's first window under Wine takes half a minute on a quiet machine: the waits are long.
E2E_WAIT_SECONDS=300 E2E_HOST_SECONDS=600 \
    "$ROOT/tests/common/with_x.sh" "$ROOT/tests/host/host_e2e.sh" "${PASCAL[@]}" -- \
    'wait:^Relat.*Invent' sleep:2 type:1 key:Return key:alt+v 'wait:^Visualiza' sleep:3 \
    "shot:$SHOT" key:Escape 'gone:^Visualiza' '^Relat.*Invent' >"$MODAL_LOG" 2>&1
grep -q "^e2e: gone '^Visualiza'" "$MODAL_LOG" && grep -q "^e2e: closed" "$MODAL_LOG" &&
    grep -q '^e2e: host exit 0' "$MODAL_LOG" || fail "the report window and its preview"
[ -n "${SUMARIO_WINE_SCREENSHOT:-}" ] && [ -f "$SHOT" ] && cp "$SHOT" "$SUMARIO_WINE_SCREENSHOT"
windowed=$(now)

if [ $status -ne 0 ]; then
    for log in "$WORK"/*.log "$WORK"/*.err "$WORK"/*.diff; do
        [ -s "$log" ] && { echo "==== $log"; tail -n 30 "$log"; }
    done
fi
"$(dirname "$WINE")/wineserver" -k 2>/dev/null || true
echo "Wine stage: build and package $((built - start)) s, prefix $((prefixed - built)) s," \
    "summaries $((compared - prefixed)) s, output files $((filed - compared)) s," \
    "cycles and window $((windowed - filed)) s"
exit $status
