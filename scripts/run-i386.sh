#!/usr/bin/env bash
# The host's own world: builds the library, the hostdb tool, the host stand-in and the host
# database extension for 32-bit x86 into build-i386/, compiles the Free Pascal host of
# host/pascal/ for i386 and runs the library under it: the batch PDF of the sample (its text
# equal to the native build's, and so through ODBC under the 32-bit stand-in), three load/unload
# cycles with the window open non-modal and the host's cursor open across them, and the modal
# window closed with Esc. A kernel that runs no
# 32-bit program runs them under qemu's user-mode emulation.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/fpc-cross.sh"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    if [ "$(id -u)" -eq 0 ]; then dpkg --add-architecture i386; else sudo dpkg --add-architecture i386; fi
fi
install_packages
install_packages "${PACKAGES_I386[@]}"
start=$(now)

cmake -S "$ROOT" -B "$I386_BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/i686-linux-gnu.cmake" \
    -DSUMARIO_TESTS=OFF -DSUMARIO_BENCHMARKS=OFF >/dev/null
cmake --build "$I386_BUILD" -j"$(nproc)" \
    --target sumario_inventario hostdb quela-host sumario_hostdb_ext

# The native tools the 32-bit results are compared with (already built when the suite ran).
[ -f "$BUILD/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target sumario_inventario hostdb quela-host >/dev/null

FPC_CROSS="$I386_BUILD/fpc"
build_fpc_cross linux "$FPC_CROSS"
PASCAL_HOST="$I386_BUILD/host/pascal-host"
mkdir -p "$I386_BUILD/host/pascal-units"
"$FPC_CROSS/compiler/ppcross386" -Tlinux -Pi386 -O2 -Sew -vew \
    -Fu"$FPC_CROSS/rtl/units/i386-linux" -Fl/usr/lib/i386-linux-gnu \
    -FU"$I386_BUILD/host/pascal-units" -o"$PASCAL_HOST" "$ROOT/host/pascal/quelahost.pas" \
    >"$I386_BUILD/host/pascal-build.log" || { cat "$I386_BUILD/host/pascal-build.log"; exit 1; }
built=$(now)

status=0
fail() {
    echo "FAILED: $*"
    status=1
}
for program in "$I386_BUILD/libsumario_inventario.so" "$I386_BUILD/libquela_hostdb.so" \
    "$I386_BUILD/hostdb" "$I386_BUILD/host/quela-host" "$PASCAL_HOST"; do
    file -L "$program" | grep -q 'ELF 32-bit LSB .* Intel 80386' || fail "$program is not i386"
done

RUN32=()
"$PASCAL_HOST" --help >/dev/null 2>&1 || [ $? -ne 126 ] || RUN32=(qemu-i386-static)

export SUMARIO_ROLE_PASSWORD="${SUMARIO_ROLE_PASSWORD:-$(head -c 18 /dev/urandom | base64)}"
SAMPLE="$I386_BUILD/sample/host.db"
NATIVE_SAMPLE="$I386_BUILD/sample/native.db"
mkdir -p "$I386_BUILD/sample"
rm -f "$SAMPLE" "$NATIVE_SAMPLE"
"${RUN32[@]}" "$I386_BUILD/hostdb" create "$SAMPLE" >/dev/null || fail "32-bit hostdb create"
"$BUILD/hostdb" create "$NATIVE_SAMPLE" >/dev/null || fail "native hostdb create"
PASCAL=("${RUN32[@]}" "$PASCAL_HOST" --db "$SAMPLE"
    --library "$I386_BUILD/libsumario_inventario.so" --company 1)

# The same summary from the same sample, 32-bit under the Pascal host and native under the
# stand-in: the same text.
BATCH=(--pdf "$I386_BUILD/sample/summary.pdf" --inventory 1 --basis 0 --labels)
timeout 300 "${PASCAL[@]}" "${BATCH[@]}" || fail "Pascal host, batch PDF"
"$BUILD/host/quela-host" --db "$NATIVE_SAMPLE" --company 1 --pdf "$I386_BUILD/sample/native.pdf" \
    --inventory 1 --basis 0 --labels >/dev/null || fail "native batch PDF"
pdftotext -layout "$I386_BUILD/sample/summary.pdf" "$I386_BUILD/sample/summary.txt" &&
    pdftotext -layout "$I386_BUILD/sample/native.pdf" "$I386_BUILD/sample/native.txt" &&
    diff -u "$I386_BUILD/sample/native.txt" "$I386_BUILD/sample/summary.txt" >/dev/null ||
    fail "the 32-bit summary's text differs from the native one's"
# The same summary through ODBC's 32-bit lengths: the C stand-in hands the library a driver
# manager connection to the same sample, the host database's objects loaded from the 32-bit
# extension by the i386 SQLite ODBC driver, registered privately.
mkdir -p "$I386_BUILD/odbc"
printf '[SumarioSQLite3]\nDriver=/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so\n' \
    >"$I386_BUILD/odbc/odbcinst.ini"
: >"$I386_BUILD/odbc/odbc.ini"
ODBCSYSINI="$I386_BUILD/odbc" timeout 300 "${RUN32[@]}" "$I386_BUILD/host/quela-host" \
    --odbc "DRIVER={SumarioSQLite3};Database=$SAMPLE;LoadExt=$I386_BUILD/libquela_hostdb.so;SumarioServer=hostdb" \
    --library "$I386_BUILD/libsumario_inventario.so" --company 1 \
    --pdf "$I386_BUILD/sample/odbc.pdf" --inventory 1 --basis 0 --labels >/dev/null ||
    fail "32-bit stand-in, batch PDF through ODBC"
pdftotext -layout "$I386_BUILD/sample/odbc.pdf" "$I386_BUILD/sample/odbc.txt" &&
    diff -u "$I386_BUILD/sample/native.txt" "$I386_BUILD/sample/odbc.txt" >/dev/null ||
    fail "the 32-bit summary through ODBC differs from the native one"
batched=$(now)

# Loaded, used with the window open non-modal, released and unloaded three times, the host's
# own query open across each visit; the library takes its hand-over rows every time and leaves
# the connection to the host as it found it.
CYCLES_LOG="$I386_BUILD/sample/cycles.log"
QT_QPA_PLATFORM=offscreen timeout 300 "${PASCAL[@]}" --non-modal --cycles 3 --host-cursor \
    --language 3 >"$CYCLES_LOG" 2>&1 || fail "Pascal host, three cycles (exit $?)"
[ "$(grep -c 'library unloaded' "$CYCLES_LOG")" -eq 3 ] || fail "three unloads"
grep -q '^pascal-host: 0 hand-over rows left' "$CYCLES_LOG" || fail "hand-over rows left"
cycled=$(now)

# The modal window, with a display: found by its title and closed with Esc; the call returns.
MODAL_LOG="$I386_BUILD/sample/modal.log"
"$ROOT/tests/common/with_x.sh" "$ROOT/tests/host/host_e2e.sh" "${PASCAL[@]}" \
    --language 2 -- '^Relat.*Invent' >"$MODAL_LOG" 2>&1
grep -q "^e2e: closed" "$MODAL_LOG" && grep -q '^e2e: host exit 0' "$MODAL_LOG" ||
    fail "Pascal host, modal window"
windowed=$(now)

for log in "$CYCLES_LOG" "$MODAL_LOG"; do
    [ $status -eq 0 ] || { echo "==== $log"; cat "$log"; }
done
echo "32-bit build $((built - start)) s, batch PDFs $((batched - built)) s," \
    "three cycles $((cycled - batched)) s, modal window $((windowed - cycled)) s"
exit $status
