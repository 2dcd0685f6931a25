#include "dialogs/historycombo.h"

#include "dialogs/comboitemdelegate.h"
#include "platform/settings.h"
#include "platform/settingskey.h"

#include <QComboBox>
#include <QLineEdit>

void SetUpTextCombo(QComboBox *combo, int nMaxLength)
{
    combo->setEditable(true);
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(nMaxLength);
    combo->setItemDelegate(new CComboItemDelegate(2, combo));
}

QStringList LoadHistory(const QString &section)
{
    QStringList list;
    CSettingsKey key;
    if (key.Open(section))
        key.GetStringList(kHistoryMax, list);
    return list;
}

bool StoreHistoryText(const QString &section, QStringList &list, const QString &text)
{
    // The list is read again and written back under one lock, so that another running
    // editor's entry added meanwhile is not lost.
    CSettingsKey key;
    key.Open(section);
    bool added = false;
    key.UpdateStringList(kHistoryMax, list, [&](QStringList &stored) {
        added = AddHistoryItem(stored, text);
        return added;
    });
    return added;
}
