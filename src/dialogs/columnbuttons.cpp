/*
 * Builds the column buttons with one template for both kinds, and reads or sets the chosen radio
 * button. A button's position in the list is its column number throughout: it selects the caption,
 * serves as the button group id and is what CheckedColumn() returns.
 */
#include "dialogs/columnbuttons.h"

#include "platform/strings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The column number is added to this, so column 3 loads string 14408.
constexpr int IDS_COLUMN_FIRST = 14405; // "&Question" to "&Supplement"

template <class Button>
QGroupBox *MakeColumnGroup(const QString &strTitle, QWidget *parent, QList<Button *> &buttons)
{
    auto *group = new QGroupBox(strTitle, parent);
    auto *layout = new QVBoxLayout(group);
    // Emptied first so that index and column agree even if the caller passes a used list; the
    // buttons themselves belong to the group box.
    buttons.clear();
    for (int nCol = 0; nCol < kColumnCount; ++nCol) {
        auto *button = new Button(LoadString(IDS_COLUMN_FIRST + nCol), group);
        layout->addWidget(button);
        buttons.append(button);
    }
    return group;
}

} // namespace

QGroupBox *MakeColumnCheckGroup(const QString &strTitle, QWidget *parent, QList<QCheckBox *> &boxes)
{
    return MakeColumnGroup(strTitle, parent, boxes);
}

QGroupBox *MakeColumnRadioGroup(const QString &strTitle, QWidget *parent,
                                QList<QRadioButton *> &radios)
{
    QGroupBox *group = MakeColumnGroup(strTitle, parent, radios);
    // Radio buttons that share a parent are exclusive already; the group makes it explicit.
    auto *buttons = new QButtonGroup(group);
    for (int nCol = 0; nCol < radios.size(); ++nCol)
        buttons->addButton(radios[nCol], nCol);
    return group;
}

int CheckedColumn(const QList<QRadioButton *> &radios)
{
    for (int nCol = 0; nCol < radios.size(); ++nCol) {
        if (radios[nCol]->isChecked())
            return nCol;
    }
    return 0;
}

void CheckColumn(const QList<QRadioButton *> &radios, int nCol)
{
    // Needed because the fallback index 0 below does not exist in an empty list.
    if (radios.isEmpty())
        return;
    radios[nCol >= 0 && nCol < radios.size() ? nCol : 0]->setChecked(true);
}
