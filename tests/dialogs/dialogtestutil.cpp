/*
 * Collects a dialog's title, then its label, button and group box texts at every depth, hidden
 * widgets included, into one searchable list.
 */
#include "dialogtestutil.h"

#include <QGroupBox>

QStringList VisibleTexts(const QWidget *dialog)
{
    QStringList texts{dialog->windowTitle()};
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        texts.append(button->text());
    for (const QGroupBox *group : dialog->findChildren<QGroupBox *>())
        texts.append(group->title());
    return texts;
}
