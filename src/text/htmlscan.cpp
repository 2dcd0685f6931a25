/*
 * Locates tags by scanning for "<" and ">" and hands them back one at a time, so a caller walks
 * the text by resuming from the last tag's m_nEnd, or from its m_nStart when going backward.
 * Partner matching and both link loops are built on that walk. The link functions cut one tag's
 * text out, let FindAttribute find the value's range in it, and splice a new value over that
 * range. Nothing is kept between calls, and an empty name or string reports that nothing was
 * found.
 */
#include "text/htmlscan.h"

#include "text/textmatch.h"

namespace {

bool IsNamed(const CHtmlTag &tag, QLatin1StringView name)
{
    return EqualsNoCaseAscii(tag.m_strName, name);
}

// Builds the tag [s, g + 1) from the positions of its "<" and ">".
CHtmlTag MakeTag(const QString &text, int s, int g)
{
    CHtmlTag tag;
    tag.m_nStart = s;
    tag.m_nEnd = g + 1;
    int nameStart = s + 1;
    // "</b>" at 0 to 3 has its name start at 2 and gives a closing "b". For "<>" the test fails
    // before the slash is looked at, and the name stays empty, which callers read as no tag.
    if (s + 1 < g && text[s + 1] == u'/') {
        tag.m_bOpen = false;
        nameStart = s + 2;
    }
    int nameEnd = nameStart;
    while (nameEnd < g && !IsWhiteSpace(text[nameEnd]))
        ++nameEnd;
    tag.m_strName = text.mid(nameStart, nameEnd - nameStart);
    return tag;
}

// The result of a partner search that stopped without a match: the last tag examined,
// without a name.
CHtmlTag NoTagAfter(CHtmlTag last)
{
    // The positions survive, so a caller can still see where the search stopped; they are both 0
    // if no tag was examined.
    last.m_strName.clear();
    return last;
}

bool IsSkippedByPartnerSearch(const CHtmlTag &tag)
{
    // Neither has a closing tag, so stacking one would turn the next closing tag into a mismatch.
    return IsNamed(tag, QLatin1StringView("img")) || IsNamed(tag, QLatin1StringView("br"));
}

} // namespace

bool EqualsNoCaseAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // Only A to Z are folded: "Q" (0x51) becomes 0x71, while accented letters must match
        // exactly.
        if (x >= u'A' && x <= u'Z')
            x += 0x20;
        if (y >= u'A' && y <= u'Z')
            y += 0x20;
        if (x != y)
            return false;
    }
    return true;
}

bool EqualsNoCaseAscii(QStringView a, QLatin1StringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        // Through uchar, because a signed char such as 0xE9 would otherwise widen to 0xFFE9 and
        // never equal the UTF-16 unit.
        char16_t y = char16_t(uchar(b[i].toLatin1()));
        if (x >= u'A' && x <= u'Z')
            x += 0x20;
        if (y >= u'A' && y <= u'Z')
            y += 0x20;
        if (x != y)
            return false;
    }
    return true;
}

CHtmlTag FindNextTag(const QString &text, int nFrom)
{
    const int len = int(text.size());
    for (int i = qMax(nFrom, 0); i < len; ++i) {
        const QChar c = text[i];
        // A ">" met first means that the scan began inside a tag or met a stray bracket; it gives
        // up instead of looking further.
        if (c == u'>')
            return {};
        if (c == u'<') {
            for (int j = i + 1; j < len; ++j) {
                if (text[j] == u'<')
                    return {};
                if (text[j] == u'>')
                    return MakeTag(text, i, j);
            }
            return {};
        }
    }
    return {};
}

CHtmlTag FindPrevTag(const QString &text, int nPos)
{
    // The character at nPos is not examined, so passing a tag's m_nStart continues with the tag
    // before it.
    for (int i = qMin(nPos, int(text.size())) - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u'<')
            return {};
        if (c == u'>') {
            for (int j = i - 1; j >= 0; --j) {
                if (text[j] == u'>')
                    return {};
                if (text[j] == u'<')
                    return MakeTag(text, j, i);
            }
            return {};
        }
    }
    return {};
}

CHtmlTag FindTagAround(const QString &text, int nSelStart, int nSelEnd)
{
    const int len = int(text.size());
    for (int k = qMax(nSelStart + 1, 0); k <= nSelEnd - 2 && k < len; ++k) {
        if (text[k] == u'<' || text[k] == u'>')
            return {};
    }
    int s = -1;
    // The nearest bracket to the left must be "<" and the nearest to the right ">". An empty
    // selection at 2 in "<b>" gives the tag 0 to 3; at 0 there is nothing to the left and no tag
    // is found.
    for (int i = qMin(nSelStart, len) - 1; i >= 0; --i) {
        if (text[i] == u'>')
            return {};
        if (text[i] == u'<') {
            s = i;
            break;
        }
    }
    if (s < 0)
        return {};
    for (int j = qMax(nSelEnd, 0); j < len; ++j) {
        if (text[j] == u'<')
            return {};
        if (text[j] == u'>')
            return MakeTag(text, s, j);
    }
    return {};
}

