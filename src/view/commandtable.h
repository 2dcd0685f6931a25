// Every command of the program: its number, its accelerator (the keys the frame translates
// after the view's keyboard layer has had them) and whether it carries a check mark. The
// label of each command comes from the menu resource, its prompt and tooltip from the
// string with its number.
#pragma once

#include <QKeySequence>
#include <QList>

struct CCommandInfo
{
    int m_nID;
    QKeySequence m_key;
    bool m_bCheckable = false;
};

const QList<CCommandInfo> &GetCommandTable();

// The status-bar prompt and the tooltip of a command: the two lines of its string, or the
// shared prompt of the tag and special-character commands.
QString GetCommandPrompt(int nID);
QString GetCommandTooltip(int nID);
