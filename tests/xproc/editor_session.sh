# Sourced by the scenario scripts that start, end and restore real editors: the environment
# and keys of editor_environment.sh and editor_keys.sh, and the steps they share. The script
# sets sandbox (its own folder, with the editors' logs editor*.log), editor (the program) and
# editor_pid before it sources this file.

fail()
{
    echo "FAIL: $*" >&2
    for log in "$sandbox"/editor*.log; do
        [ -s "$log" ] || continue
        echo "--- $(basename "$log")" >&2
        tail -n 30 "$log" >&2
    done
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/editor_environment.sh"
source "$(dirname "${BASH_SOURCE[0]}")/editor_keys.sh"
journals="$XDG_STATE_HOME/tovarel/recovery"

# Starts the editor with the arguments after $1, its output in the log named $1.
start_editor()
{
    local log=$1
    shift
    "$editor" "$@" >"$sandbox/$log" 2>&1 &
    editor_pid=$!
}

# Prints the id of the first visible window whose whole title matches $1.
wait_for_title()
{
    local regex=$1 window
    window=$(desktop_wait_for_window "$regex")
    [ -n "$window" ] || fail "no window titled like '$regex' within 60 s" \
                             "(running: $(kill -0 "$editor_pid" 2>/dev/null && echo yes || echo no);" \
                             "windows: $(desktop_window_titles))"
    echo "$window"
}

# Sends the editor signal $1 and waits (30 s at most) until it has ended.
end_editor()
{
    local signal=$1 waited=0
    kill -"$signal" "$editor_pid"
    while kill -0 "$editor_pid" 2>/dev/null; do
        [ $waited -lt 300 ] || fail "the editor still runs 30 s after SIG$signal"
        sleep 0.1
        waited=$((waited + 1))
    done
    wait "$editor_pid" 2>/dev/null
    editor_pid=""
}

count_journals()
{
    find "$journals" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | wc -l
}
