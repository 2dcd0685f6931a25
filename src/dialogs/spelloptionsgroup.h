// The Option dialog's spelling group: spelling on or off and the dictionary, chosen among
// the installed ones, or the reason spelling is off when none is installed.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;

class CSpellOptionsGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit CSpellOptionsGroup(QWidget *parent = nullptr);

    // Shows the stored choices among the installed dictionaries (languages such as "en_US").
    void Load(const QStringList &installed);
    // Stores the choices and lets every window of the process check again.
    void Store() const;

    QCheckBox *m_chkSpelling = nullptr;
    QComboBox *m_cbDictionary = nullptr;
    QLabel *m_labReason = nullptr;
};
