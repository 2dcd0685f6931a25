// A message that ends in a list ("Ctrl+T: ... : B Bold, I Italic, ...") shortened to a width
// by whole entries, so that no key is shown cut in half.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

struct CListMessage
{
    QString m_strHead;      // the text before the list
    QStringList m_arrEntry; // the list's entries, in order
    QString m_strSeparator; // what stands between two entries
    QString m_strTail;      // the text after the list

    QString Whole() const { return m_strHead + m_arrEntry.join(m_strSeparator) + m_strTail; }
};

// The whole message when it fits nWidth pixels in metrics; otherwise the head, as many
// leading entries as fit, and "…" (after a separator when an entry is shown) before the tail.
// When not even the head and "…" fit, those are returned all the same.
QString ElideListMessage(const CListMessage &message, const QFontMetrics &metrics, int nWidth);

// message when text is formatted as format, whose "%s" stands for entries joined by
// separator; false when it is not.
bool ParseListMessage(const QString &text, const QString &format, const QString &separator,
                      CListMessage &message);
