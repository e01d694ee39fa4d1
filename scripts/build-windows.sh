#!/usr/bin/env bash
# Cross-builds for a Windows host, 32-bit (i686, the default: what a plant installs) or 64-bit
# (x86_64, which Wine runs here), into build-win32/ or build-win64/: the plug-in DLL against Qt
# built for MinGW (qt_mingw_dir in common.sh) into plugin/, and the Free Pascal host of
# host/pascal/ as a Windows program into host/. The libraries the plug-in needs that Debian ships
# for Linux only (zlib, libdeflate, SQLite, libxlsxwriter, HarfBuzz) come from the team's folder
# built from Debian's own source packages at Debian's versions (mingw_deps_dir), or, when there is
# none at these versions, are built here from those source packages into a cache that the next
# run finds.
#
#   build-windows.sh [i686|x86_64]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/fpc-cross.sh"
ARCH="${1:-i686}"
WIN_BUILD="$(windows_build_dir "$ARCH")"
SOURCES="$WIN_BUILD/sources"
TRIPLET="$ARCH-w64-mingw32"
TOOLCHAIN="$ROOT/cmake/$TRIPLET.cmake"
QT_MINGW="$(qt_mingw_dir "$ARCH")"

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
    cmake -S "$tree" -B "$tree/build-$ARCH" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" \
        -DCMAKE_FIND_ROOT_PATH="$DEPS" -DCMAKE_PREFIX_PATH="$DEPS" "$@" >/dev/null
    cmake --build "$tree/build-$ARCH" -j"$(nproc)" >/dev/null
    cmake --install "$tree/build-$ARCH" >/dev/null
}

# Static: Debian's source leaves out zlib's Windows resource and makefile, and only
# libxlsxwriter links it.
build_zlib() {
    [ -f "$DEPS/lib/libz.a" ] && return 0
    local tree
    tree="$(unpack "${DEB_SOURCES[0]}")"
    mkdir -p "$tree/build-$ARCH" "$DEPS/lib" "$DEPS/include"
    (cd "$tree/build-$ARCH" && for source in ../*.c; do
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
    mkdir -p "$tree/build-$ARCH" "$DEPS/include/harfbuzz" "$DEPS/lib/pkgconfig"
    "$TRIPLET-g++-posix" -O2 -w -fno-exceptions -fno-rtti -fno-threadsafe-statics \
        -c "$tree/src/harfbuzz-subset.cc" -o "$tree/build-$ARCH/harfbuzz-subset.o"
    rm -f "$DEPS/lib/libharfbuzz-subset.a"
    "$TRIPLET-ar" rcs "$DEPS/lib/libharfbuzz-subset.a" "$tree/build-$ARCH/harfbuzz-subset.o"
    cp "$tree"/src/hb*.h "$DEPS/include/harfbuzz/"
    printf '%s\n' "prefix=$DEPS" 'Name: harfbuzz-subset' 'Description: HarfBuzz font subsetter' \
        'Version: 6.0.0' 'Libs: -L${prefix}/lib -lharfbuzz-subset' \
        'Cflags: -I${prefix}/include/harfbuzz' >"$DEPS/lib/pkgconfig/harfbuzz-subset.pc"
}

# The team's folder when its BUILT.md names every source package at Debian's version; otherwise
# a cache keyed by those versions, filled here on the first run: the two single-file compiles
# (SQLite's and HarfBuzz's amalgamations) take most of half an hour on a busy machine.
dependencies() {
    local shared entry
    shared="$(mingw_deps_dir "$ARCH")"
    if [ -f "$shared/BUILT.md" ]; then
        for entry in "${DEB_SOURCES[@]}"; do
            grep -qF "${entry%%=*} ${entry#*=}" "$shared/BUILT.md" || { shared=""; break; }
        done
        if [ -n "$shared" ]; then
            DEPS="$shared"
            return 0
        fi
    fi
    DEPS="${SUMARIO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sumario}/mingw-deps-$ARCH-$(
        printf '%s\n' "${DEB_SOURCES[@]}" | sha1sum | cut -c1-12)"
    echo "Building the dependencies for $TRIPLET into $DEPS"
    enable_sources
    mkdir -p "$DEPS"
    build_zlib
    build_libdeflate
    build_sqlite
    build_libxlsxwriter
    build_harfbuzz
}

# The plug-in, with the same warnings-as-errors as the Linux build. The host's own Qt tools (moc)
# serve the cross build. Only the DLL is built: the C++ host stand-in is POSIX-only.
build_plugin() {
    if [ ! -f "$QT_MINGW/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
        echo "No Qt for $TRIPLET in $QT_MINGW (set SUMARIO_QT_MINGW or SUMARIO_QT_MINGW_X86_64)" >&2
        exit 1
    fi
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    PKG_CONFIG_LIBDIR="$DEPS/lib/pkgconfig" cmake -S "$ROOT" -B "$WIN_BUILD/plugin" \
        -DCMAKE_TOOLCHAIN_FILE="$QT_MINGW/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake" \
        -DCMAKE_FIND_ROOT_PATH="$DEPS" -DCMAKE_PREFIX_PATH="$DEPS" -DCMAKE_BUILD_TYPE=Release \
        "${launcher[@]}" -DSUMARIO_TESTS=OFF -DSUMARIO_BENCHMARKS=OFF >/dev/null
    cmake --build "$WIN_BUILD/plugin" -j"$(nproc)" --target sumario_inventario
}

# The Pascal host: i386 through the cross compiler built from Free Pascal's sources, x86-64 by
# the native compiler, which needs only the win64 run-time units.
build_pascal_host() {
    local fpc_dir="$WIN_BUILD/fpc" compiler target units
    if [ "$ARCH" = i686 ]; then
        build_fpc_cross win32 "$fpc_dir"
        compiler="$fpc_dir/compiler/ppcross386"
        target=(-Twin32 -Pi386)
        units="$fpc_dir/rtl/units/i386-win32"
    else
        build_fpc_rtl x86_64 win64 "$fpc_dir"
        compiler="$(command -v ppcx64)"
        target=(-Twin64 -Px86_64)
        units="$fpc_dir/rtl/units/x86_64-win64"
    fi
    mkdir -p "$WIN_BUILD/host/pascal-units"
    "$compiler" "${target[@]}" -O2 -Sew -vew -Fu"$units" -FU"$WIN_BUILD/host/pascal-units" \
        -o"$WIN_BUILD/host/pascal-host.exe" "$ROOT/host/pascal/quelahost.pas" \
        >"$WIN_BUILD/host/pascal-build.log" || { cat "$WIN_BUILD/host/pascal-build.log"; exit 1; }
}

install_packages
install_packages "${PACKAGES_WIN32[@]}"
start=$(now)
dependencies
# The package takes the DLLs from here, wherever they came from.
mkdir -p "$WIN_BUILD"
[ -L "$WIN_BUILD/deps" ] || rm -rf "$WIN_BUILD/deps"
ln -sfn "$DEPS" "$WIN_BUILD/deps"
deps=$(now)
build_plugin
plugin=$(now)
build_pascal_host
echo "$TRIPLET: dependencies $((deps - start)) s, plug-in $((plugin - deps)) s," \
    "Pascal host $(($(now) - plugin)) s"
