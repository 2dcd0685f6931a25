// Scanners that look into the small pieces of HTML a cell holds, without a full parser:
// finding tags around positions, matching partner tags, reading and rewriting link
// attributes, and reducing markup to plain text. All positions count UTF-16 code units.
#pragma once

#include <QString>
#include <QStringList>

// A tag found by the scanners: "<", characters without "<" or ">", then ">".
// An empty m_strName means that no tag was found.
struct CHtmlTag
{
    QString m_strName; // as written, up to the first white space or the ">"
    bool m_bOpen = true; // false for "</...>"
    int m_nStart = 0; // position of the "<"
    int m_nEnd = 0; // position just after the ">"
};

// The value of one attribute inside the text of one tag.
struct CHtmlAttr
{
    QString m_strValue; // without surrounding double quotes; empty when missing
    int m_nStart = 0; // first character of the value
    int m_nEnd = 0; // just after the value's last character
    bool m_bQuoted = false;
};

// ASCII-only case-insensitive equality, used for tag, attribute and link names.
bool EqualsNoCaseAscii(QStringView a, QStringView b);
bool EqualsNoCaseAscii(QStringView a, QLatin1StringView b);

CHtmlTag FindNextTag(const QString &text, int nFrom);
CHtmlTag FindPrevTag(const QString &text, int nPos);
CHtmlTag FindTagAround(const QString &text, int nSelStart, int nSelEnd);
CHtmlTag FindCloseTag(const QString &text, int nFrom, const QString &name);
CHtmlTag FindOpenTag(const QString &text, int nPos, const QString &name);
CHtmlAttr FindAttribute(const QString &tagText, const QString &attrName);
QString ReplaceLink(const QString &tagText, const QString &attrName, const QStringList &arrOld,
                    const QStringList &arrNew);
void CollectLinks(const QString &text, QStringList &arrLinks);
QString ReplaceLinks(const QString &text, const QStringList &arrOld, const QStringList &arrNew);
QString HtmlToPlainText(const QString &text);
