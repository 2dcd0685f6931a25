// Helpers shared by the fuzz targets: turning the fuzzer's bytes into the texts and numbers
// the functions under test take.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads small numbers from the front of the input; the rest is left for the text.
class CFuzzInput
{
public:
    CFuzzInput(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }

    // The next nBytes bytes (or what is left) as UTF-16 code units, lone surrogates and all.
    QString Utf16(size_t nBytes)
    {
        nBytes = std::min(nBytes, m_size) & ~size_t(1);
        QString text(qsizetype(nBytes / 2), Qt::Uninitialized);
        for (qsizetype k = 0; k < text.size(); ++k)
            text[k] = QChar(char16_t(m_data[2 * k] | (m_data[2 * k + 1] << 8)));
        m_data += nBytes;
        m_size -= nBytes;
        return text;
    }
    QString RestUtf16() { return Utf16(m_size); }
    // Everything left, read as UTF-8 (invalid sequences become U+FFFD).
    QString RestUtf8()
    {
        QString text = QString::fromUtf8(reinterpret_cast<const char *>(m_data), qsizetype(m_size));
        m_data += m_size;
        m_size = 0;
        return text;
    }
    size_t Left() const { return m_size; }

private:
    const uint8_t *m_data;
    size_t m_size;
};

// Stops the run with a report when a property the code promises does not hold.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);    \
            abort();                                                                               \
        }                                                                                          \
    } while (0)
