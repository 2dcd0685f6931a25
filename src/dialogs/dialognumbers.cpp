/*
 * Turns typed text into an int. Both entry points skip leading white space and share one reader,
 * which moves the position past the sign and digits; the strict one then checks that only white
 * space remains, the lenient one ignores the rest.
 */
#include "dialogs/dialognumbers.h"

#include <climits>

namespace {

// Reads [+-]digits from text at pos; false when there are no digits. The value saturates.
bool ReadNumberAt(const QString &text, qsizetype &pos, int &nValue)
{
    bool bNegative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        bNegative = text[pos] == u'-';
        ++pos;
    }
    const qsizetype start = pos;
    long long value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        // Once value exceeds INT_MAX, further digits are consumed but not added, so it stays at or
        // below 21474836479 and cannot overflow long long.
        if (value <= INT_MAX)
            value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    if (pos == start)
        return false;
    if (bNegative)
        value = -value;
    nValue = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
    return true;
}

qsizetype SkipSpace(const QString &text, qsizetype pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    return pos;
}

} // namespace

int ReadSignedInt(const QString &text)
{
    qsizetype pos = SkipSpace(text, 0);
    int nValue = 0;
    if (!ReadNumberAt(text, pos, nValue) || SkipSpace(text, pos) != text.size())
        return 0;
    return nValue;
}

int LeadingInt(const QString &text)
{
    qsizetype pos = SkipSpace(text, 0);
    int nValue = 0;
    return ReadNumberAt(text, pos, nValue) ? nValue : 0;
}
