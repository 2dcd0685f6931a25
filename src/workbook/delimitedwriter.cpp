/*
 * Builds the whole output in one string, quoting a field only where reading it back requires it.
 * Fields are appended one by one and closed by EndRecord; AppendLine belongs between records,
 * since it also resets the field count and record start.
 */
#include "workbook/delimitedwriter.h"

CDelimitedWriter::CDelimitedWriter(QChar separator, QLatin1StringView lineEnd)
    : m_chSeparator(separator), m_lineEnd(lineEnd)
{
}

void CDelimitedWriter::AppendField(QStringView field)
{
    // After this the count is 1 for a record's first field, which the "#" test relies on.
    if (m_nFieldCount++ > 0)
        m_strText.append(m_chSeparator);
    // A record whose first field begins with "#" would be taken for a header line by
    // flash-card programs (and by our own reader before the first record).
    bool quote = m_nFieldCount == 1 && field.startsWith(u'#');
    for (qsizetype i = 0; i < field.size() && !quote; ++i) {
        const QChar c = field[i];
        quote = c == m_chSeparator || c == u'"' || c == u'\r' || c == u'\n';
    }
    if (!quote) {
        m_strText.append(field);
        return;
    }
    m_strText.append(u'"');
    for (qsizetype from = 0;;) {
        const qsizetype at = field.indexOf(u'"', from);
        if (at < 0) {
            m_strText.append(field.mid(from));
            break;
        }
        // Copies up to and including the quote, then adds its double: a"b becomes "a""b".
        m_strText.append(field.mid(from, at + 1 - from));
        m_strText.append(u'"');
        from = at + 1;
    }
    m_strText.append(u'"');
}

void CDelimitedWriter::EndRecord()
{
    // Two empty fields already have a separator between them and need no mark.
    if (m_nFieldCount <= 1 && m_strText.size() == m_nRecordStart)
        m_strText.append(QLatin1String("\"\""));
    m_strText.append(m_lineEnd);
    m_nRecordStart = m_strText.size();
    m_nFieldCount = 0;
}

void CDelimitedWriter::AppendLine(QStringView line)
{
    m_strText.append(line);
    m_strText.append(m_lineEnd);
    m_nRecordStart = m_strText.size();
    m_nFieldCount = 0;
}
