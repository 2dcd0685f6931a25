#include "workbook/delimitedreader.h"

CDelimitedReader::CDelimitedReader(QStringView text, QChar separator, int nFirstLine)
    : m_text(text), m_chSeparator(separator), m_nLine(nFirstLine), m_nRecordLine(nFirstLine)
{
}

bool CDelimitedReader::SkipLineEnd()
{
    if (m_nPos >= m_text.size())
        return false;
    const QChar c = m_text[m_nPos];
    if (c == u'\r') {
        ++m_nPos;
        if (m_nPos < m_text.size() && m_text[m_nPos] == u'\n')
            ++m_nPos;
    } else if (c == u'\n') {
        ++m_nPos;
    } else {
        return false;
    }
    ++m_nLine;
    return true;
}

bool CDelimitedReader::ReadQuoted(QString &field)
{
    const int openLine = m_nLine;
    ++m_nPos; // the opening quote
    const QChar *data = m_text.data();
    const qsizetype size = m_text.size();
    for (;;) {
        // Copies the run up to the next quote or line end in one piece; line ends inside the
        // field are kept as they stand and only counted.
        qsizetype end = m_nPos;
        while (end < size && data[end] != u'"' && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        field.append(m_text.mid(m_nPos, end - m_nPos));
        m_nPos = end;
        if (m_nPos >= size) {
            m_nRecordLine = openLine;
            m_bUnterminated = true;
            return false;
        }
        if (data[m_nPos] != u'"') {
            const qsizetype before = m_nPos;
            SkipLineEnd();
            field.append(m_text.mid(before, m_nPos - before));
            continue;
        }
        if (m_nPos + 1 < size && data[m_nPos + 1] == u'"') {
            field.append(u'"');
            m_nPos += 2;
            continue;
        }
        ++m_nPos; // the closing quote
        return true;
    }
}

bool CDelimitedReader::Next(QStringList &fields)
{
    fields.clear();
    if (m_bUnterminated || m_nPos >= m_text.size())
        return false;
    m_nRecordLine = m_nLine;
    const QChar *data = m_text.data();
    const qsizetype size = m_text.size();
    for (;;) {
        QString field;
        if (m_nPos < size && data[m_nPos] == u'"' && !ReadQuoted(field))
            return false;
        // Unquoted text, and whatever follows a closing quote before the next separator,
        // is taken as it stands: spreadsheet programs write and read such fields that way.
        qsizetype end = m_nPos;
        while (end < size && data[end] != m_chSeparator && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        if (field.isEmpty())
            field = m_text.mid(m_nPos, end - m_nPos).toString();
        else
            field.append(m_text.mid(m_nPos, end - m_nPos));
        fields.append(std::move(field));
        m_nPos = end;
        if (m_nPos < size && data[m_nPos] == m_chSeparator) {
            ++m_nPos;
            continue;
        }
        SkipLineEnd();
        return true;
    }
}
