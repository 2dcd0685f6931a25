/*
 * Converts UTF-16 text to UTF-8 bytes and back. Decoding walks the input once: runs of ASCII are
 * widened in blocks, well-formed sequences of two to four bytes are assembled by hand, and a byte
 * that fails those tests goes to Qt's converter together with the non-ASCII bytes after it. The
 * converter returns the end of what it wrote, and the walk goes on from there. Both directions are
 * stateless, so a sequence cut off at the end of one call is not completed by the next.
 */
#include "text/utf8.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

QByteArray EncodeUtf8(QStringView text)
{
    // The encoder object, unlike toUtf8, replaces a lone surrogate by U+FFFD.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // encode gives back a proxy that does its work when it is converted to QByteArray, which
    // happens in this return while the encoder still exists.
    return encoder.encode(text);
}

namespace {

bool IsContinuation(uchar byte)
{
    // The top two bits must be 10: 0xA9 & 0xC0 is 0x80, while a lead byte such as 0xC3 gives 0xC0.
    return (byte & 0xC0) == 0x80;
}

} // namespace

QChar *DecodeUtf8WithConverter(QChar *out, QByteArrayView bytes)
{
    // Without ConvertInitialBom the converter would drop a leading EF BB BF, which the
    // hand-written path decodes to U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.appendToBuffer(out, bytes);
}

QChar *DecodeUtf8(QChar *out, QByteArrayView bytes)
{
    char16_t *write = reinterpret_cast<char16_t *>(out);
    const uchar *read = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = read + bytes.size();
    while (read < end) {
        if (*read < 0x80) {
            // A run of ASCII, as long as it goes.
#if defined(__SSE2__)
            // Sixteen bytes at a time: each block is widened whole, and when it holds other
            // bytes the units before the first of them are kept. The units written past
            // them stay within room, as no byte gives more than one unit.
            const __m128i zero = _mm_setzero_si128();
            while (end - read >= 16) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(read));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(write),
                                 _mm_unpacklo_epi8(block, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(write + 8),
                                 _mm_unpackhi_epi8(block, zero));
                // One bit per byte, the first byte lowest, set where the byte is 0x80 or more.
                // "ab" followed by C3 A9 and ASCII gives binary 1100, so two units are kept. Zero
                // is tested first because __builtin_ctz is undefined for it.
                const unsigned others = unsigned(_mm_movemask_epi8(block));
                const int ascii = others ? __builtin_ctz(others) : 16;
                read += ascii;
                write += ascii;
                if (others)
                    break;
            }
#else
            // Eight bytes at a time.
            while (end - read >= 8) {
                std::uint64_t word;
                std::memcpy(&word, read, sizeof word);
                // The ASCII bytes in front of the other byte are left to the byte loop below.
                if (word & 0x8080808080808080u)
                    break;
                for (int i = 0; i < 8; ++i)
                    write[i] = read[i];
                write += 8;
                read += 8;
            }
#endif
            while (read < end && *read < 0x80)
                *write++ = *read++;
            continue;
        }
        const uchar lead = *read;
        const qsizetype left = end - read;
        // C0 and C1 could only begin overlong forms, so they fall through to the converter. C3 A9
        // gives (3 << 6) | 0x29 = 0xE9.
        if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && IsContinuation(read[1])) {
            *write++ = char16_t(((lead & 0x1F) << 6) | (read[1] & 0x3F));
            read += 2;
            continue;
        }
        if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && IsContinuation(read[1]) &&
            IsContinuation(read[2])) {
            const char32_t ch =
                char32_t(((lead & 0x0F) << 12) | ((read[1] & 0x3F) << 6) | (read[2] & 0x3F));
            // Rejects overlong forms (E0 80 80 gives 0) and encoded surrogates (ED A0 80 gives
            // 0xD800).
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
            // F0 9F 98 80 gives 0x1F600, written as D83D DE00. F4 90 80 80 would give 0x110000 and
            // is refused.
            if (ch >= 0x10000 && ch <= 0x10FFFF) {
                *write++ = QChar::highSurrogate(ch);
                *write++ = QChar::lowSurrogate(ch);
                read += 4;
                continue;
            }
        }
        // Starting one byte on makes the stretch at least one byte long, so the outer loop always
        // advances.
        const uchar *stop = read + 1;
        while (stop < end && *stop >= 0x80)
            ++stop;
        write = reinterpret_cast<char16_t *>(DecodeUtf8WithConverter(
            reinterpret_cast<QChar *>(write),
            QByteArrayView(reinterpret_cast<const char *>(read), stop - read)));
        read = stop;
    }
    return reinterpret_cast<QChar *>(write);
}
