// Writing delimiter-separated text that CDelimitedReader, spreadsheet programs and
// flash-card programs read back field for field: a field that holds the separator, a double
// quote or a line break is quoted with its quotes doubled, as RFC 4180 does for CSV.
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

class CDelimitedWriter
{
public:
    CDelimitedWriter(QChar separator, QLatin1StringView lineEnd);

    void Reserve(qsizetype nSize) { m_strText.reserve(nSize); }
    void AppendField(QStringView field);
    // Ends the record. A record of one empty field is written as "" so that it is not an
    // empty line, which some readers skip.
    void EndRecord();
    // A line written as it stands (a header line of a flash-card file), with the line end.
    void AppendLine(QStringView line);

    const QString &GetText() const { return m_strText; }

private:
    QString m_strText;
    QChar m_chSeparator;
    QLatin1StringView m_lineEnd;
    qsizetype m_nRecordStart = 0;
    int m_nFieldCount = 0;
};
