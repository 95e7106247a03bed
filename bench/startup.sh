#!/usr/bin/env bash
# Start-up of the real program: time from process start to the first frame, time to the first
# usable screen (sign-in, with no stored session), and peak memory, each run paired with a bare Qt
# window of the same size (bench/bare_window) started right after it, so both see the same machine;
# the ratio is taken pair by pair (whole process, start to exit). The start-up is measured twice:
# without a D-Bus session bus (no keychain at all, as on a fresh machine) and, when dbus-run-session
# is at hand, with a session bus of its own. Run against a release build; compare two builds by
# running this for each, side by side.
#   bench/startup.sh [build-folder] [runs]     (default: build/release, 10 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
runs="${2:-10}"
program="$build/host/quorvel"
bare="$build/bench/bare_window"
[ -x "$program" ] || { echo "no $program: build it first (cmake --preset release && cmake --build --preset release)"; exit 1; }
[ -x "$bare" ] || { echo "no $bare: build it first (cmake --build --preset release --target bare_window)"; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "installing time"; apt-get install -y -qq time >/dev/null; }
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

median() { sed -n "$(( ($(wc -l <<<"$1") + 1) / 2 ))p" <<<"$1"; }
# figure LABEL PATTERN OUTPUTS: median, min and max of the milliseconds after PATTERN.
figure() {
  local sorted
  sorted=$(sed -n "s/^$2: \([0-9]*\) ms.*/\1/p" <<<"$3" | sort -n)
  [ -n "$sorted" ] || { echo "$1: no figures"; return; }
  echo "$1 (ms after process start): median $(median "$sorted"), min $(head -1 <<<"$sorted"), max $(tail -1 <<<"$sorted")"
}

# wall COMMAND...: runs COMMAND, its output into $out, and sets $took to its whole run in microseconds.
wall() {
  local start end
  start=$(date +%s%N)
  out=$("$@" 2>&1)
  end=$(date +%s%N)
  took=$(( (end - start) / 1000 ))
}

# measure LABEL RUNNER...: runs the program $runs times per measuring option under RUNNER, each
# first-frame run followed by one of the bare window.
measure() {
  local label="$1"; shift
  local frames="" bareFrames="" screens="" peaks="" barePeaks="" ratios="" walls="" bareWalls="" mine
  for _ in $(seq "$runs"); do
    wall "$@" /usr/bin/time -f "peak-kb %M" "$program" --exit-after-first-frame
    frames+="$out"$'\n'
    peaks+="$(sed -n 's/^peak-kb \([0-9]*\)/\1/p' <<<"$out")"$'\n'
    mine=$took
    walls+="$took"$'\n'
    wall "$@" /usr/bin/time -f "peak-kb %M" "$bare"
    bareFrames+="$out"$'\n'
    barePeaks+="$(sed -n 's/^peak-kb \([0-9]*\)/\1/p' <<<"$out")"$'\n'
    bareWalls+="$took"$'\n'
    ratios+="$(( mine * 100 / took ))"$'\n'
    screens+="$("$@" "$program" --exit-after-first-screen 2>&1)"$'\n'
  done
  echo "== $label"
  figure "first frame" "first frame" "$frames"
  figure "bare window's first frame" "first frame" "$bareFrames"
  figure "sign-in screen" "first screen (sign-in)" "$screens"
  walls=$(grep -v '^$' <<<"$walls" | sort -n)
  bareWalls=$(grep -v '^$' <<<"$bareWalls" | sort -n)
  ratios=$(grep -v '^$' <<<"$ratios" | sort -n)
  echo "whole process to the first frame (ms): median $(( $(median "$walls") / 1000 )), bare window $(( $(median "$bareWalls") / 1000 ))"
  echo "ratio to the bare window, pair by pair (%): median $(median "$ratios"), min $(head -1 <<<"$ratios"), max $(tail -1 <<<"$ratios")"
  peaks=$(grep -v '^$' <<<"$peaks" | sort -n)
  barePeaks=$(grep -v '^$' <<<"$barePeaks" | sort -n)
  echo "peak memory (MB): median $(( $(median "$peaks") / 1024 )), max $(( $(tail -1 <<<"$peaks") / 1024 )); bare window median $(( $(median "$barePeaks") / 1024 ))"
}

echo "runs: $runs  platform: $QT_QPA_PLATFORM  build: $build"
measure "no session bus (no keychain)" env -u DBUS_SESSION_BUS_ADDRESS
if command -v dbus-run-session >/dev/null; then
  measure "own session bus" dbus-run-session --
else
  echo "== own session bus: dbus-run-session not found (package dbus-daemon), skipped"
fi
