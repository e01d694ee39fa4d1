#!/usr/bin/env bash
# Cross-builds for a 32-bit Windows host into build-win32/: the libraries the plug-in needs that
# Debian ships for Linux only (zlib, libdeflate, SQLite, libxlsxwriter), from Debian's own source
# packages at Debian's versions, into build-win32/deps/; and the Free Pascal host of host/pascal/
# as a Windows program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/fpc-cross.sh"
WIN32_BUILD="${SUMARIO_WIN32_BUILD_DIR:-$ROOT/build-win32}"
DEPS="$WIN32_BUILD/deps"
SOURCES="$WIN32_BUILD/sources"
TOOLCHAIN="$ROOT/cmake/i686-w64-mingw32.cmake"
TRIPLET=i686-w64-mingw32

# The source packages, at the versions of Debian 12's binary packages.
DEB_SOURCES=(
    zlib=1:1.2.13.dfsg-1
    libdeflate=1.14-1
    sqlite3=3.40.1-2+deb12u2
    libxlsxwriter=1.1.4-2
)

# Source packages come through apt's deb-src entries; a machine without them gets its own list.
enable_sources() {
    apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo tee /etc/apt/sources.list.d/sumario-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $sudo apt-get -o DPkg::Lock::Timeout=300 update
}

# unpack NAME=VERSION: the unpacked source tree's path, fetched once.
unpack() {
    local name="${1%%=*}" version="${1#*=}"
    local upstream="${version#*:}"
    upstream="${upstream%-*}"
    local tree="$SOURCES/$name-$upstream"
    if [ ! -d "$tree" ]; then
        mkdir -p "$SOURCES"
        (cd "$SOURCES" && apt-get source --download-only "$1" >/dev/null 2>&1 &&
            dpkg-source --no-check -x "${name}_${version#*:}.dsc" "$tree" >/dev/null)
    fi
    echo "$tree"
}

cmake_dependency() {
    local tree="$1"
    shift
    cmake -S "$tree" -B "$tree/build-win32" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" \
        -DCMAKE_FIND_ROOT_PATH="$DEPS" -DCMAKE_PREFIX_PATH="$DEPS" "$@" >/dev/null
    cmake --build "$tree/build-win32" -j"$(nproc)" >/dev/null
    cmake --install "$tree/build-win32" >/dev/null
}

# Static: Debian's source leaves out zlib's Windows resource and makefile, and only
# libxlsxwriter links it.
build_zlib() {
    [ -f "$DEPS/lib/libz.a" ] && return 0
    local tree
    tree="$(unpack "${DEB_SOURCES[0]}")"
    mkdir -p "$tree/build-win32" "$DEPS/lib" "$DEPS/include"
    (cd "$tree/build-win32" && for source in ../*.c; do
        "$TRIPLET-gcc-posix" -O2 -c "$source"
    done && "$TRIPLET-ar" rcs "$DEPS/lib/libz.a" ./*.o)
    cp "$tree/zlib.h" "$tree/zconf.h" "$DEPS/include/"
}

# Static, with its own makefile (this version has no CMake project).
build_libdeflate() {
    [ -f "$DEPS/lib/libdeflate.a" ] && return 0
    local tree
    tree="$(unpack "${DEB_SOURCES[1]}")"
    # For Windows its makefile names the static library libdeflatestatic.lib.
    make -C "$tree" CC="$TRIPLET-gcc-posix" AR="$TRIPLET-ar" -j"$(nproc)" libdeflatestatic.lib \
        >/dev/null
    cp "$tree/libdeflatestatic.lib" "$DEPS/lib/libdeflate.a"
    cp "$tree/libdeflate.h" "$DEPS/include/"
}

# The amalgamation is generated on the build machine, then compiled once for the target, with
# the options of Debian's own build that the host database relies on.
build_sqlite() {
    [ -f "$DEPS/lib/libsqlite3.dll.a" ] && return 0
    local tree
    tree="$(unpack "${DEB_SOURCES[2]}")"
    mkdir -p "$tree/build-native" "$DEPS/bin"
    (cd "$tree/build-native" && ../configure --disable-tcl >/dev/null &&
        make -j"$(nproc)" sqlite3.c >/dev/null)
    "$TRIPLET-gcc-posix" -O2 -shared -static-libgcc -o "$DEPS/bin/sqlite3.dll" "$tree/build-native/sqlite3.c" \
        -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_RTREE \
        -DSQLITE_ENABLE_MATH_FUNCTIONS -DSQLITE_THREADSAFE=1 \
        -Wl,--out-implib,"$DEPS/lib/libsqlite3.dll.a"
    cp "$tree/build-native/sqlite3.h" "$tree/src/sqlite3ext.h" "$DEPS/include/"
}

build_libxlsxwriter() {
    [ -f "$DEPS/lib/libxlsxwriter.dll.a" ] && return 0
    cmake_dependency "$(unpack "${DEB_SOURCES[3]}")" -DBUILD_SHARED_LIBS=ON -DUSE_SYSTEM_MINIZIP=OFF \
        -DZLIB_ROOT="$DEPS" -DZLIB_LIBRARY="$DEPS/lib/libz.a"
}

install_packages
install_packages "${PACKAGES_WIN32[@]}"
enable_sources
start=$(now)
mkdir -p "$DEPS"
build_zlib
build_libdeflate
build_sqlite
build_libxlsxwriter
deps=$(now)

FPC_CROSS="$WIN32_BUILD/fpc"
build_fpc_cross win32 "$FPC_CROSS"
mkdir -p "$WIN32_BUILD/host/pascal-units"
"$FPC_CROSS/compiler/ppcross386" -Twin32 -Pi386 -O2 -Sew -vew \
    -Fu"$FPC_CROSS/rtl/units/i386-win32" -FU"$WIN32_BUILD/host/pascal-units" \
    -o"$WIN32_BUILD/host/pascal-host.exe" "$ROOT/host/pascal/quelahost.pas" \
    >"$WIN32_BUILD/host/pascal-build.log" || { cat "$WIN32_BUILD/host/pascal-build.log"; exit 1; }
echo "dependencies $((deps - start)) s, Pascal host $(($(now) - deps)) s"
