#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UBSan in build-asan/, runs every test there and
# the host stand-in through three load/unload cycles (window and batch PDF). Any sanitizer
# report fails the run, even one from a child process whose test does not look at its exit code:
# every report is written to build-asan/sanitizer-reports/ and printed at the end.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
start=$(now)
build_sanitized
built=$(now)

REPORTS="$ASAN_BUILD/sanitizer-reports"
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
# The programs carry their strict defaults and leak suppressions (cmake/SanitizerDefaults.cpp);
# only where the reports go is added here.
export ASAN_OPTIONS="log_path=$REPORTS/asan"
export UBSAN_OPTIONS="log_path=$REPORTS/ubsan"
export LSAN_OPTIONS="log_path=$REPORTS/lsan"

status=0
ctest --test-dir "$ASAN_BUILD" --output-on-failure -j"$(nproc)" "$@" || status=1
tested=$(now)

# The host stand-in loads and unloads the sanitized library three times in one process.
SAMPLE="$ASAN_BUILD/sample/host.db"
mkdir -p "$(dirname "$SAMPLE")"
rm -f "$SAMPLE"
export SUMARIO_ROLE_PASSWORD="${SUMARIO_ROLE_PASSWORD:-$(head -c 18 /dev/urandom | base64)}"
HOST=("$ASAN_BUILD/host/quela-host" --db "$SAMPLE" --library "$ASAN_BUILD/libsumario_inventario.so"
    --company 1 --cycles 3)
"$ASAN_BUILD/hostdb" create "$SAMPLE" --products 60 --labels 1500 || status=1
QT_QPA_PLATFORM=offscreen timeout 600 "${HOST[@]}" --non-modal || status=1
timeout 600 "${HOST[@]}" --pdf "$ASAN_BUILD/sample/cycles.pdf" --inventory 1 --basis 0 --labels ||
    status=1
hosted=$(now)

for report in "$REPORTS"/*; do
    [ -s "$report" ] || continue
    echo "==== sanitizer report $report"
    cat "$report"
    status=1
done
echo "sanitized build $((built - start)) s, suite $((tested - built)) s," \
    "host cycles $((hosted - tested)) s"
exit $status
