#!/usr/bin/env bash
# A picture put on the clipboard by another program and pasted into a real editor (run under
# xvfb-run or wayland_session.sh); the PNG is offered by xclip on X, by wl-copy on Wayland:
#
#   editor_pictures.sh html-paste EDITOR CLI
#       an editor with book.html open, Enter opens the first cell in the edit pane, Ctrl+V
#       pastes the picture at the caret, Ctrl+S asks whether to change to a zip workbook and
#       No keeps the HTML file: it links book_files/pasted-YYYYMMDD-HHMMSS.png, and that
#       file holds the bytes the clipboard offered.
#   editor_pictures.sh untitled-kill EDITOR CLI
#       the same paste into the edit pane of an untitled workbook, SIGKILL 5 s later; the
#       next editor offers the journal, Enter restores it, Ctrl+S opens the file dialog with
#       a .zip proposed, and the archive saved holds the picture with the offered bytes and
#       a body that links it.
#
# Every run has its own settings, temporary and state folders. Prints "FAIL: ..." and exits
# 1 on the first broken expectation.
set -uo pipefail

scenario=${1:?scenario}
editor=${2:?path of tovarel}
cli=${3:?path of tovarel-cli}

title_suffix=' - "Tovarel" Workbook Editor'
app_title='"Tovarel" Workbook Editor'
dialog_title='Recover Workbooks'
# The saved name of a pasted picture: its time, and a number when that name was taken.
pasted_name='pasted-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png'

sandbox=$(mktemp -d)
editor_pid=""
offer_pid=""
cleanup()
{
    for pid in $editor_pid $offer_pid; do
        kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    done
    rm -rf "$sandbox"
}
trap cleanup EXIT

source "$(dirname "$0")/editor_session.sh"

# A small PNG of two colours. ImageMagick writes time chunks into it that an encoder of the
# editor would not write again: equal bytes mean the offered bytes were kept.
make_picture()
{
    convert -size 37x23 xc:'#c81e28' -fill '#1e50c8' -draw 'rectangle 4,3 20,15' "$1" \
        || fail "ImageMagick could not make the test picture"
}

# Another program offers PNG file $1 on the clipboard, as image/png only (no text), and
# keeps offering it until something else takes the clipboard.
offer_picture()
{
    local png=$1 tool=xclip
    [ "${TOVAREL_TEST_DESKTOP:-}" = wayland ] && tool=wl-copy
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps.sh installs it)"
    if [ "${TOVAREL_TEST_DESKTOP:-}" = wayland ]; then
        wl-copy --foreground --type image/png <"$png" 2>"$sandbox/offer.err" &
    else
        xclip -quiet -selection clipboard -t image/png -i "$png" 2>"$sandbox/offer.err" &
    fi
    offer_pid=$!
    # Up when the clipboard lists the picture.
    for _ in $(seq 1 50); do
        clipboard_types | grep -qx image/png && return 0
        kill -0 "$offer_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "the clipboard does not offer image/png (types: $(clipboard_types | tr '\n' ' '))" \
         "$(cat "$sandbox/offer.err")"
}

# Ends the offer: the clipboard is empty until the editor puts something on it. (xclip
# answers every request with its picture, a request for text too.)
withdraw_picture()
{
    [ -n "$offer_pid" ] && kill -KILL "$offer_pid" 2>/dev/null
    wait "$offer_pid" 2>/dev/null
    offer_pid=""
}

clipboard_types()
{
    if [ "${TOVAREL_TEST_DESKTOP:-}" = wayland ]; then
        wl-paste --list-types 2>/dev/null
    else
        xclip -o -selection clipboard -t TARGETS 2>/dev/null
    fi
}

clipboard_text()
{
    if [ "${TOVAREL_TEST_DESKTOP:-}" = wayland ]; then
        wl-paste --no-newline --type text/plain 2>/dev/null
    else
        xclip -o -selection clipboard 2>/dev/null
    fi
}

# Ctrl+C in the focused window (a line edit with its text selected) and the text it put
# on the clipboard.
copy_focused_text()
{
    local text=""
    desktop_key ctrl+c
    for _ in $(seq 1 20); do
        sleep 0.2
        text=$(clipboard_text)
        [ -n "$text" ] && break
    done
    printf '%s' "$text"
}

# Enter on the table opens the current cell in the edit pane with the caret at its end;
# Ctrl+V there pastes the clipboard's picture.
paste_into_pane()
{
    local window=$1
    focus "$window"
    desktop_key Return
    sleep 0.5
    desktop_key ctrl+v
    sleep 1
}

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

# Fails unless file $1 holds the bytes of the offered PNG $2; says whether at least the
# pixels are the same, which tells a re-encoded picture from a wrong one.
expect_offered_bytes()
{
    local file=$1 png=$2 what=$3 pixels
    [ -s "$file" ] || fail "$what is missing or empty ($file)"
    if ! cmp -s "$file" "$png"; then
        pixels=$(compare -metric AE "$png" "$file" null: 2>&1)
        fail "$what does not hold the bytes the clipboard offered" \
             "($(stat -c %s "$file") bytes, offered $(stat -c %s "$png"); pixels differing: $pixels)"
    fi
}

