/*
 * Splits a formatted message into head, list entries and tail, and rebuilds it with entries
 * dropped from the end until it fits a width. Parsing fills the CListMessage that shortening
 * reads.
 */
#include "app/elidedlist.h"

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

} // namespace

QString ElideListMessage(const CListMessage &message, const QFontMetrics &metrics, int nWidth)
{
    const QString whole = message.Whole();
    if (metrics.horizontalAdvance(whole) <= nWidth)
        return whole;
    // With entries A, B, C and separator ", ", nShown = 2 gives the head, "A, B, …" and the tail.
    const auto shortened = [&](qsizetype nShown) {
        QString text = message.m_strHead;
        for (qsizetype i = 0; i < nShown; ++i)
            text += message.m_arrEntry[i] + message.m_strSeparator;
        return text + kEllipsis + message.m_strTail;
    };
    // The widths grow with every entry shown, so the last one that fits ends the search.
    qsizetype nShown = 0;
    while (nShown < message.m_arrEntry.size() &&
           metrics.horizontalAdvance(shortened(nShown + 1)) <= nWidth)
        ++nShown;
    return shortened(nShown);
}

bool ParseListMessage(const QString &text, const QString &format, const QString &separator,
                      CListMessage &message)
{
    const qsizetype at = format.indexOf(QStringLiteral("%s"));
    if (at < 0)
        return false;
    const QString head = format.left(at);
    const QString tail = format.mid(at + 2);
    // The length test keeps head and tail from sharing characters: for the format "ab%sba", the
    // text "aba" passes both other tests but is too short.
    if (text.size() < head.size() + tail.size() || !text.startsWith(head) ||
        !text.endsWith(tail))
        return false;
    const QString list = text.mid(head.size(), text.size() - head.size() - tail.size());
    message.m_strHead = head;
    message.m_strTail = tail;
    message.m_strSeparator = separator;
    // An empty list becomes one empty entry, and without a separator the list stays whole, so
    // Whole() gives text back either way.
    message.m_arrEntry = list.isEmpty() || separator.isEmpty() ? QStringList{list}
                                                               : list.split(separator);
    return true;
}
