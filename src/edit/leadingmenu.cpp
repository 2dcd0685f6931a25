/*
 * Lends a menu temporary leading actions for one popup, then takes them out through a handler that
 * runs once when the menu hides.
 */
#include "edit/leadingmenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <memory>

void PopupWithLeadingActions(QMenu *pMenu, const QList<QAction *> &leading, const QPoint &globalPos)
{
    if (leading.isEmpty()) {
        pMenu->popup(globalPos);
        return;
    }
    QAction *first = pMenu->actions().value(0);
    QAction *separator = pMenu->insertSeparator(first);
    pMenu->insertActions(separator, leading);
    // Weak pointers, because an action may already be deleted by the time the queued cleanup runs.
    QList<QPointer<QAction>> added;
    for (QAction *action : leading)
        added << action;
    added << separator;
    // The lambda needs its own connection handle, which exists only after connect returns, so both
    // share it on the heap.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(pMenu, &QMenu::aboutToHide, pMenu, [pMenu, added, connection] {
        QObject::disconnect(*connection);
        // The chosen action is triggered after the menu hides; it goes away after that.
        QTimer::singleShot(0, pMenu, [pMenu, added] {
            for (const QPointer<QAction> &action : added) {
                if (!action)
                    continue;
                pMenu->removeAction(action);
                action->deleteLater();
            }
        });
    });
    pMenu->popup(globalPos);
}
