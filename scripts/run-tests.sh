#!/usr/bin/env bash
# Builds everything and runs every test under CTest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_all
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" "$@"
