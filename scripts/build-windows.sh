#!/usr/bin/env bash
# Cross-builds for a 32-bit Windows host into build-win32/: the libraries the plug-in needs that
# Debian ships for Linux only (zlib, libdeflate, SQLite, libxlsxwriter, HarfBuzz), from Debian's
# own source packages at Debian's versions, into build-win32/deps/; the plug-in DLL against the Qt
# built for MinGW (SUMARIO_QT_MINGW, by default ../shared/qt6-mingw-i686 beside the checkout) into
# build-win32/plugin/; and the Free Pascal host of host/pascal/ as a Windows program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/fpc-cross.sh"
WIN32_BUILD="${SUMARIO_WIN32_BUILD_DIR:-$ROOT/build-win32}"
DEPS="$WIN32_BUILD/deps"
SOURCES="$WIN32_BUILD/sources"
TOOLCHAIN="$ROOT/cmake/i686-w64-mingw32.cmake"
TRIPLET=i686-w64-mingw32
QT_MINGW="$(qt_mingw_dir)"

# The source packages, at the versions of Debian 12's binary packages.
DEB_SOURCES=(
    zlib=1:1.2.13.dfsg-1
    libdeflate=1.14-1
    sqlite3=3.40.1-2+deb12u2
    libxlsxwriter=1.1.4-2
    harfbuzz=6.0.0+dfsg-3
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
    [ -f "$DEPS/lib/pkgconfig/libdeflate.pc" ] && return 0
    local tree
    tree="$(unpack "${DEB_SOURCES[1]}")"
    # For Windows its makefile names the static library libdeflatestatic.lib.
    make -C "$tree" CC="$TRIPLET-gcc-posix" AR="$TRIPLET-ar" -j"$(nproc)" libdeflatestatic.lib \
        >/dev/null
    cp "$tree/libdeflatestatic.lib" "$DEPS/lib/libdeflate.a"
    cp "$tree/libdeflate.h" "$DEPS/include/"
    # For the plug-in's pkg-config look-up; this version's makefile writes none for Windows.
    mkdir -p "$DEPS/lib/pkgconfig"
    printf '%s\n' "prefix=$DEPS" 'Name: libdeflate' 'Description: DEFLATE compression' \
        'Version: 1.14' 'Libs: -L${prefix}/lib -ldeflate' 'Cflags: -I${prefix}/include' \
        >"$DEPS/lib/pkgconfig/libdeflate.pc"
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

# Static, and only the subsetter's amalgamation, which carries the whole library without the
# shaping back-ends: HarfBuzz's own CMake build gives a static subsetter that repeats objects of
# the static main library, and the two cannot be linked together.
build_harfbuzz() {
    [ -f "$DEPS/lib/pkgconfig/harfbuzz-subset.pc" ] && return 0
    local tree
    tree="$(unpack "${DEB_SOURCES[4]}")"
    mkdir -p "$tree/build-win32" "$DEPS/include/harfbuzz" "$DEPS/lib/pkgconfig"
    "$TRIPLET-g++-posix" -O2 -w -fno-exceptions -fno-rtti -fno-threadsafe-statics \
        -c "$tree/src/harfbuzz-subset.cc" -o "$tree/build-win32/harfbuzz-subset.o"
    rm -f "$DEPS/lib/libharfbuzz-subset.a"
    "$TRIPLET-ar" rcs "$DEPS/lib/libharfbuzz-subset.a" "$tree/build-win32/harfbuzz-subset.o"
    cp "$tree"/src/hb*.h "$DEPS/include/harfbuzz/"
    printf '%s\n' "prefix=$DEPS" 'Name: harfbuzz-subset' 'Description: HarfBuzz font subsetter' \
        'Version: 6.0.0' 'Libs: -L${prefix}/lib -lharfbuzz-subset' \
        'Cflags: -I${prefix}/include/harfbuzz' >"$DEPS/lib/pkgconfig/harfbuzz-subset.pc"
}

# The plug-in, with the same warnings-as-errors as the Linux build. The host's own Qt tools (moc)
# serve the cross build. Only the DLL is built: the C++ host stand-in is POSIX-only.
build_plugin() {
    if [ ! -f "$QT_MINGW/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
        echo "No Qt for MinGW in $QT_MINGW (set SUMARIO_QT_MINGW)" >&2
        exit 1
    fi
    PKG_CONFIG_LIBDIR="$DEPS/lib/pkgconfig" cmake -S "$ROOT" -B "$WIN32_BUILD/plugin" \
        -DCMAKE_TOOLCHAIN_FILE="$QT_MINGW/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake" \
        -DCMAKE_FIND_ROOT_PATH="$DEPS" -DCMAKE_PREFIX_PATH="$DEPS" -DCMAKE_BUILD_TYPE=Release \
        -DSUMARIO_TESTS=OFF -DSUMARIO_BENCHMARKS=OFF >/dev/null
    cmake --build "$WIN32_BUILD/plugin" -j"$(nproc)" --target sumario_inventario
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
build_harfbuzz
deps=$(now)
build_plugin
plugin=$(now)

FPC_CROSS="$WIN32_BUILD/fpc"
build_fpc_cross win32 "$FPC_CROSS"
mkdir -p "$WIN32_BUILD/host/pascal-units"
"$FPC_CROSS/compiler/ppcross386" -Twin32 -Pi386 -O2 -Sew -vew \
    -Fu"$FPC_CROSS/rtl/units/i386-win32" -FU"$WIN32_BUILD/host/pascal-units" \
    -o"$WIN32_BUILD/host/pascal-host.exe" "$ROOT/host/pascal/quelahost.pas" \
    >"$WIN32_BUILD/host/pascal-build.log" || { cat "$WIN32_BUILD/host/pascal-build.log"; exit 1; }
echo "dependencies $((deps - start)) s, plug-in $((plugin - deps)) s, Pascal host $(($(now) - plugin)) s"
