#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs each for a bounded
# time (SUMARIO_FUZZ_SECONDS, 50 by default) on its committed seeds. A crash, a hang (an input
# that takes longer than 10 s), a sanitizer report or an oracle that disagrees fails the run and
# leaves the input as build-fuzz/artifacts/TARGET-*; replay it with build-fuzz/TARGET FILE.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
SECONDS_EACH="${SUMARIO_FUZZ_SECONDS:-50}"
start=$(now)
cmake -S "$ROOT/fuzz" -B "$FUZZ_BUILD" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14
cmake --build "$FUZZ_BUILD" -j"$(nproc)"
echo "fuzz targets built in $(($(now) - start)) s"

export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
status=0
mkdir -p "$FUZZ_BUILD/artifacts"
for source in "$ROOT"/fuzz/*Fuzz.cpp; do
    target=$(basename "$source" .cpp)
    corpus="$FUZZ_BUILD/corpus/$target" # what the run adds; the seeds stay as committed
    log="$FUZZ_BUILD/$target.log"
    mkdir -p "$corpus"
    if "$FUZZ_BUILD/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$FUZZ_BUILD/artifacts/$target-" \
        "$corpus" "$ROOT/fuzz/corpus/$target" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz $target: $runs executions in $SECONDS_EACH s, no finding"
    else
        echo "fuzz $target FAILED:"
        grep -v '^#[0-9]' "$log" | tail -n 60
        status=1
    fi
done
exit $status
