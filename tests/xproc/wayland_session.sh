#!/usr/bin/env bash
# Runs a command inside a Wayland session of its own: sway on its headless backend (no
# screen, no input devices, software rendering) with a 1280 x 1024 output and no bar.
#
#   wayland_session.sh COMMAND [ARGUMENTS]
#
# The command sees WAYLAND_DISPLAY (the socket's whole path), SWAYSOCK (for swaymsg),
# QT_QPA_PLATFORM=wayland, TOVAREL_TEST_DESKTOP=wayland and an XDG_RUNTIME_DIR of its own;
# its exit code is the script's. Exits 77 (the test counts as skipped) when sway, wtype,
# grim, wl-clipboard, jq or Qt's Wayland platform are missing, and 1 when sway does not
# come up.
#
# Two things of the headless set-up that a desktop does not have are taken care of here:
# - sway refuses to start as root (it cannot drop privileges it never had to give up), so
#   as root it runs as user nobody, with a runtime folder that belongs to nobody. Root's
#   clients reach its socket through the whole path.
# - There is no keyboard: a seat gains one only while a virtual keyboard exists. Each wtype
#   run makes its own and removes it at its end, so the seat's keyboard would come and go
#   with every run, and the keys a run sends before the client has bound the new keyboard
#   are lost. A virtual keyboard held for the whole session keeps the seat's keyboard, and
#   each run's keys arrive whole.
set -uo pipefail

[ $# -gt 0 ] || { echo "usage: wayland_session.sh COMMAND [ARGUMENTS]" >&2; exit 2; }

missing=()
for tool in sway swaymsg wtype grim wl-copy wl-paste jq; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
qt_plugins=$(qtpaths6 --plugin-dir 2>/dev/null || qtpaths --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
[ -e "$qt_plugins/platforms/libqwayland-generic.so" ] || missing+=(qt6-wayland)
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: the Wayland session needs ${missing[*]} (scripts/setup-deps.sh installs them)"
    exit 77
fi

session=$(mktemp -d)
# The compositor may run as another user: it must reach its own folder inside.
chmod 711 "$session"
compositor_dir="$session/compositor"
mkdir -m 700 "$compositor_dir"
mkdir -m 700 "$session/runtime"

cat >"$session/sway.config" <<'EOF'
output HEADLESS-1 resolution 1280x1024 position 0 0
xwayland disable
# A program that asks to bring its window forward gets it (Next Window, a second editor
# handing a file to the first).
focus_on_window_activation focus
EOF
chmod 644 "$session/sway.config"

as_compositor=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$compositor_dir"
    as_compositor=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

sway_pid=""
holder_pid=""
cleanup()
{
    [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
    if [ -n "$sway_pid" ] && kill -0 "$sway_pid" 2>/dev/null; then
        kill -TERM "$sway_pid"
        for _ in $(seq 1 30); do
            kill -0 "$sway_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$sway_pid" 2>/dev/null
    fi
    rm -rf "$session"
}
trap cleanup EXIT

env -i PATH="$PATH" HOME="$compositor_dir" XDG_RUNTIME_DIR="$compositor_dir" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_compositor[@]}" sway -c "$session/sway.config" >"$session/sway.log" 2>&1 &
sway_pid=$!

socket=""
ipc=""
for _ in $(seq 1 100); do
    socket=$(find "$compositor_dir" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)
    ipc=$(find "$compositor_dir" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n 1)
    [ -n "$socket" ] && [ -n "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_version >/dev/null 2>&1 && break
    kill -0 "$sway_pid" 2>/dev/null || break
    socket=""
    sleep 0.1
done
if [ -z "$socket" ]; then
    echo "FAIL: sway did not come up"
    cat "$session/sway.log"
    exit 1
fi

export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc XDG_RUNTIME_DIR="$session/runtime"
export QT_QPA_PLATFORM=wayland TOVAREL_TEST_DESKTOP=wayland
# No Xwayland: nothing may fall back to X.
unset DISPLAY

# The session's keyboard (see above); wtype holds its virtual keyboard while it sleeps, a
# day in steps of an hour (a longer single sleep overflows its microsecond count).
hour_steps=()
for _ in $(seq 1 24); do hour_steps+=(-s 3600000); done
wtype "${hour_steps[@]}" &
holder_pid=$!
for _ in $(seq 1 50); do
    swaymsg -t get_inputs | jq -e 'any(.[]; .type == "keyboard")' >/dev/null && break
    sleep 0.1
done

"$@"
status=$?
if [ $status -ne 0 ] && [ $status -ne 77 ] && [ -s "$session/sway.log" ]; then
    echo "--- sway's output"
    grep -v -e 'drmGetDevices2' -e 'DRM' "$session/sway.log" | tail -n 20
fi
exit $status
