#!/usr/bin/env bash
# The main job: builds everything, creates the sample host database, prints the physical
# inventory summary of one sample inventory, writes it as a PDF through the plug-in's batch mode
# (no display needed) and, with a display, opens the report window through the host stand-in.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_all
SAMPLE="$BUILD/sample/host.db"
mkdir -p "$(dirname "$SAMPLE")"
rm -f "$SAMPLE"
# The sample's role password is a setting; when none is given the sample gets a random one.
export SUMARIO_ROLE_PASSWORD="${SUMARIO_ROLE_PASSWORD:-$(head -c 18 /dev/urandom | base64)}"
"$BUILD/hostdb" create "$SAMPLE"
"$BUILD/hostdb" summary "$SAMPLE" --inventory 1 --basis 0
SUMMARY_PDF="$BUILD/sample/sumario-inventario-1.pdf"
"$BUILD/host/quela-host" --db "$SAMPLE" --company 1 \
    --pdf "$SUMMARY_PDF" --inventory 1 --basis 0 --labels
# Without a display the stand-in says so and leaves the window closed.
"$BUILD/host/quela-host" --db "$SAMPLE" --company 1
