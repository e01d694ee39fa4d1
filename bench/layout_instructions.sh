#!/bin/sh
# Instructions per page of the batch summary's layout (ppReport with labels), counted by
# callgrind inside Report::pageCount and outside the label rows' reading, on the cached samples
# of 1,000 and 20,000 products: a figure a busy machine does not move.
#   figure layout_instructions_per_page_1k / _20k, ratio layout_instructions_per_page_20k_vs_1k
# Usage: bench/layout_instructions.sh [BUILD=build]   (the 20,000-product run takes minutes)
set -eu
build=${1:-build}
tool=$(cd "$build/bench" && pwd)/bench_inventory_bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
per_page() {
    products=$1
    "$tool" "$products" 0 layout >/dev/null # makes the cached sample outside valgrind
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/cg.$products" \
        --collect-atstart=no --toggle-collect='report::Report::pageCount()' \
        --toggle-collect='inventory_summary::LabelRows::selectLine(*' \
        "$tool" "$products" 0 layout >"$out/figures.$products" 2>"$out/log.$products"
    pages=$(awk '$2 == "layout_pages" { print $3 }' "$out/figures.$products")
    total=$(awk '/^(summary|totals):/ { print $2; exit }' "$out/cg.$products")
    echo "$total $pages" | awk '{ printf "%.0f", $1 / $2 }'
}
small=$(per_page 1000)
echo "figure layout_instructions_per_page_1k $small instructions"
large=$(per_page 20000)
echo "figure layout_instructions_per_page_20k $large instructions"
echo "$large $small" | awk '{ printf "ratio layout_instructions_per_page_20k_vs_1k %.2f\n", $1 / $2 }'
