#!/usr/bin/env bash
# Builds everything and runs every test under CTest, then the same suite built with
# AddressSanitizer and UBSan (run-sanitized.sh), the fuzz targets (run-fuzz.sh), the 32-bit
# build under the Pascal host (run-i386.sh) and the Windows DLL's build and checks
# (run-windows.sh).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
start=$(now)
build_all
built=$(now)
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" "$@"
tested=$(now)
"$ROOT/scripts/run-sanitized.sh" "$@"
sanitized=$(now)
"$ROOT/scripts/run-fuzz.sh"
fuzzed=$(now)
"$ROOT/scripts/run-i386.sh"
i386=$(now)
"$ROOT/scripts/run-windows.sh"
echo "build $((built - start)) s, suite $((tested - built)) s," \
    "sanitized build and suite $((sanitized - tested)) s, fuzzing $((fuzzed - sanitized)) s," \
    "32-bit stage $((i386 - fuzzed)) s, Windows stage $(($(now) - i386)) s"
