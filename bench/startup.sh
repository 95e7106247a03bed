#!/usr/bin/env bash
# Start-up of the real program: time from process start to the first frame, and peak memory.
# Run against a release build; compare two builds by running this for each, side by side.
#   bench/startup.sh [build-folder] [runs]     (default: build/release, 10 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
runs="${2:-10}"
program="$build/host/quorvel"
[ -x "$program" ] || { echo "no $program: build it first (cmake --preset release && cmake --build --preset release)"; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "installing time"; apt-get install -y -qq time >/dev/null; }
frames=(); peaks=()
for _ in $(seq "$runs"); do
  out=$(QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" /usr/bin/time -f "peak-kb %M" "$program" --exit-after-first-frame 2>&1)
  frames+=("$(sed -n 's/^first frame: \([0-9]*\) ms.*/\1/p' <<<"$out")")
  peaks+=("$(sed -n 's/^peak-kb \([0-9]*\)/\1/p' <<<"$out")")
done
sorted_frames=$(printf '%s\n' "${frames[@]}" | sort -n)
sorted_peaks=$(printf '%s\n' "${peaks[@]}" | sort -n)
median() { sed -n "$(( ($(wc -l <<<"$1") + 1) / 2 ))p" <<<"$1"; }
echo "runs: $runs  platform: ${QT_QPA_PLATFORM:-offscreen}"
echo "first frame (ms after process start): median $(median "$sorted_frames"), min $(head -1 <<<"$sorted_frames"), max $(tail -1 <<<"$sorted_frames")"
echo "peak memory (MB): median $(( $(median "$sorted_peaks") / 1024 )), max $(( $(tail -1 <<<"$sorted_peaks") / 1024 ))"
