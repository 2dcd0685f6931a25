// The font of the table and the edit pane, one per process: a face at a point size chosen
// in the options, or the system's message font.
#pragma once

#include <QFont>
#include <QString>

// With a size above 0 and a face name: that face at size points (a face the system lacks
// is replaced by the closest one it has). Otherwise the system's message font.
bool SetUIFont(int nSize, const QString &strName);
const QFont &GetUIFont();
