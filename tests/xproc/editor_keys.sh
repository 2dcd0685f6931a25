# Sourced by the scripts that drive a real editor: its main window's title as a regular
# expression, the keyboard focus, and a change typed into the current cell, on the desktop
# of editor_desktop.sh. The script defines fail and title_suffix.
source "$(dirname "${BASH_SOURCE[0]}")/editor_desktop.sh"

# The whole title of the main window showing file name $1 (with " *" when modified).
main_title()
{
    local name=${1//./\\.}
    printf '^%s%s$' "${name//\*/\\*}" "$title_suffix"
}

focus()
{
    desktop_focus "$1" || fail "could not give window $1 the keyboard focus"
}

# Enter on the table opens its current cell in the edit pane; Tab takes the text typed back
# into the cell, which makes it a change of the workbook.
type_into_current_cell()
{
    local window=$1 text=$2
    focus "$window"
    desktop_key Return
    sleep 0.3
    desktop_type "$text"
    sleep 0.2
    desktop_key Tab
    sleep 0.3
}