namespace {

// The partner of a tag named name: forward, the closing tag of an opening tag; backward,
// the opening tag of a closing tag. Tags of the searching kind nest on a stack; images and
// breaks never nest and are skipped; any mismatch ends the search.
CHtmlTag FindPartnerTag(const QString &text, int nPos, const QString &name, bool bForward)
{
    // Holds the names still waiting for their partner. Searching "<i>x</i></b>" forward for "b"
    // pushes "i", pops it at "</i>", and finds "</b>" with the stack empty.
    QStringList stack;
    CHtmlTag last;
    int pos = nPos;
    for (;;) {
        CHtmlTag t = bForward ? FindNextTag(text, pos) : FindPrevTag(text, pos);
        if (t.m_strName.isEmpty())
            return NoTagAfter(last);
        last = t;
        // Moving past the whole tag guarantees progress, so the loop ends at the latest when the
        // text runs out.
        pos = bForward ? t.m_nEnd : t.m_nStart;
        if (IsSkippedByPartnerSearch(t))
            continue;
        const bool nests = bForward ? t.m_bOpen : !t.m_bOpen;
        if (nests) {
            stack.append(t.m_strName);
        } else if (stack.isEmpty()) {
            return EqualsNoCaseAscii(t.m_strName, name) ? t : NoTagAfter(t);
        } else if (EqualsNoCaseAscii(t.m_strName, stack.last())) {
            stack.removeLast();
        } else {
            return NoTagAfter(t);
        }
    }
}

} // namespace

CHtmlTag FindCloseTag(const QString &text, int nFrom, const QString &name)
{
    // nFrom must lie after the opening tag, as with its m_nEnd; otherwise that tag is stacked
    // itself and uses up its own partner.
    return FindPartnerTag(text, nFrom, name, true);
}

CHtmlTag FindOpenTag(const QString &text, int nPos, const QString &name)
{
    // nPos is the closing tag's "<" at the latest, for the same reason.
    return FindPartnerTag(text, nPos, name, false);
}

CHtmlAttr FindAttribute(const QString &tagText, const QString &attrName)
{
    const int len = int(tagText.size());
    const int nameLen = int(attrName.size());
    if (nameLen == 0 || len == 0)
        return {};
    int a = FindNoCase(tagText, 0, attrName);
    while (a >= 0) {
        const QChar before = a == 0 ? QChar(u' ') : tagText[a - 1];
        const int after = a + nameLen;
        // The name must stand alone, so the "src" within "data-src=" is passed over and the search
        // goes on behind it.
        if (IsWhiteSpace(before) && after < len
            && (IsWhiteSpace(tagText[after]) || tagText[after] == u'='))
            break;
        a = after <= len ? FindNoCase(tagText, after, attrName) : -1;
    }
    if (a < 0)
        return {};

    const int last = len - 1; // the ">"
    int p = a + nameLen;
    while (p < last && IsWhiteSpace(tagText[p]))
        ++p;
    // p is at most last here, since the loop above accepted only a name with a character after it.
    // An attribute without "=" reads as missing.
    if (tagText[p] != u'=')
        return {};
    ++p;
    while (p < last && IsWhiteSpace(tagText[p]))
        ++p;

    CHtmlAttr attr;
    // For <a href="x.htm"> the quote is at 8, so the value runs from 9 to 14. p equals len when
    // the text ends right after the "=".
    if (p < len && tagText[p] == u'"') {
        attr.m_bQuoted = true;
        attr.m_nStart = p + 1;
        const int close = int(tagText.indexOf(u'"', p + 1));
        // Without a closing quote the value reaches to the final ">".
        attr.m_nEnd = close < 0 ? last : close;
    } else {
        attr.m_nStart = p;
        int end = p;
        while (end < last && !IsWhiteSpace(tagText[end]))
            ++end;
        attr.m_nEnd = end;
    }
    // A quote as the very last character puts the start at len and the end at len - 1; this makes
    // the range empty instead of negative.
    if (attr.m_nEnd < attr.m_nStart)
        attr.m_nEnd = attr.m_nStart;
    attr.m_strValue = tagText.mid(attr.m_nStart, attr.m_nEnd - attr.m_nStart);
    return attr;
}

QString ReplaceLink(const QString &tagText, const QString &attrName, const QStringList &arrOld,
                    const QStringList &arrNew)
{
    const CHtmlAttr v = FindAttribute(tagText, attrName);
    if (v.m_strValue.isEmpty())
        return {};
    // The lists pair up by index; surplus entries of the longer one are ignored, and the first
    // match wins.
    const qsizetype count = qMin(arrOld.size(), arrNew.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (!EqualsNoCaseAscii(arrOld[i], v.m_strValue))
            continue;
        // The range of a quoted value excludes its quotes, which stay in the surrounding text. An
        // unquoted value gains a pair, so that a new value with spaces remains one value.
        const QString newValue = v.m_bQuoted ? arrNew[i] : u'"' + arrNew[i] + u'"';
        return tagText.left(v.m_nStart) + newValue + tagText.mid(v.m_nEnd);
    }
    return {};
}

