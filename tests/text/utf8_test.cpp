// The UTF-8 decoder against Qt's converter (stateless, byte order marks kept), which it must
// match unit for unit on any bytes: well-formed, malformed, cut short, or a mix.
#include "support/randompieces.h"
#include "text/utf8.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

namespace {

QString WithQt(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString WithDecoder(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    text.truncate(DecodeUtf8(text.data(), bytes) - text.constData());
    return text;
}

QString Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// Bytes at every boundary of the encoding: ASCII, continuation ranges, the leads of each
// length, the leads whose second byte is restricted (E0, ED, F0, F4), and bytes that never
// occur (C0, C1, F5 to FF).
const unsigned char kAlphabet[] = {0x00, 0x0A, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                   0xBB, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC,
                                   0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFE, 0xFF};

TEST(Utf8DecodeTest, EveryStringOfBoundaryBytesUpToFourLongDecodesAsQtDoes)
{
    const int n = int(sizeof kAlphabet);
    int checked = 0;
    for (int length = 1; length <= 4; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i)
            combinations *= n;
        for (int index = 0; index < combinations; ++index) {
            QByteArray bytes;
            for (int i = 0, rest = index; i < length; ++i, rest /= n)
                bytes.append(char(kAlphabet[rest % n]));
            ASSERT_EQ(WithDecoder(bytes), WithQt(bytes)) << Hex(bytes).toStdString();
            ++checked;
        }
    }
    EXPECT_EQ(checked, 27 + 27 * 27 + 27 * 27 * 27 + 27 * 27 * 27 * 27);
}

TEST(Utf8DecodeTest, EveryCodePointAndSurrogateEncodingDecodesAsQtDoes)
{
    // Every scalar value, and the surrogates and overlong forms a careless encoder writes,
    // between ASCII neighbours and after an eight-byte ASCII run.
    const auto encode = [](char32_t ch, int length) {
        QByteArray bytes;
        if (length == 1) {
            bytes.append(char(ch));
        } else if (length == 2) {
            bytes.append(char(0xC0 | (ch >> 6)));
            bytes.append(char(0x80 | (ch & 0x3F)));
        } else if (length == 3) {
            bytes.append(char(0xE0 | (ch >> 12)));
            bytes.append(char(0x80 | ((ch >> 6) & 0x3F)));
            bytes.append(char(0x80 | (ch & 0x3F)));
        } else {
            bytes.append(char(0xF0 | (ch >> 18)));
            bytes.append(char(0x80 | ((ch >> 12) & 0x3F)));
            bytes.append(char(0x80 | ((ch >> 6) & 0x3F)));
            bytes.append(char(0x80 | (ch & 0x3F)));
        }
        return bytes;
    };
    for (char32_t ch = 1; ch <= 0x10FFFF; ++ch) {
        const int shortest = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        for (int length = shortest; length <= qMin(4, shortest + (ch < 0x800 ? 1 : 0)); ++length) {
            const QByteArray bytes = "a" + encode(ch, length) + "b" + encode(ch, length) +
                                     "12345678" + encode(ch, length);
            ASSERT_EQ(WithDecoder(bytes), WithQt(bytes)) << Hex(bytes).toStdString();
        }
    }
}

TEST(Utf8DecodeTest, RandomMixesOfTextAndBrokenSequencesDecodeAsQtDoes)
{
    // Pieces a file holds: ASCII runs of any length (the eight-byte steps), Japanese, a
    // character outside the basic plane, byte order marks, and broken pieces of them.
    const QByteArray pieces[] = {"a",
                                 "line<br>",
                                 "0123456789abcdef",
                                 "\r\n",
                                 "\xE6\x9D\xB1\xE4\xBA\xAC",
                                 "\xF0\x9F\x98\x80",
                                 "\xEF\xBB\xBF",
                                 "\xE6\x9D",
                                 "\xF0\x9F\x98",
                                 "\x80",
                                 "\xBF\xBF",
                                 "\xC3",
                                 "\xC3\xA9",
                                 "\xED\xA0\x80",
                                 "\xEF\xBF\xBE",
                                 "\xF4\x90\x80\x80",
                                 "\xE0\x80\x80",
                                 "\xFF"};
    std::mt19937 random(20261215);
    for (int round = 0; round < 20000; ++round) {
        const QByteArray bytes = JoinRandomPieces<QByteArray>(random, pieces, 0, 11);
        ASSERT_EQ(WithDecoder(bytes), WithQt(bytes)) << Hex(bytes).toStdString();
    }
}

} // namespace
