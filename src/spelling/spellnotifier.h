// Tells every window of the process that spelling marks may have changed: a word was
// ignored or added, or the Option dialog switched spelling or its dictionary.
#pragma once

#include <QObject>

class CSpellNotifier : public QObject
{
    Q_OBJECT

public:
    static CSpellNotifier &Instance();

    // Emits changed(); call on the window thread after the change was made.
    static void NotifyChanged() { Q_EMIT Instance().changed(); }

Q_SIGNALS:
    void changed();
};
