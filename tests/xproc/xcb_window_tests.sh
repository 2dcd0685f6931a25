#!/usr/bin/env bash
# Runs a window test program once more in a real X server (run under xvfb-run) with a window
# manager, as a desktop runs the editor: focus, activation, pointer and timing differ from
# the offscreen platform, and some faults show only here.
# Usage: xvfb-run -a bash xcb_window_tests.sh TEST_PROGRAM [GTEST ARGUMENTS...]
set -uo pipefail
program=$1
shift
export QT_QPA_PLATFORM=xcb
# The web engine refuses its sandbox as root; the program itself never turns it off.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_CHROMIUM_FLAGS=${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox}
fi
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; wait $wm 2>/dev/null' EXIT
# Until the window manager owns the screen, windows would be shown unmanaged.
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
"$program" --gtest_brief=1 "$@"
