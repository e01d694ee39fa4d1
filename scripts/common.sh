# Shared by the two set-up commands: install what is missing, then configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${SUMARIO_BUILD_DIR:-$ROOT/build}"
I386_BUILD="${SUMARIO_I386_BUILD_DIR:-$ROOT/build-i386}"
ASAN_BUILD="${SUMARIO_ASAN_BUILD_DIR:-$ROOT/build-asan}"
FUZZ_BUILD="${SUMARIO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"

PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev libgl-dev qt6-translations-l10n
    libsqlite3-dev sqlite3
    unixodbc-dev unixodbc odbcinst libsqliteodbc
    libxlsxwriter-dev zlib1g-dev libharfbuzz-dev libdeflate-dev
    libgtest-dev libgmock-dev
    fonts-liberation2 fonts-dejavu-core fonts-symbola poppler-utils qpdf
    xvfb xauth xdotool imagemagick python3-openpyxl
    valgrind strace ccache
    clang-14 libclang-rt-14-dev llvm-14
)

# The 32-bit stage: the multiarch i386 libraries beside the native ones, user-mode emulation for
# a kernel that runs no 32-bit program, and Free Pascal with its sources for the cross compiler.
PACKAGES_I386=(
    g++-multilib
    qt6-base-dev:i386 libgl-dev:i386
    libsqlite3-dev:i386 unixodbc-dev:i386 libsqliteodbc:i386
    libxlsxwriter-dev:i386 zlib1g-dev:i386 libharfbuzz-dev:i386 libdeflate-dev:i386
    qemu-user-static file
    fp-compiler fp-utils fpc-source-3.2.2
)

# The Windows cross-builds: MinGW-w64 for both architectures, what unpacks Debian's source
# packages and generates SQLite's sources, Free Pascal with its sources, what the checks read the
# results with, and Wine, which runs the 64-bit build.
PACKAGES_WIN32=(
    g++-mingw-w64-i686-posix mingw-w64-tools dpkg-dev tcl
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
    fp-compiler fp-utils fpc-source-3.2.2
    file binutils-mingw-w64-i686
)

# Compiles go through ccache once it is installed: a second run on the same machine (a CI clone
# beside a developer's checkout, a worktree) reuses what an earlier one compiled. Paths are taken
# relative to the checkout so that clones in other folders share the cache; precompiled headers
# need the sloppiness, or every unit including one is a miss.
use_ccache() {
    command -v ccache >/dev/null || return 0
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$ROOT"
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
}
use_ccache

# install_packages [PACKAGE...]: the missing ones of the list given, by default PACKAGES.
install_packages() {
    local wanted=("$@")
    [ ${#wanted[@]} -gt 0 ] || wanted=("${PACKAGES[@]}")
    local missing=()
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get -o DPkg::Lock::Timeout=300 update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y \
            --no-install-recommends "${missing[@]}"
        use_ccache
    fi
}

build_all() {
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$BUILD" -j"$(nproc)"
}

# The same project with AddressSanitizer and UBSan, without the benchmarks; -O1 keeps the build
# short.
build_sanitized() {
    cmake -S "$ROOT" -B "$ASAN_BUILD" -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" \
        -DSUMARIO_SANITIZE=ON -DSUMARIO_BENCHMARKS=OFF
    cmake --build "$ASAN_BUILD" -j"$(nproc)"
}

# shared_dir NAME FILE [OVERRIDE]: the team's read-only folder NAME holding FILE, given by
# OVERRIDE, or beside the checkout, beside the checkout this one was cloned from (a CI clone may
# sit elsewhere) or beside the main checkout of this worktree; ../shared/NAME beside the checkout
# when there is none.
shared_dir() {
    local name="$1" file="$2" override="${3:-}" origin main candidate
    origin="$(git -C "$ROOT" config --get remote.origin.url 2>/dev/null || true)"
    main="$(git -C "$ROOT" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)"
    for candidate in "$override" "$ROOT/../shared/$name" ${origin:+"$origin/../shared/$name"} \
        ${main:+"$(dirname "$main")/../shared/$name"}; do
        if [ -n "$candidate" ] && [ -f "$candidate/$file" ]; then
            (cd "$candidate" && pwd)
            return 0
        fi
    done
    echo "$ROOT/../shared/$name"
}

# qt_mingw_dir [ARCH]: Qt built for MinGW (i686 by default, or x86_64).
qt_mingw_dir() {
    local arch="${1:-i686}" override="${SUMARIO_QT_MINGW:-}"
    [ "$arch" = i686 ] || override="${SUMARIO_QT_MINGW_X86_64:-}"
    shared_dir "qt6-mingw-$arch" lib/cmake/Qt6/qt.toolchain.cmake "$override"
}

# mingw_deps_dir ARCH: the plug-in's libraries built for MinGW by build-windows.sh's own steps
# (SUMARIO_MINGW_DEPS_I686, SUMARIO_MINGW_DEPS_X86_64).
mingw_deps_dir() {
    local override="SUMARIO_MINGW_DEPS_${1^^}"
    shared_dir "mingw-deps-$1" BUILT.md "${!override:-}"
}

# The Windows build folder of ARCH (i686 or x86_64).
windows_build_dir() {
    case "$1" in
    i686) echo "${SUMARIO_WIN32_BUILD_DIR:-$ROOT/build-win32}" ;;
    x86_64) echo "${SUMARIO_WIN64_BUILD_DIR:-$ROOT/build-win64}" ;;
    *)
        echo "unknown Windows architecture '$1' (i686 or x86_64)" >&2
        return 1
        ;;
    esac
}

# Seconds since the epoch, for the stage times the scripts print.
now() {
    date +%s
}
