/*
 * Swallows user input for the whole application for as long as an object of this class lives: the
 * constructor installs it as a filter on qApp and the destructor takes it off. The application
 * object must therefore exist at both moments. Events not listed in IsUserInput(), such as paints
 * and timers, pass through.
 */
#include "document/busyinputblocker.h"

#include <QApplication>
#include <QEvent>

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

CBusyInputBlocker::CBusyInputBlocker()
{
    // Filters installed last are asked first: this one comes before the keyboard layer.
    qApp->installEventFilter(this);
}

CBusyInputBlocker::~CBusyInputBlocker()
{
    qApp->removeEventFilter(this);
}

bool CBusyInputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    // Qt hands input to the native window's object first, which is no widget; it is stopped when
    // it is sent on to a widget.
    if (!IsUserInput(event->type()) || !watched->isWidgetType())
        return false;
    // Returning true ends the delivery; the ignored mark tells the sender that nobody took the
    // event, which refuses a drag.
    event->ignore();
    return true;
}
