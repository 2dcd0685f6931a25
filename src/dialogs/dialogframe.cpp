/*
 * Rewrites hint bits within the dialog's existing window flags; setWindowFlags hides a visible
 * window, so call this before showing it.
 */
#include "dialogs/dialogframe.h"

#include <QDialog>

void UseDialogFrame(QDialog *pDialog)
{
    Qt::WindowFlags flags = pDialog->windowFlags();
    flags &= ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint;
    pDialog->setWindowFlags(flags);
}
