#include "text/utf8.h"

#include <QStringEncoder>

QByteArray EncodeUtf8(QStringView text)
{
    // The encoder object, unlike toUtf8, replaces a lone surrogate by U+FFFD.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}
