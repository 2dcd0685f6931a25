// The drop-down boxes with an edit field and a stored history that several dialogs share:
// how they are set up, and how a text entered in them joins its history list.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// An editable combo box that neither completes typed text nor adds it to its list, holds at
// most nMaxLength characters and draws its list items 2 pixels taller than usual.
void SetUpTextCombo(QComboBox *combo, int nMaxLength);

// The history list stored in the settings key section (at most kHistoryMax entries).
QStringList LoadHistory(const QString &section);

// Puts text at the front of the history list stored in section: the stored list is read
// again first (another window may have added to it), the text joins it by the rules of
// AddHistoryItem, and the list is written back when it changed. list receives the result.
// True when the history changed.
bool StoreHistoryText(const QString &section, QStringList &list, const QString &text);