namespace {

// The link attribute that a tag carries: "href" of an opening "a", "src" of an opening "img".
QString LinkAttributeOf(const CHtmlTag &tag)
{
    // "</a>" is named "a" too, so the name alone cannot decide.
    if (!tag.m_bOpen)
        return {};
    if (IsNamed(tag, QLatin1StringView("a")))
        return QStringLiteral("href");
    if (IsNamed(tag, QLatin1StringView("img")))
        return QStringLiteral("src");
    return {};
}

} // namespace

void CollectLinks(const QString &text, QStringList &arrLinks)
{
    for (CHtmlTag t = FindNextTag(text, 0); !t.m_strName.isEmpty();
         t = FindNextTag(text, t.m_nEnd)) {
        const QString attrName = LinkAttributeOf(t);
        if (attrName.isEmpty())
            continue;
        const QString value =
            FindAttribute(text.mid(t.m_nStart, t.m_nEnd - t.m_nStart), attrName).m_strValue;
        if (value.isEmpty())
            continue;
        bool known = false;
        // Entries already in arrLinks count as known, so one list can gather the links of several
        // texts; the spelling met first is kept.
        for (const QString &link : std::as_const(arrLinks)) {
            if (EqualsNoCaseAscii(link, value)) {
                known = true;
                break;
            }
        }
        if (!known)
            arrLinks.append(value);
    }
}

QString ReplaceLinks(const QString &text, const QStringList &arrOld, const QStringList &arrNew)
{
    QString copy = text;
    bool changed = false;
    for (CHtmlTag t = FindNextTag(copy, 0); !t.m_strName.isEmpty();
         t = FindNextTag(copy, t.m_nEnd)) {
        const QString attrName = LinkAttributeOf(t);
        if (attrName.isEmpty())
            continue;
        const int tagLen = t.m_nEnd - t.m_nStart;
        const QString replaced = ReplaceLink(copy.mid(t.m_nStart, tagLen), attrName, arrOld, arrNew);
        if (replaced.isEmpty())
            continue;
        copy.replace(t.m_nStart, tagLen, replaced);
        // The next scan must start behind the rewritten tag. If a tag at 10 to 30 grows to 25
        // characters, its end moves to 35; from 30 the scan would meet the tag's own ">" and stop.
        t.m_nEnd += int(replaced.size()) - tagLen;
        changed = true;
    }
    // A null string tells the caller that nothing was replaced.
    return changed ? copy : QString();
}

namespace {

struct Entity
{
    QLatin1StringView name;
    QChar ch;
};

// The names include "&" and ";", so "&lt" without the semicolon stays as written.
constexpr Entity kEntities[] = {
    {QLatin1StringView("&nbsp;"), QChar(u' ')}, {QLatin1StringView("&lt;"), QChar(u'<')},
    {QLatin1StringView("&gt;"), QChar(u'>')},   {QLatin1StringView("&amp;"), QChar(u'&')},
    {QLatin1StringView("&quot;"), QChar(u'"')},
};

} // namespace

QString HtmlToPlainText(const QString &text)
{
    // Tags: everything from a "<" through the first ">" after it goes, "<" included in between.
    QString stripped;
    if (!text.contains(u'<')) {
        stripped = text;
    } else {
        stripped.reserve(text.size());
        qsizetype pos = 0;
        for (;;) {
            const qsizetype lt = text.indexOf(u'<', pos);
            const qsizetype gt = lt < 0 ? -1 : text.indexOf(u'>', lt + 1);
            // A "<" that is never closed is text, so "a < b" keeps its remainder unchanged.
            if (gt < 0) {
                stripped.append(QStringView(text).mid(pos));
                break;
            }
            stripped.append(QStringView(text).mid(pos, lt - pos));
            pos = gt + 1;
        }
    }
    // Entities are decoded only after the tags are gone; in the other order "&lt;b&gt;" would
    // become a tag and vanish.
    if (!stripped.contains(u'&'))
        return stripped;

    // Entities: a decoded "&" never starts another entity.
    QString plain;
    plain.reserve(stripped.size());
    const QStringView view(stripped);
    for (qsizetype i = 0; i < view.size();) {
        if (view[i] == u'&') {
            bool decoded = false;
            for (const Entity &e : kEntities) {
                // Near the end mid() yields a shorter view, which fails the size comparison, so
                // nothing is read past the text.
                if (EqualsNoCaseAscii(view.mid(i, e.name.size()), e.name)) {
                    plain.append(e.ch);
                    // Skipping the whole name turns "&amp;lt;" into "&lt;", with "lt;" copied as
                    // plain characters.
                    i += e.name.size();
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        plain.append(view[i]);
        ++i;
    }
    return plain;
}
