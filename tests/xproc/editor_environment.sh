# Sourced by the scripts that drive a real editor: settings, temporary and state folders of
# the run's own under $sandbox, real windows (X, or Wayland inside wayland_session.sh),
# English texts.
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_STATE_HOME="$sandbox/state"
export TMPDIR="$sandbox/tmp"
if [ "${TOVAREL_TEST_DESKTOP:-}" = wayland ]; then
    export QT_QPA_PLATFORM=wayland
else
    export QT_QPA_PLATFORM=xcb
fi
# English texts, whatever the machine's language: the titles the scripts look for are English.
export LC_ALL=C.UTF-8
unset LANGUAGE
# The preview's web engine refuses to run as root inside its sandbox (test machines only).
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_CHROMIUM_FLAGS:-}" ]; then
    export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
fi
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR"
