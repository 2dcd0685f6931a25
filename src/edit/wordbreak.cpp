/*
 * Finds word and line boundaries by scanning from a position, which is first clamped to the text.
 * The word steps test for CR LF before a lone break, so that the pair is crossed at once.
 */
#include "edit/wordbreak.h"

#include "text/textmatch.h"

namespace {

bool IsBreakChar(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

int PrevWordBreak(QStringView text, int i)
{
    if (i <= 0)
        return 0;
    i = qMin(i, int(text.size()));
    const QChar c = text[i - 1];
    if (i > 1 && text[i - 2] == u'\r' && c == u'\n')
        return i - 2;
    if (IsBreakChar(c))
        return i - 1;
    int p = i - 1;
    // The character before i sets the class: in "ab  cd", 4 leads back to 2.
    while (p > 0 && IsSameWordClass(text[p - 1], c))
        --p;
    return p;
}

int NextWordBreak(QStringView text, int i)
{
    const int len = int(text.size());
    if (i >= len)
        return len;
    i = qMax(i, 0);
    const QChar c = text[i];
    if (c == u'\r')
        return (i + 1 < len && text[i + 1] == u'\n') ? i + 2 : i + 1;
    if (c == u'\n')
        return i + 1;
    int p = i + 1;
    while (p < len && IsSameWordClass(text[p], c))
        ++p;
    return p;
}

int NextLineStart(QStringView text, int i)
{
    const int len = int(text.size());
    if (i >= len)
        return len;
    for (int p = qMax(i + 1, 1); p < len; ++p) {
        const QChar c = text[p];
        if (c == u'\r')
            return (p + 1 < len && text[p + 1] == u'\n') ? p + 2 : p + 1;
        if (c == u'\n')
            return p + 1;
    }
    return len;
}

int LineStart(QStringView text, int i)
{
    // A position just after a break is already a line start: in "ab\ncd", both 3 and 5 give 3.
    for (int p = qMin(i, int(text.size())); p > 0; --p) {
        if (IsBreakChar(text[p - 1]))
            return p;
    }
    return 0;
}
