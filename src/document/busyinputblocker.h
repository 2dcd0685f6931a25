// Keeps the user's input away from the editor's windows (the main window and its modeless
// dialogs) while a job runs on another thread: keys, clicks, the wheel, context menus and
// drags are swallowed; painting, moving and resizing go on. A drag that enters is refused,
// so nothing can be dropped either.
#pragma once

#include <QObject>

class CBusyInputBlocker : public QObject
{
public:
    CBusyInputBlocker();
    ~CBusyInputBlocker() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
