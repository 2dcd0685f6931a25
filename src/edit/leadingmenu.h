// A shared menu shown once with a few actions of the moment at its top (the spelling
// suggestions of the word under the mouse), followed by a separator.
#pragma once

#include <QList>
#include <QPoint>

class QAction;
class QMenu;

// Pops pMenu up at globalPos with leading above its own actions; once the menu has closed
// (and a chosen action has run) the leading actions and the separator are taken out again
// and deleted, whoever their parent. With no leading actions the menu pops up as it is.
void PopupWithLeadingActions(QMenu *pMenu, const QList<QAction *> &leading,
                             const QPoint &globalPos);
