// The texts the document's questions and messages are made of.
#pragma once

#include "platform/resource.h"
#include "platform/strings.h"

#include <QFileInfo>
#include <QString>

namespace DocumentText {

// The file-name part of a path, or "Untitled".
inline QString DisplayName(const QString &path)
{
    return path.isEmpty() ? LoadString(IDS_UNTITLED) : QFileInfo(path).fileName();
}

// A message with "%s" filled in.
inline QString Format(int nId, const QString &text)
{
    return LoadString(nId).replace(QStringLiteral("%s"), text);
}

} // namespace DocumentText
