#!/usr/bin/env bash
# The real editor started as a person starts it, in real windows (run under xvfb-run or
# wayland_session.sh):
#
#   editor_lifecycle.sh open-and-exit EDITOR CLI
#       `tovarel BOOK.zip` shows a window titled after the file, extracts the workbook into
#       its work folder, leaves by File > Exit typed on the keyboard (Alt+F, X) with exit
#       code 0, and its work folder is gone afterwards.
#   editor_lifecycle.sh ends-by-signal EDITOR CLI SIGNAL
#       an editor with a zip workbook open that is sent SIGNAL (TERM, HUP: the desktop
#       session ending) ends within seconds without asking and leaves no work folder.
#   editor_lifecycle.sh signal-during-zip-save EDITOR CLI
#       SIGTERM sent while a zip workbook of 60 pictures is being saved (Ctrl+S): the
#       editor finishes the save before it ends, so the archive holds all 60 pictures.
#   editor_lifecycle.sh stale-folders EDITOR CLI
#       a starting editor removes the work folder of an editor that no longer runs and keeps
#       those of running processes and folders not named like a work folder.
#
# Every run has its own settings and temporary folder. Prints "FAIL: ..." and exits 1 on
# the first broken expectation.
set -uo pipefail

scenario=${1:?scenario}
editor=${2:?path of tovarel}
cli=${3:?path of tovarel-cli}

title_suffix=' - "Tovarel" Workbook Editor'

sandbox=$(mktemp -d)
editor_pid=""
cleanup()
{
    if [ -n "$editor_pid" ] && kill -0 "$editor_pid" 2>/dev/null; then
        kill -KILL "$editor_pid" 2>/dev/null
    fi
    rm -rf "$sandbox"
}
trap cleanup EXIT

# Also called inside $(...): the message goes to stderr so that it is not captured.
fail()
{
    echo "FAIL: $*" >&2
    if [ -s "$sandbox/editor.log" ]; then
        echo "--- editor output" >&2
        tail -n 40 "$sandbox/editor.log" >&2
    fi
    exit 1
}

source "$(dirname "$0")/editor_environment.sh"
source "$(dirname "$0")/editor_keys.sh"
user_temp="$TMPDIR/tovarel-$(id -u)"

start_editor()
{
    "$editor" "$@" >"$sandbox/editor.log" 2>&1 &
    editor_pid=$!
}

# Prints the id of the editor's window once it carries the title for file name $1.
wait_for_window()
{
    local name=$1 window
    window=$(desktop_wait_for_window "$(main_title "$name")")
    [ -n "$window" ] || fail "no window titled '$name$title_suffix' within 60 s" \
                             "(running: $(kill -0 "$editor_pid" 2>/dev/null && echo yes || echo no))"
    echo "$window"
}

# File > Exit from the keyboard. Xvfb runs no window manager, so nobody gives the new window
# the keyboard focus: give it as a click would, then type the menu's mnemonics.
exit_by_keyboard()
{
    local window=$1
    focus "$window"
    desktop_key alt+f
    sleep 0.7
    desktop_key x
}

# Waits for the editor to end and checks its exit code.
expect_clean_exit()
{
    local waited=0
    while kill -0 "$editor_pid" 2>/dev/null; do
        [ $waited -lt 300 ] || fail "the editor still runs 30 s after File > Exit"
        sleep 0.1
        waited=$((waited + 1))
    done
    wait "$editor_pid"
    local code=$?
    editor_pid=""
    [ $code -eq 0 ] || fail "the editor ended with exit code $code"
}

# A zip workbook that holds a picture besides its text, made the way a user makes one.
make_zip_workbook()
{
    mkdir -p "$sandbox/source"
    base64 -d >"$sandbox/source/dot.png" <<<'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC'
    printf '%s\n' 'apple' 'りんご' '<img src="dot.png">' '' 'cat' 'ねこ' >"$sandbox/source/book.html"
    "$cli" convert "$sandbox/source/book.html" "$sandbox/Vocabulary 1.zip" \
        || fail "tovarel-cli could not make the zip workbook"
}

