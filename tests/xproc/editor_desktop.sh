# Sourced by the scripts that drive real editors: finding their windows, giving them the
# keyboard focus and typing into them, in an X display through xdotool or, inside
# wayland_session.sh (TOVAREL_TEST_DESKTOP=wayland), in sway through swaymsg and wtype.
# Windows are named by an id of the backend (an X window id, a sway container id); titles
# are matched by extended regular expressions; keys are given as xdotool names them
# ("ctrl+s", "alt+f", "Return", "Down", "x").

if [ "${TOVAREL_TEST_DESKTOP:-}" = wayland ]; then

# The toplevel windows of the session as "id<TAB>pid<TAB>title" lines.
desktop_windows_table()
{
    swaymsg -t get_tree | jq -r '
        recurse(.nodes[]?, .floating_nodes[]?)
        | select(.pid != null and .name != null)
        | "\(.id)\t\(.pid)\t\(.name)"'
}

# The ids of the windows whose whole title matches $1, of process $2 when given.
desktop_find_windows()
{
    local regex=$1 pid=${2:-0}
    swaymsg -t get_tree | jq -r --arg re "$regex" --argjson pid "$pid" '
        recurse(.nodes[]?, .floating_nodes[]?)
        | select(.pid != null and .name != null)
        | select($pid == 0 or .pid == $pid)
        | select(.name | test($re)) | .id'
}

desktop_window_name()
{
    swaymsg -t get_tree | jq -r --argjson id "$1" \
        'recurse(.nodes[]?, .floating_nodes[]?) | select(.id == $id) | .name'
}

desktop_window_pid()
{
    swaymsg -t get_tree | jq -r --argjson id "$1" \
        'recurse(.nodes[]?, .floating_nodes[]?) | select(.id == $id) | .pid'
}

desktop_focused_window()
{
    swaymsg -t get_tree | jq -r \
        'recurse(.nodes[]?, .floating_nodes[]?) | select(.focused and .pid != null) | .id'
}

# Gives window $1 the keyboard focus, as a click on it would; fails when it does not take it.
desktop_focus()
{
    local window=$1
    swaymsg "[con_id=$window] focus" >/dev/null || return 1
    for _ in $(seq 1 30); do
        [ "$(desktop_focused_window)" = "$window" ] && { sleep 0.4; return 0; }
        sleep 0.1
    done
    return 1
}

# wtype's name of modifier $1 (as xdotool names it) and the key that a keyboard presses
# for it. A keyboard sends both the modifier's state and its key's press and release;
# wtype -M sends only the state, and a program that follows the key itself (the table
# anchors a Shift selection where Shift went down) would miss it.
wtype_modifier()
{
    case "$1" in
    shift) echo "shift Shift_L" ;;
    ctrl) echo "ctrl Control_L" ;;
    alt) echo "alt Alt_L" ;;
    super) echo "logo Super_L" ;;
    *) echo "$1 $1" ;;
    esac
}

# Presses each key (with its modifiers) in turn, all in one wtype run.
desktop_key()
{
    local args=() combo part inner modifier key i
    for combo in "$@"; do
        IFS=+ read -r -a part <<<"$combo"
        inner=(-k "${part[-1]}")
        for ((i = ${#part[@]} - 2; i >= 0; i--)); do
            read -r modifier key <<<"$(wtype_modifier "${part[i]}")"
            inner=(-M "$modifier" -P "$key" "${inner[@]}" -p "$key" -m "$modifier")
        done
        args+=("${inner[@]}")
    done
    wtype "${args[@]}"
}

# Holds modifier $1 down while the keys after it are pressed in turn.
desktop_key_held()
{
    local modifier key k args=()
    read -r modifier key <<<"$(wtype_modifier "$1")"
    shift
    for k in "$@"; do args+=(-k "$k"); done
    wtype -M "$modifier" -P "$key" "${args[@]}" -p "$key" -m "$modifier"
}

# Types text $1 with $2 milliseconds between keys (40 when not given).
desktop_type()
{
    wtype -d "${2:-40}" -- "$1"
}

# The whole screen as a PNG file $1.
desktop_screenshot()
{
    grim "$1"
}

else

desktop_windows_table()
{
    local window
    for window in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        printf '%s\t%s\t%s\n' "$window" "$(xdotool getwindowpid "$window" 2>/dev/null)" \
            "$(xdotool getwindowname "$window" 2>/dev/null)"
    done
}

desktop_find_windows()
{
    local regex=$1 pid=${2:-}
    if [ -n "$pid" ]; then
        xdotool search --onlyvisible --pid "$pid" --name "$regex" 2>/dev/null
    else
        xdotool search --onlyvisible --name "$regex" 2>/dev/null
    fi
}

desktop_window_name()
{
    xdotool getwindowname "$1"
}

desktop_window_pid()
{
    xdotool getwindowpid "$1"
}

desktop_focused_window()
{
    xdotool getwindowfocus 2>/dev/null
}

desktop_focus()
{
    xdotool windowfocus --sync "$1" || return 1
    sleep 0.4
}

desktop_key()
{
    xdotool key "$@"
}

desktop_key_held()
{
    local modifier=$1
    shift
    xdotool keydown "$modifier" key "$@" keyup "$modifier"
}

desktop_type()
{
    xdotool type --delay "${2:-40}" "$1"
}

desktop_screenshot()
{
    import -window root "$1"
}

fi

# Waits up to 60 s for a window whose whole title matches $1 (of process $2 when given) and
# prints its id; prints nothing when none came.
desktop_wait_for_window()
{
    local regex=$1 pid=${2:-} window=""
    for _ in $(seq 1 300); do
        window=$(desktop_find_windows "$regex" "$pid" | head -n 1)
        [ -n "$window" ] && break
        sleep 0.2
    done
    echo "$window"
}

# The titles of all windows on one line, for messages.
desktop_window_titles()
{
    desktop_windows_table | cut -f 3 | tr '\n' '|'
}
