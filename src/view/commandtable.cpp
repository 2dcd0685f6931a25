#include "view/commandtable.h"

#include "platform/resource.h"
#include "platform/strings.h"

namespace {

QList<CCommandInfo> MakeTable()
{
    QList<CCommandInfo> table = {
        {ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ID_FILE_SAVE_AS, {}},
        {ID_FILE_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {ID_FILE_EXPORT_PDF, {}},
        {ID_FILE_CLEAR_RECENT, {}},
        {ID_APP_EXIT, {}},
        {ID_EDIT_UNDO, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {ID_EDIT_REDO, QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {ID_EDIT_CUT, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {ID_EDIT_PASTE, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {ID_EDIT_CLEAR, {}},
        {ID_EDIT_SELECT_ALL, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {ID_EDIT_NEW_LINE, {}},
        {ID_EDIT_NEW_LINES, {}},
        {ID_EDIT_DELETE_LINE, {}},
        {ID_EDIT_READ_ONLY, {}, true},
        {ID_EDIT_FIND, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {ID_FIND_NEXT, QKeySequence(Qt::Key_F3)},
        {ID_FIND_PREV, QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {ID_FIND_CLEAR, {}},
        {ID_EDIT_REPLACE, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {ID_VIEW_HTML, QKeySequence(Qt::CTRL | Qt::Key_W), true},
        {ID_VIEW_BOOKMARK, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {ID_VIEW_NEXT_BOOKMARK, QKeySequence(Qt::Key_F4)},
        {ID_VIEW_PREV_BOOKMARK, QKeySequence(Qt::SHIFT | Qt::Key_F4)},
        {ID_VIEW_TOOLBAR, {}, true},
        {ID_VIEW_STATUS_BAR, {}, true},
        {ID_TOOL_OPTION, {}},
        {ID_TOOL_NEW_WINDOW, {}},
        {ID_TOOL_NEXT_WINDOW, {}},
        {ID_TOOL_SORT, {}},
        {ID_TOOL_CHECK_BLANK, {}},
        {ID_TOOL_CHECK_DUPLICATE, {}},
        {ID_APP_ABOUT, {}},
    };
    for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id)
        table.append(CCommandInfo{id, {}});
    for (int id = TagCommand::First; id <= TagCommand::LastSpecialChar; ++id)
        table.append(CCommandInfo{id, {}});
    return table;
}

} // namespace

const QList<CCommandInfo> &GetCommandTable()
{
    static const QList<CCommandInfo> table = MakeTable();
    return table;
}

QString GetCommandPrompt(int nID)
{
    if (nID >= TagCommand::First && nID <= TagCommand::Last)
        return LoadString(IDS_TAG_PROMPT);
    if (nID >= TagCommand::FirstSpecialChar && nID <= TagCommand::LastSpecialChar)
        return LoadString(IDS_SPECIAL_CHAR_PROMPT);
    return LoadString(nID).section(u'\n', 0, 0);
}

QString GetCommandTooltip(int nID)
{
    const QString text = LoadString(nID);
    const qsizetype lf = text.indexOf(u'\n');
    return lf < 0 ? QString() : text.mid(lf + 1);
}
