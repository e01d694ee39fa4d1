# Shared by the two set-up commands: install what is missing, then configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${SUMARIO_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev libgl-dev
    libsqlite3-dev sqlite3
    unixodbc-dev unixodbc odbcinst libsqliteodbc
    libxlsxwriter-dev zlib1g-dev libharfbuzz-dev libdeflate-dev
    libgtest-dev libgmock-dev
    fonts-liberation2 fonts-dejavu-core poppler-utils qpdf
    xvfb xauth xdotool imagemagick python3-openpyxl
    valgrind
)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get -o DPkg::Lock::Timeout=300 update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y \
            --no-install-recommends "${missing[@]}"
    fi
}

build_all() {
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$BUILD" -j"$(nproc)"
}
