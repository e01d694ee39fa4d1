#!/usr/bin/env bash
# The Windows stage of one architecture (i686 by default, or x86_64): cross-builds the plug-in
# DLL and the Pascal host (build-windows.sh), puts what a plant copies beside its host into
# package/ of the build folder, and checks what can be checked without running it: the DLL is a
# DLL of that architecture and exports exactly the three entry points, undecorated; every DLL that
# the package's files import is Windows' own or in the package; the host is a console program of
# that architecture. run-wine.sh runs the x86-64 package.
#
#   run-windows.sh [i686|x86_64]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ARCH="${1:-i686}"
WIN_BUILD="$(windows_build_dir "$ARCH")"
QT_MINGW="$(qt_mingw_dir "$ARCH")"
PACKAGE="$WIN_BUILD/package"
TRIPLET="$ARCH-w64-mingw32"
if [ "$ARCH" = i686 ]; then
    PE="PE32"
    MACHINE="Intel 80386"
    # MinGW's i686 GCC unwinds with DWARF tables, the x86-64 one with Windows' own.
    GCC_RUNTIME=libgcc_s_dw2-1.dll
else
    PE="PE32+"
    MACHINE="x86-64"
    GCC_RUNTIME=libgcc_s_seh-1.dll
fi
start=$(now)
"$ROOT/scripts/build-windows.sh" "$ARCH"
built=$(now)

# --- The package ---
rm -rf "$PACKAGE"
mkdir -p "$PACKAGE/platforms" "$PACKAGE/fonts"
cp "$WIN_BUILD/deps/bin/sqlite3.dll" "$WIN_BUILD/deps/bin/libxlsxwriter.dll" "$PACKAGE/"
# Without its symbols, which the checks below read from the build's copy.
"$TRIPLET-strip" --strip-unneeded -o "$PACKAGE/sumario_inventario.dll" \
    "$WIN_BUILD/plugin/sumario_inventario.dll"
for module in Core Gui Widgets PrintSupport; do
    cp "$QT_MINGW/bin/Qt6$module.dll" "$PACKAGE/"
done
cp "$QT_MINGW/plugins/platforms/qwindows.dll" "$PACKAGE/platforms/"
# The C and C++ run-times of MinGW's GCC, where Debian puts them.
for runtime in "$GCC_RUNTIME" libstdc++-6.dll libwinpthread-1.dll; do
    found=$(find "/usr/lib/gcc/$TRIPLET" "/usr/$TRIPLET/lib" -path '*win32*' -prune -o \
        -name "$runtime" -print | head -n 1)
    [ -n "$found" ] || { echo "FAILED: no $runtime" >&2; exit 1; }
    cp "$found" "$PACKAGE/"
done
# The faces the PDF writer embeds: Liberation Sans for Arial, DejaVu Sans for the symbols,
# Symbola for the emoji DejaVu Sans lacks.
cp /usr/share/fonts/truetype/liberation2/LiberationSans-{Regular,Bold,Italic,BoldItalic}.ttf \
    /usr/share/fonts/truetype/dejavu/DejaVuSans{,-Bold}.ttf \
    /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf "$PACKAGE/fonts/"
cp /usr/share/doc/fonts-liberation2/copyright "$PACKAGE/fonts/LiberationSans.copyright"
cp /usr/share/doc/fonts-dejavu-core/copyright "$PACKAGE/fonts/DejaVuSans.copyright"
cp /usr/share/doc/fonts-symbola/copyright "$PACKAGE/fonts/Symbola.copyright"
cp "$WIN_BUILD/host/pascal-host.exe" "$PACKAGE/"

# --- The checks ---
status=0
fail() {
    echo "FAILED: $*"
    status=1
}

dll="$PACKAGE/sumario_inventario.dll"
[[ "$(file -b "$dll")" == "$PE executable (DLL)"*"$MACHINE"* ]] ||
    fail "sumario_inventario.dll is no $MACHINE DLL: $(file -b "$dll")"
# The names in the export table, in the order the table keeps (sorted).
exports=$("$TRIPLET-objdump" -p "$dll" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[\s*[0-9]*\] //p' | sort)
expected=$(printf '%s\n' DBSync Ex_F_RSumarioInventarioFisico LibExit)
[ "$exports" = "$expected" ] || fail "the DLL exports" $exports "instead of" $expected

# The 32-bit host passes the connection handle in EDX, on a stack aligned to 4 bytes: the
# export takes it from there and realigns the stack before anything else runs.
if [ "$ARCH" = i686 ]; then
    entry=$("$TRIPLET-objdump" -d --no-show-raw-insn --disassemble=_DBSync \
        "$WIN_BUILD/plugin/sumario_inventario.dll" | sed -n '/<_DBSync>:/,/call/p')
    grep -q 'and *\$0xfffffff0,%esp' <<<"$entry" || fail "DBSync does not realign the stack"
    grep -q '%edx' <<<"$entry" || fail "DBSync does not take the handle from EDX"
fi

# Windows' own DLLs, as the package's files name them (upper or lower case alike).
SYSTEM_DLLS="advapi32 comdlg32 d3d9 dwmapi dwrite gdi32 imm32 kernel32 msvcrt ole32 oleaut32
    odbc32 shcore shell32 shlwapi user32 userenv uxtheme version winmm winspool.drv
    ws2_32 wtsapi32 netapi32 mpr authz d3d11 dxgi"
is_system() {
    local name="${1,,}"
    name="${name%.dll}"
    [[ " $(echo $SYSTEM_DLLS) " == *" $name "* ]] || [[ "$name" == api-ms-win-* ]]
}
packaged=$(find "$PACKAGE" -iname '*.dll' -printf '%f\n' | tr '[:upper:]' '[:lower:]')
while IFS= read -r binary; do
    for import in $("$TRIPLET-objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
        if ! is_system "$import" && ! grep -qx "${import,,}" <<<"$packaged"; then
            fail "${binary#"$PACKAGE"/} imports $import, which is neither Windows' nor in the package"
        fi
    done
done < <(find "$PACKAGE" -iname '*.dll' -o -iname '*.exe')
# Captured first: grep -q would end the pipe early, which pipefail counts as a failure.
imports=$("$TRIPLET-objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p')
grep -qix odbc32.dll <<<"$imports" || fail "the DLL does not reach ODBC through odbc32.dll"

[[ "$(file -b "$PACKAGE/pascal-host.exe")" == "$PE executable (console) $MACHINE"* ]] ||
    fail "pascal-host.exe is no $MACHINE program: $(file -b "$PACKAGE/pascal-host.exe")"

echo "Windows stage ($ARCH): build $((built - start)) s, package and checks $(($(now) - built)) s," \
    "package $(du -sh "$PACKAGE" | cut -f1)"
exit $status
