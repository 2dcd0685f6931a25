// Text as the UTF-8 bytes of a file, and back. A lone UTF-16 surrogate (which no character
// encodes) becomes U+FFFD, as the system's converters write it; QString::toUtf8 would write
// "?".
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QStringView>

QByteArray EncodeUtf8(QStringView text);

// bytes decoded into out, which has room for bytes.size() units, exactly as QStringDecoder
// decodes them without state and keeping byte order marks: each malformed sequence becomes
// U+FFFD. Returns the end of what was written. Well-formed text is decoded here, far
// quicker than a converter call for each short line of a file; from a malformed sequence
// to the next ASCII byte the converter decodes. That gives the same
// characters as one call for the whole text: there the converter starts just after a
// complete character, and an ASCII byte always stands on its own.
QChar *DecodeUtf8(QChar *out, QByteArrayView bytes);

// bytes decoded by Qt's converter, stateless and keeping byte order marks: what DecodeUtf8
// gives back for any bytes, and what it leaves malformed stretches to.
QChar *DecodeUtf8WithConverter(QChar *out, QByteArrayView bytes);
