#include "text/utf8.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdint>
#include <cstring>

QByteArray EncodeUtf8(QStringView text)
{
    // The encoder object, unlike toUtf8, replaces a lone surrogate by U+FFFD.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

namespace {

bool IsContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

QChar *DecodeUtf8(QChar *out, QByteArrayView bytes)
{
    char16_t *write = reinterpret_cast<char16_t *>(out);
    const uchar *read = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = read + bytes.size();
    while (read < end) {
        // Runs of ASCII, eight bytes at a time.
        while (end - read >= 8) {
            std::uint64_t word;
            std::memcpy(&word, read, sizeof word);
            if (word & 0x8080808080808080u)
                break;
            for (int i = 0; i < 8; ++i)
                write[i] = read[i];
            write += 8;
            read += 8;
        }
        if (read == end)
            break;
        const uchar lead = *read;
        if (lead < 0x80) {
            *write++ = lead;
            ++read;
            continue;
        }
        const qsizetype left = end - read;
        if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && IsContinuation(read[1])) {
            *write++ = char16_t(((lead & 0x1F) << 6) | (read[1] & 0x3F));
            read += 2;
            continue;
        }
        if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && IsContinuation(read[1]) &&
            IsContinuation(read[2])) {
            const char32_t ch =
                char32_t(((lead & 0x0F) << 12) | ((read[1] & 0x3F) << 6) | (read[2] & 0x3F));
            if (ch >= 0x800 && (ch < 0xD800 || ch > 0xDFFF)) {
                *write++ = char16_t(ch);
                read += 3;
                continue;
            }
        }
        if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && IsContinuation(read[1]) &&
            IsContinuation(read[2]) && IsContinuation(read[3])) {
            const char32_t ch = char32_t(((lead & 0x07) << 18) | ((read[1] & 0x3F) << 12) |
                                         ((read[2] & 0x3F) << 6) | (read[3] & 0x3F));
            if (ch >= 0x10000 && ch <= 0x10FFFF) {
                *write++ = QChar::highSurrogate(ch);
                *write++ = QChar::lowSurrogate(ch);
                read += 4;
                continue;
            }
        }
        const uchar *stop = read + 1;
        while (stop < end && *stop >= 0x80)
            ++stop;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        write = reinterpret_cast<char16_t *>(decoder.appendToBuffer(
            reinterpret_cast<QChar *>(write),
            QByteArrayView(reinterpret_cast<const char *>(read), stop - read)));
        read = stop;
    }
    return reinterpret_cast<QChar *>(write);
}
