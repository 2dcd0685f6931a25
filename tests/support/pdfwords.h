// A PDF read back as its reader sees it: the words of every page with their boxes in points,
// from poppler's `pdftotext -bbox`, and where the columns of a printed table stand.
#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct CPdfWord
{
    QString m_strText;
    QRectF m_rect;
};
using CPdfPageWords = QList<CPdfWord>;

// The text of a word as pdftotext escapes it in its XML.
inline QString UnescapePdfWord(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The words of each page of path, in pdftotext's reading order; empty when it cannot be read.
inline QList<CPdfPageWords> ReadPdfWords(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!process.waitForFinished(300000))
        return {};
    const QString xml = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<CPdfPageWords> pages;
    for (const QString &page : xml.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
        CPdfPageWords words;
        for (const QRegularExpressionMatch &match : word.globalMatch(page)) {
            const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
            const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
            words.append({UnescapePdfWord(match.captured(5)), QRectF(topLeft, bottomRight)});
        }
        pages.append(words);
    }
    return pages;
}

// The first word of page whose text is text; an empty word when there is none.
inline CPdfWord FindPdfWord(const CPdfPageWords &page, const QString &text)
{
    for (const CPdfWord &word : page) {
        if (word.m_strText == text)
            return word;
    }
    return {};
}
