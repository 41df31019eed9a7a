#!/usr/bin/env bash
# Builds Belvane, its test driver and the stand-in tools with mingw-w64, and runs the driver under Wine on a private Xvfb.
# Usage: tests/windows/run.sh BUILD_DIR [CMAKE_OPTION...]   (from any directory; the options go to the
#        mingw build's configuration, as -DQUORIN_WARNINGS_AS_ERRORS=ON)
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
started=$(date +%s)

say_result() {
    echo "tests/windows: $1 ($(( $(date +%s) - started )) s)"
}

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [CMAKE_OPTION...]" >&2
    exit 2
fi
mkdir -p "$1" && build=$(cd "$1" && pwd)
shift

missing=""
for tool in cmake c++ x86_64-w64-mingw32-g++ x86_64-w64-mingw32-windres wine wineserver wineboot Xvfb timeout; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    echo "missing tools:$missing (Debian packages: wine wine64 g++-mingw-w64-x86-64 xvfb cmake g++)" >&2
    say_result "FAIL, missing tools"
    exit 1
fi

echo "building into $build"
if ! { cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/launcher/mingw-toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release "$@" && cmake --build "$build" -j "$(nproc)"; } >"$build/build.log" 2>&1; then
    tail -n 40 "$build/build.log"
    say_result "FAIL, build (see $build/build.log)"
    exit 1
fi

scratch=$(mktemp -d)
xvfb_pid=""
export WINEPREFIX="$scratch/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

stop_everything() {
    # Only what this script started: the prefix's own wineserver and our Xvfb.
    timeout 30 wineserver -k >/dev/null 2>&1
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap stop_everything EXIT
trap 'exit 1' INT TERM

# Xvfb picks a free display itself and writes its number to the given descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$build/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.2
done
if [ ! -s "$scratch/display" ]; then
    cat "$build/xvfb.log"
    say_result "FAIL, Xvfb did not start"
    exit 1
fi
export DISPLAY=":$(head -n 1 "$scratch/display")"
echo "Xvfb on $DISPLAY, Wine prefix $WINEPREFIX"

# A fresh prefix takes a while to set up.
if ! timeout -k 10 600 wineboot --init >"$build/wine.log" 2>&1 || ! timeout -k 10 300 wineserver -w; then
    cat "$build/wine.log"
    say_result "FAIL, wineboot"
    exit 1
fi
# There is no window manager on Xvfb: Wine then draws captions itself, which the
# screenshot and the caption-icon check need.
timeout -k 10 120 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >>"$build/wine.log" 2>&1

screenshot="$build/belvane-dialog.png"
rm -f "$screenshot"
timeout -k 10 900 wine "$build/bin/belvane_test_driver.exe" "$(winepath -w "$screenshot" 2>/dev/null)" \
    2>>"$build/wine.log" | tr -d '\r' | tee "$build/driver.log"
status=${PIPESTATUS[0]}

summary=$(grep -E '^[0-9]+ checks, [0-9]+ failed$' "$build/driver.log" | tail -n 1)
if [ "$status" -eq 0 ] && [ -n "$summary" ]; then
    say_result "PASS, $summary"
    exit 0
fi
say_result "FAIL, ${summary:-driver ended without a summary} (exit $status, wine messages in $build/wine.log)"
exit 1
