#!/usr/bin/env bash
# Two real editors and one workbook file, in real windows (run under xvfb-run or
# wayland_session.sh):
#
#   editor_one_file.sh second-open EDITOR CLI
#       an editor has book.html open with unsaved changes; a second editor started with
#       book.html does not open a copy of its own: the first one comes forward (it has the
#       keyboard focus) and the second stays untitled.
#   editor_one_file.sh save-over-other EDITOR CLI
#       an editor has book.html open with unsaved changes; a second editor saves another
#       workbook as book.html (File > Save As..., replacing it). Ctrl+S in the first asks before it
#       overwrites: Enter (Cancel) leaves the second editor's file as it is; Overwrite (Alt+O)
#       writes the first editor's workbook.
#
# Every run has its own settings and temporary folder. Prints "FAIL: ..." and exits 1 on
# the first broken expectation.
set -uo pipefail

scenario=${1:?scenario}
editor=${2:?path of tovarel}

title_suffix=' - "Tovarel" Workbook Editor'
app_title='"Tovarel" Workbook Editor'

sandbox=$(mktemp -d)
pids=()
cleanup()
{
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null
    done
    rm -rf "$sandbox"
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*" >&2
    for log in "$sandbox"/editor-*.log; do
        [ -s "$log" ] || continue
        echo "--- $(basename "$log")" >&2
        tail -n 20 "$log" >&2
    done
    exit 1
}

source "$(dirname "$0")/editor_environment.sh"
source "$(dirname "$0")/editor_keys.sh"

# Starts an editor with the arguments given, its output in editor-NAME.log; sets started_pid.
start_editor()
{
    local name=$1
    shift
    "$editor" "$@" >"$sandbox/editor-$name.log" 2>&1 &
    started_pid=$!
    pids+=("$started_pid")
}

# Prints the id of the first visible window of process $2 (any process when empty) whose
# whole title matches $1.
wait_for_title()
{
    local regex=$1 pid=${2:-} window
    window=$(desktop_wait_for_window "$regex" "$pid")
    [ -n "$window" ] || fail "no window titled like '$regex' within 60 s" \
                             "(windows: $(desktop_window_titles))"
    echo "$window"
}

# The first editor with book.html open and a change typed into it; sets first and
# first_pid.
open_and_change_book()
{
    printf '%s\n' 'apple' 'りんご' '' 'cat' 'ねこ' >"$sandbox/book.html"
    start_editor first "$sandbox/book.html"
    first_pid=$started_pid
    first=$(wait_for_title "$(main_title book.html)" "$first_pid") || exit 1
    type_into_current_cell "$first" " first"
    wait_for_title "$(main_title "book.html *")" "$first_pid" >/dev/null || exit 1
}

case "$scenario" in
second-open)
    open_and_change_book
    start_editor second "$sandbox/book.html"
    second_pid=$started_pid
    second=$(wait_for_title "$(main_title Untitled)" "$second_pid") || exit 1
    # The second editor asks the first before it would read the file.
    focused=""
    for _ in $(seq 1 50); do
        focused=$(desktop_focused_window)
        [ "$focused" = "$first" ] && break
        sleep 0.2
    done
    [ "$focused" = "$first" ] || fail "the first editor did not come forward (focus: $focused, first: $first, second: $second)"
    sleep 1
    name=$(desktop_window_name "$second")
    [ "$name" = "Untitled$title_suffix" ] || fail "the second editor opened a copy: '$name'"
    desktop_window_name "$first" | grep -qF 'book.html *' || fail "the first editor lost its changes"
    ;;
save-over-other)
    open_and_change_book
    printf '%s\n' 'second' 'editor' >"$sandbox/other.html"
    start_editor second "$sandbox/other.html"
    second_pid=$started_pid
    second=$(wait_for_title "$(main_title other.html)" "$second_pid") || exit 1
    # File > Save As... from the keyboard.
    focus "$second"
    desktop_key alt+f
    sleep 0.7
    desktop_key a
    sleep 2
    # The second editor's own question whether to keep HTML comes first only for workbooks
    # with local links; this one has none. The save dialog takes the whole path.
    desktop_key ctrl+a
    desktop_type "$sandbox/book.html" 20
    desktop_key Return
    sleep 1
    # The file dialog asks before it replaces the file.
    desktop_key alt+y
    # The title names the file as soon as it is chosen; the file follows when the save ends.
    for _ in $(seq 1 100); do
        grep -q '^second' "$sandbox/book.html" && break
        sleep 0.1
    done
    grep -q '^second' "$sandbox/book.html" || fail "the second editor did not save over book.html"

    focus "$first"
    desktop_key ctrl+s
    question=$(wait_for_title "^$app_title\$" "$first_pid") || exit 1
    focus "$question"
    sleep 1
    desktop_key Return # Cancel
    sleep 1
    grep -q '^second' "$sandbox/book.html" || fail "Cancel still overwrote the second editor's save"
    desktop_window_name "$first" | grep -qF 'book.html *' || fail "Cancel marked the first workbook saved"

    focus "$first"
    desktop_key ctrl+s
    question=$(wait_for_title "^$app_title\$" "$first_pid") || exit 1
    focus "$question"
    sleep 1
    desktop_key alt+o # Overwrite
    wait_for_title "$(main_title book.html)" "$first_pid" >/dev/null || exit 1
    for _ in $(seq 1 100); do
        grep -q '^apple first' "$sandbox/book.html" && break
        sleep 0.1
    done
    grep -q '^apple first' "$sandbox/book.html" || fail "Overwrite did not write the first editor's workbook: $(tail -n 8 "$sandbox/book.html")"
    ;;
*)
    echo "unknown scenario: $scenario"
    exit 2
    ;;
esac
echo "PASS: $scenario"
