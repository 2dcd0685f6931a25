// A table's undo step as the recovery journal records it.
#pragma once

#include "table/tablectrl.h"

#include <QByteArray>

// The payload of the journal's step record for ope (a finished step, which may be read on
// any thread while nobody frees it).
QByteArray EncodeJournalStep(const CTableCtrl::COpe &ope);
