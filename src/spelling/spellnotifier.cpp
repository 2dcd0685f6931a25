/*
 * Holds the one notifier, created on first use and shared process-wide.
 */
#include "spelling/spellnotifier.h"

CSpellNotifier &CSpellNotifier::Instance()
{
    static CSpellNotifier notifier;
    return notifier;
}
