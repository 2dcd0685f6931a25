# Sourced by the scripts that drive a real editor through xdotool: its main window's title
# as a regular expression, the keyboard focus, and a change typed into the current cell.
# The script defines fail and title_suffix.

# The whole title of the main window showing file name $1 (with " *" when modified).
main_title()
{
    local name=${1//./\\.}
    printf '^%s%s$' "${name//\*/\\*}" "$title_suffix"
}

focus()
{
    xdotool windowfocus --sync "$1" || fail "could not give window $1 the keyboard focus"
    sleep 0.4
}

# Enter on the table opens its current cell in the edit pane; Tab takes the text typed back
# into the cell, which makes it a change of the workbook.
type_into_current_cell()
{
    local window=$1 text=$2
    focus "$window"
    xdotool key Return
    sleep 0.3
    xdotool type --delay 40 "$text"
    sleep 0.2
    xdotool key Tab
    sleep 0.3
}
