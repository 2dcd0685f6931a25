/*
 * Parents both buttons to the dialog but returns the row layout without a parent, so the caller
 * has to add it to a layout of its own.
 */
#include "dialogs/dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout *MakeOkCancelRow(QDialog *dialog, const QString &okText, const QString &cancelText)
{
    auto *ok = new QPushButton(okText, dialog);
    ok->setDefault(true);
    auto *cancel = new QPushButton(cancelText, dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}
