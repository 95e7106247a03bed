#!/usr/bin/env bash
# Cross-builds the Windows host with MinGW-w64: compiles the Win32 helpers (host/win32) with
# warnings as errors, compiles the resources and checks that the icon, version and manifest came
# out as intended, links the console self-test and its console probe, and compiles the Windows
# branch of the host program (host/main.cpp) against the Qt headers at hand (syntax only: there
# are no Qt libraries for Windows here). The self-test is run when CHECK_WIN32_RUN names a way to
# start a Windows program; CHECK_WIN32_RUN=wine runs it under Wine in a throw-away prefix, without
# a display and without asking anything.
#
# Usage: scripts/check-win32.sh [output-dir]   (default: build/win32 in the repo)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$root/host/win32"
out="${1:-$root/build/win32}"

cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++}"
windres="${MINGW_WINDRES:-x86_64-w64-mingw32-windres}"
for tool in "$cxx" "$windres"; do
    command -v "$tool" >/dev/null || { echo "check-win32: $tool not found" >&2; exit 1; }
done

mkdir -p "$out"

compile() {
    echo "compile $(basename "$1")"
    "$cxx" -std=c++20 -Wall -Wextra -Werror -municode -O2 -c "$1" -o "$out/$(basename "${1%.cpp}").o"
}
for source in "$src"/*.cpp; do compile "$source"; done

echo "compile quorvel.rc"
"$windres" --include-dir="$src" -i "$src/quorvel.rc" -o "$out/quorvel.res.o"

# Read the compiled resources back and check what Windows will look for.
"$windres" -i "$out/quorvel.res.o" -O rc -o "$out/quorvel.res.rc"
expect() {
    grep -Eq "$1" "$out/quorvel.res.rc" || { echo "check-win32: resources lack $2" >&2; exit 1; }
}
expect '^101 14 ' 'icon group 101 (RT_GROUP_ICON)'
expect '^1 24 ' 'manifest 1 (RT_MANIFEST)'
expect 'PerMonitorV2' 'per-monitor v2 DPI awareness in the manifest'
expect 'FILEVERSION 1, ?0, ?0, ?56$' 'FILEVERSION 1,0,0,56'
expect 'PRODUCTVERSION 1, ?0, ?0, ?56$' 'PRODUCTVERSION 1,0,0,56'
expect '"FileVersion", "1\.0\.0\+56"' 'FileVersion 1.0.0+56'
expect '"ProductVersion", "1\.0\.0\+56"' 'ProductVersion 1.0.0+56'
expect '"ProductName", "Quorvel"' 'ProductName'
icons="$(grep -Ec '^[0-9]+ 3 /\* RT_ICON' "$out/quorvel.res.rc" || true)"
# 16, 24, 32, 48, 64, 128 and 256 px
[ "$icons" -eq 7 ] || { echo "check-win32: expected 7 icon images, found $icons" >&2; exit 1; }

libs=(-lole32 -ldwmapi -lshell32 -ladvapi32 -luser32)
echo "link win32_selftest.exe"
"$cxx" -municode -static -o "$out/win32_selftest.exe" "$out/win32_selftest.o" "$out/win32_host.o" \
    "$out/quorvel.res.o" "${libs[@]}"
# A GUI-subsystem program, as quorvel.exe is: it starts without a console.
echo "link win32_console_probe.exe"
"$cxx" -municode -mwindows -static -o "$out/win32_console_probe.exe" "$out/win32_console_probe.o" \
    "$out/win32_host.o" "${libs[@]}"

# The Windows branch of the host program. Debian's Qt headers are those of the Linux build; with
# the platform macros of Windows they still declare everything main.cpp uses.
qt_include="${QT_INCLUDE_DIR:-/usr/include/x86_64-linux-gnu/qt6}"
if [ -d "$qt_include/QtWidgets" ]; then
    echo "compile host/main.cpp for Windows (syntax only, against $qt_include)"
    "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -DUNICODE -D_UNICODE \
        -I"$root/host" -I"$root/app" -I"$root/app/core" \
        -isystem "$qt_include" -isystem "$qt_include/QtCore" -isystem "$qt_include/QtGui" \
        -isystem "$qt_include/QtWidgets" -isystem "$qt_include/QtNetwork" \
        "$root/host/main.cpp"
    # The app's code that differs on Windows: the entry routine, the keychain and the links socket
    # (with the QCoro and QtKeychain headers; the latter's folder alone, not all of /usr/include).
    mkdir -p "$out/include"
    ln -sfn /usr/include/qt6keychain "$out/include/qt6keychain"
    for source in "$root/app/start/entry.cpp" "$root/app/platform/"*.cpp; do
        echo "compile ${source#"$root"/} for Windows (syntax only)"
        "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Wno-missing-field-initializers \
            -I"$root/app" -I"$root/app/core" \
            -isystem "$qt_include" -isystem "$qt_include/QtCore" -isystem "$qt_include/QtGui" \
            -isystem "$qt_include/QtWidgets" -isystem "$qt_include/QtNetwork" -isystem "$qt_include/QtPdf" \
            -isystem /usr/include/qcoro6 -isystem /usr/include/qcoro6/qcoro -isystem /usr/include/qcoro6/QCoro \
            -isystem "$out/include" "$source"
    done
else
    echo "check-win32: no Qt headers in $qt_include; host/main.cpp not compiled for Windows" >&2
    exit 1
fi

if [ -n "${CHECK_WIN32_RUN:-}" ]; then
    runner=("${CHECK_WIN32_RUN}")
    if [ "${CHECK_WIN32_RUN}" = wine ]; then
        wine="$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)"
        [ -x "$wine" ] || { echo "check-win32: wine64 not found" >&2; exit 1; }
        prefix="$(mktemp -d)"
        wineserver="$(dirname "$wine")/wineserver"
        command -v wineserver >/dev/null && wineserver="$(command -v wineserver)"
        wineserver_kill() { WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true; }
        trap 'wineserver_kill; rm -rf "$prefix"' EXIT
        export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
        # Wine reads the arguments' bytes in the locale's character set.
        export LC_ALL=C.UTF-8
        start=$(date +%s)
        echo "wine: preparing a prefix in $prefix"
        "$wine" wineboot -i >/dev/null 2>&1 || { echo "check-win32: wineboot failed" >&2; exit 1; }
        echo "wine: prefix ready in $(( $(date +%s) - start )) s"
        runner=("$wine")
    fi
    echo "run win32_selftest.exe"
    if [ "${CHECK_WIN32_RUN}" = wine ]; then
        # On a terminal (a pseudo-terminal from script(1)) Wine gives the program a console, which
        # the console checks need. Wine's cursor codes are stripped from what it prints.
        script -qec "$(printf '%q ' "${runner[@]}" "$out/win32_selftest.exe")" /dev/null </dev/null \
            | sed 's/\x1b\[1C/ /g; s/\x1b\[[0-9;?]*[A-Za-z]//g; s/\r//g'
        status="${PIPESTATUS[0]}"
        [ "$status" -eq 0 ] || { echo "check-win32: the self-test failed under Wine ($status)" >&2; exit 1; }
    else
        # shellcheck disable=SC2086  # the runner may carry its own arguments
        ${runner[*]} "$out/win32_selftest.exe" </dev/null
    fi
fi

echo "win32 host: ok"
