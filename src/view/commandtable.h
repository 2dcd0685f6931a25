// Every command of the program: its number, its accelerator (the keys the frame translates
// after the view's keyboard layer has had them) and whether it carries a check mark. The
// label of each command comes from the menu resource, its prompt and tooltip from the
// string with its number.
#pragma once

#include <QKeySequence>
#include <QList>

// The two-key sequences of the tag and special-character commands: Ctrl+T or Ctrl+E, then
// a second key with Ctrl still held.
enum class KeyPrefix { None, Tag, Entity };

struct CCommandInfo
{
    int m_nID;
    QKeySequence m_key;
    bool m_bCheckable = false;
    KeyPrefix m_prefix = KeyPrefix::None;
    int m_nSecondKey = 0; // the Qt::Key pressed after the prefix
};

const QList<CCommandInfo> &GetCommandTable();

// The command that the second key gives after prefix; 0 when none.
int CommandOfPrefixKey(KeyPrefix prefix, int nKey);

// What the message pane says while prefix waits for its second key: the keys of its commands
// with their menu names, in the interface language.
QString PrefixHint(KeyPrefix prefix);

// The status-bar prompt and the tooltip of a command: the two lines of its string, or the
// shared prompt of the tag and special-character commands.
QString GetCommandPrompt(int nID);
QString GetCommandTooltip(int nID);
