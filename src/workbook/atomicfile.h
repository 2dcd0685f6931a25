// Replacing a file only once its new content is completely on disk: the bytes go to a
// temporary file beside the target, which is flushed and then renamed over the target.
// A failure leaves the old file as it was and tells the system's reason.
#pragma once

#include <QByteArray>
#include <QString>

// Throws CFileException (with the path and errno) when the file cannot be written.
void WriteFileAtomically(const QString &path, const QByteArray &bytes);
