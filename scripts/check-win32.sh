#!/usr/bin/env bash
# Cross-builds the Win32 host helpers (host/win32) with MinGW-w64: compiles
# every source with warnings as errors, compiles the resources, checks that the
# icon, version and manifest resources came out as intended, and links the
# console self-test. The self-test is only run when CHECK_WIN32_RUN names a way
# to start a Windows program (for example CHECK_WIN32_RUN=/usr/lib/wine/wine64).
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

objects=()
shopt -s nullglob
sources=("$src"/*.cpp)
shopt -u nullglob
if [ "${#sources[@]}" -eq 0 ]; then
    echo "check-win32: no sources in $src" >&2
    exit 1
fi
for source in "${sources[@]}"; do
    object="$out/$(basename "${source%.cpp}").o"
    echo "compile $(basename "$source")"
    "$cxx" -std=c++20 -Wall -Wextra -Werror -municode -O2 -c "$source" -o "$object"
    objects+=("$object")
done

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

echo "link win32_selftest.exe"
"$cxx" -municode -static -o "$out/win32_selftest.exe" "${objects[@]}" "$out/quorvel.res.o" \
    -lole32 -ldwmapi -lshell32 -ladvapi32 -luser32

if [ -n "${CHECK_WIN32_RUN:-}" ]; then
    echo "run win32_selftest.exe"
    # shellcheck disable=SC2086  # the runner may carry its own arguments
    ${CHECK_WIN32_RUN} "$out/win32_selftest.exe"
fi

echo "win32 host: ok"