# Starts the editor with the zip workbook and waits until it shows the workbook, extracted
# into the work folder. Sets window and work_folder.
open_zip_workbook()
{
    make_zip_workbook
    start_editor "$sandbox/Vocabulary 1.zip"
    window=$(wait_for_window "Vocabulary 1.zip") || exit 1
    desktop_window_name "$window" | grep -qF 'Vocabulary 1.zip - "Tovarel" Workbook Editor' \
        || fail "the title does not name the file: $(desktop_window_name "$window")"

    work_folder="$user_temp/$(printf '%x' "$editor_pid")"
    # Each open extracts into a folder of its own in the work folder.
    if ! [ -f "$(echo "$work_folder"/*/index.html)" ] || ! [ -f "$(echo "$work_folder"/*/dot.png)" ]; then
        fail "the workbook was not extracted into the work folder $work_folder"
    fi
}

case "$scenario" in
open-and-exit)
    open_zip_workbook
    exit_by_keyboard "$window"
    expect_clean_exit
    [ ! -e "$work_folder" ] || fail "the work folder $work_folder is still there after the exit"
    ;;
ends-by-signal)
    signal=${4:?signal name}
    open_zip_workbook
    kill -"$signal" "$editor_pid"
    waited=0
    while kill -0 "$editor_pid" 2>/dev/null; do
        [ $waited -lt 300 ] || fail "the editor still runs 30 s after SIG$signal"
        sleep 0.1
        waited=$((waited + 1))
    done
    editor_pid=""
    [ ! -e "$work_folder" ] || fail "the work folder $work_folder is still there after SIG$signal"
    ;;
signal-during-zip-save)
    mkdir -p "$sandbox/source"
    : >"$sandbox/source/pictures.html"
    for i in $(seq 1 60); do
        # Pictures that do not compress make the save last long enough to be interrupted.
        head -c 800000 /dev/urandom >"$sandbox/source/pic$i.png"
        printf '<img src="pic%d.png">\nanswer %d\n\n' "$i" "$i" >>"$sandbox/source/pictures.html"
    done
    book="$sandbox/Pictures.zip"
    "$cli" convert "$sandbox/source/pictures.html" "$book" || fail "tovarel-cli could not make $book"
    [ "$(unzip -Z1 "$book" | grep -c '^pic')" -eq 60 ] || fail "the workbook made has not 60 pictures"
    before=$(stat -c '%i %Y.%y' "$book")
    start_editor "$book"
    window=$(wait_for_window "Pictures.zip") || exit 1
    focus "$window"
    desktop_key ctrl+s
    sleep 0.4
    kill -TERM "$editor_pid"
    waited=0
    while kill -0 "$editor_pid" 2>/dev/null; do
        [ $waited -lt 600 ] || fail "the editor still runs 60 s after SIGTERM"
        sleep 0.1
        waited=$((waited + 1))
    done
    editor_pid=""
    [ "$(stat -c '%i %Y.%y' "$book")" != "$before" ] || fail "the save did not run before the editor ended"
    unzip -tq "$book" >/dev/null || fail "the archive is damaged"
    pictures=$(unzip -Z1 "$book" | grep -c '^pic')
    [ "$pictures" -eq 60 ] || fail "the archive holds $pictures of 60 pictures"
    ;;
stale-folders)
    mkdir -m 700 "$user_temp"
    # A process that has ended: its number is free (and not reused within this short test).
    sh -c 'exit 0' &
    dead_pid=$!
    wait "$dead_pid"
    kill -0 "$dead_pid" 2>/dev/null && fail "process $dead_pid should have ended"
    dead_folder="$user_temp/$(printf '%x' "$dead_pid")"
    # This script runs: the folder named after it belongs to a live process.
    live_folder="$user_temp/$(printf '%x' $$)"
    other_folder="$user_temp/backup"
    for folder in "$dead_folder" "$live_folder" "$other_folder"; do
        mkdir -m 700 "$folder" "$folder/sub" && echo x >"$folder/index.html" && echo y >"$folder/sub/pic.png"
    done

    start_editor
    window=$(wait_for_window "Untitled") || exit 1
    [ ! -e "$dead_folder" ] || fail "the work folder of ended process $dead_pid is still there"
    [ -f "$live_folder/sub/pic.png" ] || fail "the work folder of running process $$ was touched"
    [ -f "$other_folder/index.html" ] || fail "a folder not named like a work folder was touched"

    exit_by_keyboard "$window"
    expect_clean_exit
    ;;
*)
    echo "unknown scenario: $scenario"
    exit 2
    ;;
esac
echo "PASS: $scenario"
