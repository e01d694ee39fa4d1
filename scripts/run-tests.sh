#!/usr/bin/env bash
# Builds everything and runs every test under CTest, then the same suite built with
# AddressSanitizer and UBSan (run-sanitized.sh), the fuzz targets (run-fuzz.sh), the 32-bit
# build under the Pascal host (run-i386.sh), the 32-bit Windows DLL's build and checks
# (run-windows.sh) and the 64-bit Windows build run under Wine (run-wine.sh). The fuzzers run on
# one core each in turn, so they go side by side with the stages after them; their output
# follows at the end.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
start=$(now)
build_all
built=$(now)
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" "$@"
tested=$(now)
"$ROOT/scripts/run-sanitized.sh" "$@"
sanitized=$(now)
mkdir -p "$BUILD"
"$ROOT/scripts/run-fuzz.sh" >"$BUILD/fuzz-stage.log" 2>&1 &
fuzzing=$!
# A stage that fails ends the run, and the fuzzers with it.
trap 'kill $fuzzing 2>/dev/null || true' EXIT
"$ROOT/scripts/run-i386.sh"
i386=$(now)
"$ROOT/scripts/run-windows.sh"
windows=$(now)
"$ROOT/scripts/run-wine.sh"
wine=$(now)
fuzz_status=0
wait $fuzzing || fuzz_status=$?
fuzzed=$(now)
cat "$BUILD/fuzz-stage.log"
echo "build $((built - start)) s, suite $((tested - built)) s," \
    "sanitized build and suite $((sanitized - tested)) s, 32-bit stage $((i386 - sanitized)) s," \
    "Windows stage $((windows - i386)) s, Wine stage $((wine - windows)) s," \
    "fuzzing beside them until $((fuzzed - sanitized)) s after the sanitized stage;" \
    "all $((fuzzed - start)) s"
exit $fuzz_status
