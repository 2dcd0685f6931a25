#!/usr/bin/env bash
# Unsaved work of a real editor that was killed, offered back by the next one (run under
# xvfb-run or wayland_session.sh):
#
#   editor_recovery.sh after-signal EDITOR CLI SIGNAL
#       an editor with book.html open gets text typed into a cell, then SIGNAL (KILL, TERM)
#       5 s later; the next editor shows Recover Workbooks, Enter restores, the title has
#       " *", and Ctrl+S writes the typed text into book.html.
#   editor_recovery.sh untitled EDITOR CLI
#       the same for an untitled workbook, saved by Ctrl+S through the file dialog.
#   editor_recovery.sh zip-gathered EDITOR CLI
#       a zip workbook that gathered a picture into its archive after it was opened (a link
#       typed, Ctrl+S, packing it agreed to), then more typing and SIGKILL; the archive on
#       disk is rewritten meanwhile: the restored workbook's save asks before it overwrites
#       that archive and then saves both pictures and the text typed last.
#   editor_recovery.sh pane-text EDITOR CLI
#       text typed into the edit pane and never taken into its cell, then SIGKILL 5 s later:
#       the restore puts it into its cell, and Ctrl+S writes it into book.html.
#   editor_recovery.sh second-editor EDITOR CLI
#       an editor started while another one with unsaved changes runs offers nothing; once
#       the first is killed, the next start offers its journal.
#
# Every run has its own settings, temporary and state folders. Prints "FAIL: ..." and exits
# 1 on the first broken expectation.
set -uo pipefail

scenario=${1:?scenario}
editor=${2:?path of tovarel}
cli=${3:?path of tovarel-cli}

title_suffix=' - "Tovarel" Workbook Editor'
dialog_title='Recover Workbooks'

sandbox=$(mktemp -d)
editor_pid=""
other_pid=""
cleanup()
{
    for pid in $editor_pid $other_pid; do
        kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    done
    rm -rf "$sandbox"
}
trap cleanup EXIT

source "$(dirname "$0")/editor_session.sh"

# Starts an editor, expects Recover Workbooks and restores the selected journal by Enter;
# sets window to the main window once its title is $1 with " *".
restore_by_enter()
{
    local name=$1 dialog
    start_editor editor-restore.log
    dialog=$(wait_for_title "^$dialog_title\$") || exit 1
    focus "$dialog"
    desktop_key Return
    window=$(wait_for_title "$(main_title "$name *")") || exit 1
}

# Ctrl+S in window; waits for the title without " *".
save_by_keyboard()
{
    local window=$1 name=$2
    focus "$window"
    desktop_key ctrl+s
    wait_for_title "$(main_title "$name")" >/dev/null || exit 1
}

exit_by_keyboard()
{
    local window=$1 waited=0
    focus "$window"
    desktop_key alt+f
    sleep 0.7
    desktop_key x
    while kill -0 "$editor_pid" 2>/dev/null; do
        [ $waited -lt 300 ] || fail "the editor still runs 30 s after File > Exit"
        sleep 0.1
        waited=$((waited + 1))
    done
    editor_pid=""
}

case "$scenario" in
after-signal)
    signal=${4:?signal name}
    printf '%s\n' 'apple' 'りんご' '' 'cat' 'ねこ' >"$sandbox/book.html"
    start_editor editor-first.log "$sandbox/book.html"
    window=$(wait_for_title "$(main_title book.html)") || exit 1
    type_into_current_cell "$window" "typed"
    wait_for_title "$(main_title "book.html *")" >/dev/null || exit 1
    sleep 5
    end_editor "$signal"
    grep -q typed "$sandbox/book.html" && fail "the file was written without a save"
    [ "$(count_journals)" -eq 1 ] || fail "SIG$signal left $(count_journals) journals, not 1"

    restore_by_enter book.html
    save_by_keyboard "$window" book.html
    grep -q '^appletyped' "$sandbox/book.html" || fail "the save did not write the typed text: $(cat "$sandbox/book.html")"
    exit_by_keyboard "$window"
    [ "$(count_journals)" -eq 0 ] || fail "a normal exit left a journal behind"
    ;;
untitled)
    start_editor editor-first.log
    window=$(wait_for_title "$(main_title Untitled)") || exit 1
    type_into_current_cell "$window" "fresh"
    wait_for_title "$(main_title "Untitled *")" >/dev/null || exit 1
    sleep 5
    end_editor KILL

    restore_by_enter Untitled
    focus "$window"
    desktop_key ctrl+s
    dialog=$(wait_for_title '.') || exit 1
    # The save dialog takes the file's name, typed as a whole path.
    sleep 1.5
    desktop_key ctrl+a
    desktop_type "$sandbox/saved.html" 20
    desktop_key Return
    wait_for_title "$(main_title saved.html)" >/dev/null || exit 1
    grep -q '^fresh' "$sandbox/saved.html" || fail "the saved file lacks the typed text"
    exit_by_keyboard "$window"
    ;;
