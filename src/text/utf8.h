// Text as the UTF-8 bytes of a file. A lone UTF-16 surrogate (which no character encodes)
// becomes U+FFFD, as the system's converters write it; QString::toUtf8 would write "?".
#pragma once

#include <QByteArray>
#include <QStringView>

QByteArray EncodeUtf8(QStringView text);
