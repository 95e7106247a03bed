#!/usr/bin/env bash
# Sets up, builds (the release build with AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The compile cache keyed on paths relative to the checkout, so a clone in another folder reuses it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
# The release build, every target: the program users run. The sanitizer build changes the code's
# layout enough to hide some faults that crash the optimised program (a miscompiled coroutine did),
# so the suite runs on this build too.
cmake --preset release
cmake --build --preset release -j "$(nproc)"
# The Windows host: cross-built with MinGW, its self-test run under Wine.
CHECK_WIN32_RUN=wine scripts/check-win32.sh build/win32
# Every test as on a fresh machine: no D-Bus session bus, so no keychain; under the sanitizers, then
# as users run it.
env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen ctest --preset ci -j 2
env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen ctest --preset release -j 2
# The tests that meet the keychain once more with a session bus of their own.
dbus-run-session -- env QT_QPA_PLATFORM=offscreen ctest --preset ci -j 2 -R '^test_(keychain|links|root)$'
# The parsers and the service's request handling under libFuzzer (clang), a few seconds each on
# their corpus; scripts/fuzz.sh SECONDS runs them longer.
FUZZ_BUILD=build/ci-fuzz scripts/fuzz.sh 5
