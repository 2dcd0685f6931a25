// Reading delimiter-separated text (CSV as RFC 4180 describes it, TSV with the same quoting):
// a field in double quotes may hold the separator, doubled quotes and line breaks; a record
// ends at CR LF, LF or a lone CR, and the last one needs no line end.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class CDelimitedReader
{
public:
    // text must outlive the reader. nFirstLine is the number of the text's first line in the
    // file it came from, so that line numbers name the file's lines.
    CDelimitedReader(QStringView text, QChar separator, int nFirstLine = 1);

    // The fields of the next record; false at the end of the text and after an error.
    bool Next(QStringList &fields);

    // The line on which the record last read begins; after an error, the line on which the
    // quoted field without a closing quote begins.
    int GetLine() const { return m_nRecordLine; }
    bool HasUnterminatedQuote() const { return m_bUnterminated; }

private:
    // Appends the quoted field that begins at m_nPos (on its opening quote) to field.
    bool ReadQuoted(QString &field);
    // Counts a line end at m_nPos, if there is one, and moves past it.
    bool SkipLineEnd();

    QStringView m_text;
    QChar m_chSeparator;
    qsizetype m_nPos = 0;
    int m_nLine;
    int m_nRecordLine;
    bool m_bUnterminated = false;
};
