# Sourced: build_fpc_cross OS DIR builds a Free Pascal cross compiler for i386 and its run-time
# units for OS (linux or win32) into DIR, from Debian's fpc-source with the native fpc. Debian's
# i386 compiler cannot be installed beside the native one, and its source package lacks the
# generated makefiles and message tables, which are made here. What DIR already holds is kept:
# the compiler serves every OS, each OS's units are built once.
build_fpc_cross() {
    local os="$1" dir="$2"
    local version
    version="$(fpc -iV)"
    local source="/usr/share/fpcsrc/$version"
    if [ ! -x "$dir/compiler/ppcross386" ]; then
        echo "Building the Free Pascal $version cross compiler for i386 in $dir"
        rm -rf "$dir"
        mkdir -p "$dir"
        cp -r "$source/compiler" "$source/rtl" "$dir/"
        (
            cd "$dir/compiler"
            mkdir -p msg units
            cp "/usr/lib/$(gcc -print-multiarch)/fpc/$version/msg/"* msg/
            fpc -v0 utils/msg2inc.pp >/dev/null
            utils/msg2inc msg/errore.msg msg msg >/dev/null
            fpc -v0 -Fux86 -Fui386 -Fusystems -Fii386 -Fix86 -di386 -dNOOPT -FUunits -FE. \
                pp.pas -oppcross386 >/dev/null
        )
        (
            cd "$dir/rtl"
            fpcmake -Tall -q
            printf '%s\n' 'CPUNAMES=i386 math set setjump strings' \
                'CPUINCNAMES=$(addsuffix .inc,$(CPUNAMES))' >i386/makefile.cpu
        )
    fi
    [ -f "$dir/rtl/units/i386-$os/system.ppu" ] && return 0
    echo "Building the Free Pascal run-time units for i386-$os in $dir"
    (
        cd "$dir/rtl/$os"
        fpcmake -Tall -q
        make FPC="$dir/compiler/ppcross386" OS_TARGET="$os" CPU_TARGET=i386 -j"$(nproc)" \
            >"$dir/rtl-$os.log" 2>&1 || { tail -30 "$dir/rtl-$os.log"; return 1; }
    )
}

# build_fpc_rtl CPU OS DIR: the run-time units for CPU-OS built by the native compiler, which
# targets another system of its own processor once they exist (x86_64 win64 from x86_64 linux).
build_fpc_rtl() {
    local cpu="$1" os="$2" dir
    local version source
    dir="$(mkdir -p "$3" && cd "$3" && pwd)"
    version="$(fpc -iV)"
    source="/usr/share/fpcsrc/$version"
    [ -f "$dir/rtl/units/$cpu-$os/system.ppu" ] && return 0
    echo "Building the Free Pascal run-time units for $cpu-$os in $dir"
    rm -rf "$dir/rtl"
    cp -r "$source/rtl" "$dir/"
    (
        cd "$dir/rtl"
        fpcmake -Tall -q
        printf '%s\n' "CPUNAMES=$cpu math set setjump strings" \
            'CPUINCNAMES=$(addsuffix .inc,$(CPUNAMES))' >"$cpu/makefile.cpu"
        cd "$os"
        fpcmake -Tall -q
        make FPC="$(command -v "ppc${cpu/x86_64/x64}")" OS_TARGET="$os" CPU_TARGET="$cpu" \
            -j"$(nproc)" >"$dir/rtl-$os.log" 2>&1 || { tail -30 "$dir/rtl-$os.log"; return 1; }
    )
}
