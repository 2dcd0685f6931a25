#!/usr/bin/env bash
# The real editor used from the keyboard as a person uses it (run under xvfb-run or
# wayland_session.sh):
#
#   editor_editing.sh type-move-save EDITOR CLI
#       `tovarel book.html` shows the workbook; the arrow keys move the current cell (Down,
#       Right, Left, Up), Enter and typing change the cell they reached, and Ctrl+S writes
#       exactly the bytes tovarel-cli writes for the same question sets.
#   editor_editing.sh preview EDITOR CLI
#       Ctrl+W shows the workbook's HTML preview in place of the table: the screen shows
#       the page's row links (a blank or unpainted preview has none).
#       With a fourth argument the screenshot of the preview is kept there.
#   editor_editing.sh copy-between-editors EDITOR CLI
#       a 2 x 2 block selected with Shift and the arrow keys and copied by Ctrl+C in one
#       editor, pasted by Ctrl+V into another editor's workbook, keeps its shape there, and
#       Ctrl+S writes it.
#
# Every run has its own settings and temporary folder. Prints "FAIL: ..." and exits 1 on
# the first broken expectation.
set -uo pipefail

scenario=${1:?scenario}
editor=${2:?path of tovarel}
cli=${3:?path of tovarel-cli}

title_suffix=' - "Tovarel" Workbook Editor'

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

# Prints the id of the window of process $2 whose whole title matches $1.
wait_for_title()
{
    local regex=$1 pid=$2 window
    window=$(desktop_wait_for_window "$regex" "$pid")
    [ -n "$window" ] || fail "no window titled like '$regex' within 60 s" \
                             "(running: $(kill -0 "$pid" 2>/dev/null && echo yes || echo no);" \
                             "windows: $(desktop_window_titles))"
    echo "$window"
}

# Writes a workbook file $1 of the question sets given as "question|answer" arguments.
write_book()
{
    local file=$1 row
    shift
    : >"$file"
    for row in "$@"; do
        printf '%s\n%s\n\n' "${row%%|*}" "${row#*|}" >>"$file"
    done
}

# The bytes tovarel-cli writes for the question sets given: what a save must produce.
expected_save()
{
    local name=$1
    shift
    write_book "$sandbox/source-$name" "$@"
    "$cli" convert "$sandbox/source-$name" "$sandbox/expected-$name" \
        || fail "tovarel-cli could not write the expected workbook"
    echo "$sandbox/expected-$name"
}

# Ctrl+S in window $1 of process $3; waits until the title names file $2 unmodified.
save_by_keyboard()
{
    local window=$1 name=$2 pid=$3
    focus "$window"
    desktop_key ctrl+s
    wait_for_title "$(main_title "$name")" "$pid" >/dev/null || exit 1
}

# Edits the current cell: Enter opens it in the edit pane with the caret at its end, the
# text is typed there, Tab takes it back into the cell and gives the table the focus.
append_to_current_cell()
{
    desktop_key Return
    sleep 0.3
    desktop_type "$1"
    sleep 0.2
    desktop_key Tab
    sleep 0.3
}

# How many pixels of the PNG $1 inside the geometry $2 (WxH+X+Y) have about the blue of an
# unvisited link (#0000ee).
link_blue_pixels()
{
    convert "$1" -crop "$2" +repage -fuzz 30% -fill black +opaque '#0000ee' \
        -fill white -opaque '#0000ee' -format '%[fx:int(mean*w*h+0.5)]' info:
}

case "$scenario" in
type-move-save)
    write_book "$sandbox/book.html" 'apple|りんご' 'cat|ねこ' 'dog|いぬ'
    start_editor main "$sandbox/book.html"
    pid=$started_pid
    window=$(wait_for_title "$(main_title book.html)" "$pid") || exit 1
    focus "$window"
    # From (1, Question): Down and Right reach (2, Answer).
    desktop_key Down Right
    sleep 0.3
    append_to_current_cell " typed"
    wait_for_title "$(main_title "book.html *")" "$pid" >/dev/null || exit 1
    # Down and Left reach (3, Question); Up twice (1, Question).
    desktop_key Down Left
    sleep 0.3
    append_to_current_cell " more"
    desktop_key Up Up
    sleep 0.3
    append_to_current_cell " first"
    save_by_keyboard "$window" book.html "$pid"
    expected=$(expected_save book.html 'apple first|りんご' 'cat|ねこ typed' 'dog more|いぬ') || exit 1
    cmp -s "$expected" "$sandbox/book.html" \
        || fail "the saved file differs from tovarel-cli's for the typed changes:" \
                "$(diff "$expected" "$sandbox/book.html")"
    ;;
preview)
    shot=${4:-}
    rows=()
    for i in $(seq 1 12); do rows+=("question $i|answer $i"); done
    write_book "$sandbox/book.html" "${rows[@]}"
    start_editor main "$sandbox/book.html"
    pid=$started_pid
    window=$(wait_for_title "$(main_title book.html)" "$pid") || exit 1
    focus "$window"
    sleep 1
    desktop_screenshot "$sandbox/table.png" || fail "no screenshot of the table"
    desktop_key ctrl+w
    # The page is made and laid out by the web engine in its own time. It numbers its rows
    # with links, drawn in the link blue that nothing in the table view has: those pixels
    # below the menu and the tool bar are the page's.
    shown=""
    for _ in $(seq 1 40); do
        sleep 0.5
        desktop_screenshot "$sandbox/preview.png" || fail "no screenshot of the preview"
        links=$(link_blue_pixels "$sandbox/preview.png" 1280x860+0+100)
        if [ "$links" -gt 200 ]; then
            shown=yes
            break
        fi
    done
    before=$(link_blue_pixels "$sandbox/table.png" 1280x860+0+100)
    [ "$before" -lt 50 ] || fail "the table view already had $before pixels of the link blue"
    [ -z "$shot" ] || cp "$sandbox/preview.png" "$shot"
    [ -n "$shown" ] || fail "the preview did not show the workbook's page (only $links pixels of" \
                            "its row links' blue)"
    ;;
copy-between-editors)
    write_book "$sandbox/from.html" 'a1|b1' 'a2|b2' 'a3|b3'
    write_book "$sandbox/to.html" 'x1|y1' 'x2|y2' 'x3|y3'
    start_editor from "$sandbox/from.html"
    from_pid=$started_pid
    from=$(wait_for_title "$(main_title from.html)" "$from_pid") || exit 1
    start_editor to "$sandbox/to.html"
    to_pid=$started_pid
    to=$(wait_for_title "$(main_title to.html)" "$to_pid") || exit 1
    # The block (2, Question) to (3, Answer) of the first editor.
    focus "$from"
    desktop_key Down
    desktop_key_held shift Right Down
    sleep 0.3
    desktop_key ctrl+c
    sleep 0.5
    # Pasted at (1, Question) of the second, over its first two rows.
    focus "$to"
    desktop_key ctrl+v
    wait_for_title "$(main_title "to.html *")" "$to_pid" >/dev/null || exit 1
    save_by_keyboard "$to" to.html "$to_pid"
    expected=$(expected_save to.html 'a2|b2' 'a3|b3' 'x3|y3') || exit 1
    cmp -s "$expected" "$sandbox/to.html" \
        || fail "the pasted block was not saved as copied:" "$(diff "$expected" "$sandbox/to.html")"
    ;;
*)
    echo "unknown scenario: $scenario"
    exit 2
    ;;
esac
echo "PASS: $scenario"
