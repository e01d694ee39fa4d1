#!/usr/bin/env bash
# The Windows stage: cross-builds the plug-in DLL and the Pascal host (build-windows.sh), puts
# what a plant copies beside its host into build-win32/package/, and checks what can be checked
# without Windows: the DLL is PE32 and exports exactly the three entry points, undecorated; every
# DLL that the package's files import is Windows' own or in the package; the host is a PE32
# program. Nothing here runs Windows code: this machine cannot (see the README's "Windows").
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
WIN32_BUILD="${SUMARIO_WIN32_BUILD_DIR:-$ROOT/build-win32}"
QT_MINGW="$(qt_mingw_dir)"
PACKAGE="$WIN32_BUILD/package"
TRIPLET=i686-w64-mingw32
start=$(now)
"$ROOT/scripts/build-windows.sh"
built=$(now)

# --- The package ---
rm -rf "$PACKAGE"
mkdir -p "$PACKAGE/platforms" "$PACKAGE/fonts"
cp "$WIN32_BUILD/deps/bin/sqlite3.dll" "$WIN32_BUILD/deps/bin/libxlsxwriter.dll" "$PACKAGE/"
# Without its symbols, which the checks below read from the build's copy.
"$TRIPLET-strip" --strip-unneeded -o "$PACKAGE/sumario_inventario.dll" \
    "$WIN32_BUILD/plugin/sumario_inventario.dll"
for module in Core Gui Widgets PrintSupport; do
    cp "$QT_MINGW/bin/Qt6$module.dll" "$PACKAGE/"
done
cp "$QT_MINGW/plugins/platforms/qwindows.dll" "$PACKAGE/platforms/"
# The C and C++ run-times of MinGW's GCC, where Debian puts them.
for runtime in libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll; do
    found=$(find "/usr/lib/gcc/$TRIPLET" "/usr/$TRIPLET/lib" -path '*win32*' -prune -o \
        -name "$runtime" -print | head -n 1)
    [ -n "$found" ] || { echo "FAILED: no $runtime" >&2; exit 1; }
    cp "$found" "$PACKAGE/"
done
# The faces the PDF writer embeds: Liberation Sans for Arial, DejaVu Sans for the symbols.
cp /usr/share/fonts/truetype/liberation2/LiberationSans-{Regular,Bold,Italic,BoldItalic}.ttf \
    /usr/share/fonts/truetype/dejavu/DejaVuSans{,-Bold}.ttf "$PACKAGE/fonts/"
cp /usr/share/doc/fonts-liberation2/copyright "$PACKAGE/fonts/LiberationSans.copyright"
cp /usr/share/doc/fonts-dejavu-core/copyright "$PACKAGE/fonts/DejaVuSans.copyright"
cp "$WIN32_BUILD/host/pascal-host.exe" "$PACKAGE/"

# --- The checks ---
status=0
fail() {
    echo "FAILED: $*"
    status=1
}

dll="$PACKAGE/sumario_inventario.dll"
[[ "$(file -b "$dll")" == "PE32 executable (DLL)"*"Intel 80386"* ]] ||
    fail "sumario_inventario.dll is no 32-bit x86 DLL: $(file -b "$dll")"
# The names in the export table, in the order the table keeps (sorted).
exports=$("$TRIPLET-objdump" -p "$dll" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[\s*[0-9]*\] //p' | sort)
expected=$(printf '%s\n' DBSync Ex_F_RSumarioInventarioFisico LibExit)
[ "$exports" = "$expected" ] || fail "the DLL exports" $exports "instead of" $expected

# The host passes the connection handle in EDX, on a stack aligned to 4 bytes: the export takes
# it from there and realigns the stack before anything else runs.
entry=$("$TRIPLET-objdump" -d --no-show-raw-insn --disassemble=_DBSync \
    "$WIN32_BUILD/plugin/sumario_inventario.dll" | sed -n '/<_DBSync>:/,/call/p')
grep -q 'and *\$0xfffffff0,%esp' <<<"$entry" || fail "DBSync does not realign the stack"
grep -q '%edx' <<<"$entry" || fail "DBSync does not take the handle from EDX"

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

[[ "$(file -b "$PACKAGE/pascal-host.exe")" == "PE32 executable (console) Intel 80386"* ]] ||
    fail "pascal-host.exe is no 32-bit x86 program: $(file -b "$PACKAGE/pascal-host.exe")"

echo "Windows stage: build $((built - start)) s, package and checks $(($(now) - built)) s," \
    "package $(du -sh "$PACKAGE" | cut -f1)"
exit $status
