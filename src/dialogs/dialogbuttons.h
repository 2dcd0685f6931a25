// The OK and Cancel buttons that close the program's small dialogs, right-aligned in a row.
#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;

// A row with OK (the default button, accepting) and Cancel (rejecting) for dialog.
QHBoxLayout *MakeOkCancelRow(QDialog *dialog, const QString &okText, const QString &cancelText);
