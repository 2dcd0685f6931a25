// The four column buttons (Question, Answer, Hint, Supplement) that the find and check
// dialogs show in a group box: check boxes where several columns apply, radio buttons where
// one column is chosen.
#pragma once

#include "workbook/qset.h" // kColumnCount

#include <QList>
#include <QString>

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QWidget;

// A group box titled strTitle holding one check box per column in column order, stacked.
QGroupBox *MakeColumnCheckGroup(const QString &strTitle, QWidget *parent,
                                QList<QCheckBox *> &boxes);
// The same with exclusive radio buttons.
QGroupBox *MakeColumnRadioGroup(const QString &strTitle, QWidget *parent,
                                QList<QRadioButton *> &radios);

// The chosen column: the first ticked button in column order, 0 when none is ticked.
int CheckedColumn(const QList<QRadioButton *> &radios);
// Ticks the radio button of column nCol (0 to 3; any other value ticks the first).
void CheckColumn(const QList<QRadioButton *> &radios, int nCol);
