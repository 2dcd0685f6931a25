#!/usr/bin/env bash
# The editor read by a screen reader's means: in a real X display (Xvfb) with a D-Bus session
# of its own, accessibility switched on on the session bus as a screen reader switches it on
# (which starts the AT-SPI bus and registry), the editor opens a small workbook and
# atspi_read_table.py reads its table through AT-SPI.
#
#   atspi_read_table.sh EDITOR
#
# Exits 77 (skipped) when the AT-SPI Python bindings (python3-pyatspi) are missing.
set -uo pipefail

editor=$(realpath "${1:?path of tovarel}")
here=$(cd "$(dirname "$0")" && pwd)

if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: python3-pyatspi is not installed"
    exit 77
fi

if [ "${ATSPI_INNER:-}" != 1 ]; then
    export ATSPI_INNER=1
    exec xvfb-run -a dbus-run-session -- bash "$0" "$@"
fi

sandbox=$(mktemp -d)
editor_pid=""
cleanup()
{
    if [ -n "$editor_pid" ] && kill -0 "$editor_pid" 2>/dev/null; then
        kill -TERM "$editor_pid" 2>/dev/null
        sleep 1
        kill -KILL "$editor_pid" 2>/dev/null
    fi
    rm -rf "$sandbox"
}
trap cleanup EXIT

export XDG_CONFIG_HOME="$sandbox/config" TMPDIR="$sandbox/tmp" LC_ALL=C.UTF-8
export XDG_STATE_HOME="$sandbox/state"
export QT_QPA_PLATFORM=xcb
unset LANGUAGE QT_LINUX_ACCESSIBILITY_ALWAYS_ON
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_CHROMIUM_FLAGS:-}" ]; then
    export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
fi
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR"

# Three question sets; markup, an entity and a line break as people write them.
cat >"$sandbox/book.html" <<'EOF'
What is <b>apple</b> in Japanese?
りんご
A red fruit

Which is larger, 2 &lt; 3?
3<br>two is smaller

<i>cat</i>
ねこ
EOF
cat >"$sandbox/expected.json" <<'EOF'
{
  "headers": ["Question", "Answer", "Hint", "Supplement"],
  "rows": [
    ["What is apple in Japanese?", "りんご", "A red fruit", ""],
    ["Which is larger, 2 < 3?", "3\ntwo is smaller", "", ""],
    ["cat", "ねこ", "", ""]
  ],
  "focused_after_down": [1, 0, "Which is larger, 2 < 3?"]
}
EOF

# What a screen reader does when it starts: it says so on the session bus.
for property in IsEnabled ScreenReaderEnabled; do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status "$property" '<true>' \
        >/dev/null || { echo "FAIL: could not switch accessibility on"; exit 1; }
done

"$editor" "$sandbox/book.html" >"$sandbox/editor.log" 2>&1 &
editor_pid=$!
# Polled: xdotool's own --sync gives up at once when a window goes away during its search.
window=""
for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name '^book\.html - ' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "FAIL: the editor showed no window"
    cat "$sandbox/editor.log"
    exit 1
fi
# No window manager gives the window the keyboard: give it as a click would.
xdotool windowfocus --sync "$window"
sleep 0.5

/usr/bin/python3 "$here/atspi_read_table.py" "$sandbox/expected.json"
status=$?
[ $status -eq 0 ] || { echo "--- editor output"; tail -n 20 "$sandbox/editor.log"; }
exit $status