zip-gathered)
    mkdir -p "$sandbox/source" "$sandbox/elsewhere" "$sandbox/books"
    base64 -d >"$sandbox/source/dot.png" <<<'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC'
    cp "$sandbox/source/dot.png" "$sandbox/elsewhere/late.png"
    printf '%s\n' 'apple' '<img src="dot.png">' '' 'cat' 'ねこ' >"$sandbox/source/book.html"
    "$cli" convert "$sandbox/source/book.html" "$sandbox/books/Pictures.zip" || fail "tovarel-cli convert failed"
    start_editor editor-first.log "$sandbox/books/Pictures.zip"
    window=$(wait_for_title "$(main_title Pictures.zip)") || exit 1
    # A picture from elsewhere, packed by the save once the user agrees.
    type_into_current_cell "$window" "<img src=\"$sandbox/elsewhere/late.png\">"
    focus "$window"
    desktop_key ctrl+s
    question=$(wait_for_title '^"Tovarel" Workbook Editor$') || exit 1
    focus "$question"
    desktop_key Return
    wait_for_title "$(main_title Pictures.zip)" >/dev/null || exit 1
    # Listings are read whole before they are searched: with pipefail, grep -q leaving early
    # would fail the pipeline by the broken pipe of unzip.
    entries=$(unzip -Z1 "$sandbox/books/Pictures.zip")
    grep -q 'late\.png' <<<"$entries" || fail "the save did not pack late.png: $entries"
    rm -f "$sandbox/elsewhere/late.png"
    # More typing after the save, in the second row.
    focus "$window"
    desktop_key Down
    type_into_current_cell "$window" "after"
    wait_for_title "$(main_title "Pictures.zip *")" >/dev/null || exit 1
    sleep 5
    end_editor KILL
    # The archive on disk changes meanwhile: the journal's own copy is what counts.
    "$cli" convert "$sandbox/source/book.html" "$sandbox/books/Pictures.zip" || fail "tovarel-cli convert failed"

    start_editor editor-restore.log
    dialog=$(wait_for_title "^$dialog_title\$") || exit 1
    focus "$dialog"
    desktop_key Return
    # The message that the file on disk changed since.
    message=$(wait_for_title '^"Tovarel" Workbook Editor$') || exit 1
    focus "$message"
    desktop_key Return
    window=$(wait_for_title "$(main_title "Pictures.zip *")") || exit 1
    # The archive on disk is not the one the work began from: Ctrl+S asks before it
    # overwrites it, and Overwrite (Alt+O) saves.
    focus "$window"
    desktop_key ctrl+s
    question=$(wait_for_title '^"Tovarel" Workbook Editor$') || exit 1
    focus "$question"
    sleep 1
    desktop_key alt+o
    wait_for_title "$(main_title Pictures.zip)" >/dev/null || exit 1
    entries=$(unzip -Z1 "$sandbox/books/Pictures.zip")
    grep -q 'dot\.png' <<<"$entries" || fail "the restored archive lost dot.png: $entries"
    grep -q 'late\.png' <<<"$entries" || fail "the restored archive lost the gathered late.png: $entries"
    body=$(unzip -p "$sandbox/books/Pictures.zip" index.html)
    grep -q 'after' <<<"$body" || fail "the text typed last is missing"
    exit_by_keyboard "$window"
    ;;
pane-text)
    printf '%s\n' 'apple' 'りんご' '' 'cat' 'ねこ' >"$sandbox/book.html"
    start_editor editor-first.log "$sandbox/book.html"
    window=$(wait_for_title "$(main_title book.html)") || exit 1
    focus "$window"
    desktop_key Return
    sleep 0.3
    desktop_type " unfinished"
    sleep 5
    end_editor KILL
    [ "$(count_journals)" -eq 1 ] || fail "the kill left $(count_journals) journals, not 1"

    restore_by_enter book.html
    save_by_keyboard "$window" book.html
    grep -q '^apple unfinished' "$sandbox/book.html" || fail "the save did not write the pane's text: $(cat "$sandbox/book.html")"
    exit_by_keyboard "$window"
    ;;
second-editor)
    printf '%s\n' 'apple' 'りんご' '' >"$sandbox/book.html"
    start_editor editor-first.log "$sandbox/book.html"
    first_pid=$editor_pid
    window=$(wait_for_title "$(main_title book.html)") || exit 1
    type_into_current_cell "$window" "typed"
    sleep 3
    [ "$(count_journals)" -eq 1 ] || fail "the running editor has no journal"
    start_editor editor-second.log
    other_pid=$editor_pid
    wait_for_title "$(main_title Untitled)" >/dev/null || exit 1
    sleep 2
    if [ -n "$(desktop_find_windows "^$dialog_title\$")" ]; then
        fail "the second editor offered the running editor's journal"
    fi
    end_editor KILL # the second one
    other_pid=""
    editor_pid=$first_pid
    end_editor KILL
    restore_by_enter book.html
    end_editor KILL
    ;;
*)
    echo "unknown scenario: $scenario"
    exit 2
    ;;
esac
echo "PASS: $scenario"