case "$scenario" in
html-paste)
    make_picture "$sandbox/offered.png"
    printf '%s\n' 'apple' 'りんご' '' 'cat' 'ねこ' >"$sandbox/book.html"
    start_editor editor-first.log "$sandbox/book.html"
    window=$(wait_for_title "$(main_title book.html)") || exit 1
    offer_picture "$sandbox/offered.png"
    paste_into_pane "$window"
    for _ in $(seq 1 50); do
        [ -d "$sandbox/book_files" ] && break
        sleep 0.2
    done
    [ -d "$sandbox/book_files" ] || fail "Ctrl+V in the edit pane made no book_files folder" \
                                         "(sandbox: $(ls "$sandbox" | tr '\n' ' '))"
    withdraw_picture
    desktop_key ctrl+s
    # The workbook links a local file: the save asks whether to change to a zip workbook
    # (Yes, No, Cancel), and No (its mnemonic) keeps the HTML file. The box's text cannot be
    # read from outside; a box without No (the warning of missing pictures) would stay.
    question=$(wait_for_title "^$app_title\$") || exit 1
    focus "$question"
    desktop_key n
    # The text in the pane is not yet a change of the title: the saved file tells the save.
    line=""
    for _ in $(seq 1 150); do
        line=$(grep -E "^apple<img src=\"book_files/$pasted_name\"><br>\$" "$sandbox/book.html")
        [ -n "$line" ] && break
        sleep 0.2
    done
    [ -n "$line" ] || fail "30 s after No, the first question in book.html does not link" \
                           "book_files/pasted-….png: $(grep -n 'apple' "$sandbox/book.html")" \
                           "(windows: $(desktop_window_titles))"
    wait_for_title "$(main_title book.html)" >/dev/null || exit 1
    [ -e "$sandbox/book.zip" ] && fail "answering No still wrote a zip workbook"
    link=$(sed -E 's/^apple<img src="([^"]+)"><br>$/\1/' <<<"$line")
    expect_offered_bytes "$sandbox/$link" "$sandbox/offered.png" "the linked picture $link"
    pictures=$(find "$sandbox/book_files" -type f | wc -l)
    [ "$pictures" -eq 1 ] || fail "book_files holds $pictures files, not the one pasted"
    exit_by_keyboard "$window"
    ;;
untitled-kill)
    make_picture "$sandbox/offered.png"
    start_editor editor-first.log
    window=$(wait_for_title "$(main_title Untitled)") || exit 1
    offer_picture "$sandbox/offered.png"
    paste_into_pane "$window"
    # The journal writes the pane's text and the picture within a few seconds.
    sleep 5
    end_editor KILL
    [ "$(count_journals)" -eq 1 ] || fail "the kill left $(count_journals) journals, not 1"
    withdraw_picture

    restore_by_enter Untitled
    focus "$window"
    desktop_key ctrl+s
    # The save dialog, its name field focused with the name it proposes selected.
    dialog=""
    for _ in $(seq 1 100); do
        dialog=$(desktop_find_windows . | grep -vx "$window" | head -n 1)
        [ -n "$dialog" ] && break
        sleep 0.2
    done
    [ -n "$dialog" ] || fail "Ctrl+S opened no file dialog (windows: $(desktop_window_titles))"
    sleep 1.5
    desktop_key ctrl+a
    proposed=$(copy_focused_text)
    [ "$proposed" = Untitled.zip ] || fail "the file dialog proposed '$proposed', not Untitled.zip"
    # Typed without a suffix: the dialog adds the one of the kind it was opened for.
    desktop_key ctrl+a
    desktop_type "$sandbox/saved" 20
    desktop_key Return
    wait_for_title "$(main_title saved.zip)" >/dev/null || exit 1
    [ -s "$sandbox/saved.zip" ] || fail "the title names saved.zip, but there is no such file" \
                                        "(sandbox: $(ls "$sandbox" | tr '\n' ' '))"
    # Listings are read whole before they are searched (pipefail and grep -q's early exit).
    entries=$(unzip -Z1 "$sandbox/saved.zip") || fail "saved.zip is not a readable archive"
    picture=$(grep -Ex "$pasted_name" <<<"$entries")
    [ "$(grep -c . <<<"$picture")" -eq 1 ] || fail "saved.zip does not hold one pasted picture: $entries"
    body=$(unzip -p "$sandbox/saved.zip" index.html) || fail "saved.zip has no index.html: $entries"
    grep -qE "^<img src=\"$picture\"><br>\$" <<<"$body" \
        || fail "the body of saved.zip does not link $picture as the first question:" \
                "$(grep -n 'img' <<<"$body")"
    unzip -p "$sandbox/saved.zip" "$picture" >"$sandbox/unpacked.png"
    expect_offered_bytes "$sandbox/unpacked.png" "$sandbox/offered.png" "the packed picture $picture"
    exit_by_keyboard "$window"
    ;;
*)
    echo "unknown scenario: $scenario"
    exit 2
    ;;
esac
echo "PASS: $scenario"
