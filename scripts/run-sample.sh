#!/usr/bin/env bash
# The main job: builds everything, creates the sample host database and shows the physical
# inventory summary of one sample inventory.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_all
SAMPLE="$BUILD/sample/host.db"
mkdir -p "$(dirname "$SAMPLE")"
rm -f "$SAMPLE"
"$BUILD/hostdb" create "$SAMPLE"
"$BUILD/hostdb" summary "$SAMPLE" --inventory 1 --basis 0
