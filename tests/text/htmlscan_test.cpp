/*
 * Runs small literal inputs through the HTML helpers: finding a tag forwards, backwards or around
 * a caret, pairing tags, reading attributes, rewriting and collecting links, and reducing HTML to
 * text. Positions are QChar offsets with an exclusive end, so the end of one tag can serve as the
 * start of the next search. A failed tag search shows as an empty m_strName, and the link
 * replacers return an empty string when nothing matched.
 */
#include "text/htmlscan.h"

#include <gtest/gtest.h>

namespace {

struct TagCase
{
    const char16_t *text;
    int from;
    const char16_t *name; // empty: no tag
    bool open;
    int start;
    int end;
};

void ExpectTag(const CHtmlTag &tag, const TagCase &c)
{
    EXPECT_EQ(tag.m_strName, QString::fromUtf16(c.name));
    // Without a tag the flag and offsets are left unchecked, so the rows with an empty name demand
    // nothing of them.
    if (QString::fromUtf16(c.name).isEmpty())
        return;
    EXPECT_EQ(tag.m_bOpen, c.open);
    EXPECT_EQ(tag.m_nStart, c.start);
    EXPECT_EQ(tag.m_nEnd, c.end);
}

// A leading slash only clears m_bOpen, while a trailing one stays in the name, as in "br/". The
// first row fails from 0 because of the ">" at 2; starting at 4 is past it, so the "<" at 6 is
// found. In "<a href=x<b>" the second "<" makes the search give up rather than resume at "<b>".
TEST(HtmlScan, FindNextTagFollowsTheStrictTagRule)
{
    const TagCase cases[] = {
        {u"a > b <i>x</i>", 0, u"", true, 0, 0}, // a ">" before any "<"
        {u"a > b <i>x</i>", 4, u"i", true, 6, 9},
        {u"<a href=x<b>", 0, u"", true, 0, 0}, // broken tag is never skipped
        {u"x<>y<b>", 0, u"", true, 0, 0}, // "<>" has no name and ends the scan
        {u"<br/>", 0, u"br/", true, 0, 5},
        {u"</B >", 0, u"B", false, 0, 5},
        {u"text <a href=\"x\">", 0, u"a", true, 5, 17},
        {u"<b>", 1, u"", true, 0, 0}, // ">" met first
        {u"no tags", 0, u"", true, 0, 0},
        {u"<unclosed", 0, u"", true, 0, 0},
    };
    for (const TagCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        ExpectTag(FindNextTag(QString::fromUtf16(c.text), c.from), c);
    }
}

// The start position is an exclusive bound: from 8 the whole of "<b>x</b>" is searched and the
// closing tag 4..8 found, while from 4 only "<b>x" is, which leaves the opening tag.
TEST(HtmlScan, FindPrevTagWalksBackwards)
{
    const TagCase cases[] = {
        {u"<b>x</b>", 8, u"b", false, 4, 8},
        {u"<b>x</b>", 4, u"b", true, 0, 3},
        {u"<b>x</b>y", 9, u"b", false, 4, 8},
        {u"a<i>", 4, u"i", true, 1, 4},
        {u"a>i>", 4, u"", true, 0, 0},     // a ">" before any "<" while inside the tag
        {u"<b>x < y", 8, u"", true, 0, 0}, // a "<" before any ">"
        {u"<b>", 99, u"b", true, 0, 3},    // positions past the end start at the end
    };
    for (const TagCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        ExpectTag(FindPrevTag(QString::fromUtf16(c.text), c.from), c);
    }
}

// Inside means start < caret < end. The opening tag spans 1..17, so 2 and 10 qualify but 1 and 17
// don't. The selection 3..19 has both ends inside a tag, but the second tag begins at 18, and two
// different tags give no result.
TEST(HtmlScan, FindTagAroundNeedsTheCaretInsideOneTag)
{
    const QString text = QStringLiteral("x<font color=red>y</font>");
    struct Case
    {
        int selStart;
        int selEnd;
        const char16_t *name;
        bool open;
    } cases[] = {
        {2, 2, u"font", true},   // caret right after "<"
        {10, 10, u"font", true}, // inside the attribute
        {17, 17, u"", true},     // right after ">": not inside
        {1, 1, u"", true},       // right before "<"
        {20, 20, u"font", false},
        {3, 8, u"font", true},   // selection inside the tag
        {3, 19, u"", true},      // selection over ">" and "<"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selStart);
        const CHtmlTag tag = FindTagAround(text, c.selStart, c.selEnd);
        EXPECT_EQ(tag.m_strName, QString::fromUtf16(c.name));
        if (!tag.m_strName.isEmpty()) {
            EXPECT_EQ(tag.m_bOpen, c.open);
            // The offsets are checked through the text they cut out, which also proves that m_nEnd
            // lies one past the ">".
            EXPECT_EQ(text.mid(tag.m_nStart, tag.m_nEnd - tag.m_nStart).front(), u'<');
            EXPECT_EQ(text[tag.m_nEnd - 1], u'>');
        }
    }
}

TEST(HtmlScan, PartnerSearchesMatchNestingAndSkipImagesAndBreaks)
{
    const QString nested = QStringLiteral("<b>x<i>y</i><br>z</b>");
    // The search starts at 3, just behind the opening tag. It passes the balanced <i> pair and the
    // <br>, which needs no partner, and stops at the </b> in 17..21.
    const CHtmlTag close = FindCloseTag(nested, 3, QStringLiteral("b"));
    EXPECT_EQ(close.m_strName, QStringLiteral("b"));
    EXPECT_FALSE(close.m_bOpen);
    EXPECT_EQ(close.m_nStart, 17);
    EXPECT_EQ(close.m_nEnd, 21);

    // The stray </i> ends the search with no result, although a fitting </b> follows it.
    EXPECT_TRUE(FindCloseTag(QStringLiteral("<b>x</i></b>"), 3, QStringLiteral("b")).m_strName.isEmpty());
    EXPECT_EQ(FindCloseTag(QStringLiteral("<B>x<IMG src=a>y</b>"), 3, QStringLiteral("b")).m_nStart, 16);
    // Here <i> is still open when </b> arrives, so the nesting is broken and no partner is
    // reported.
    EXPECT_TRUE(FindCloseTag(QStringLiteral("<b>x<i>y</b>"), 3, QStringLiteral("b")).m_strName.isEmpty());

    // The mirror search takes the start of the closing tag, 17, and walks back from there.
    const CHtmlTag open = FindOpenTag(nested, 17, QStringLiteral("b"));
    EXPECT_EQ(open.m_strName, QStringLiteral("b"));
    EXPECT_TRUE(open.m_bOpen);
    EXPECT_EQ(open.m_nStart, 0);
    EXPECT_TRUE(FindOpenTag(QStringLiteral("<b><i>x</b>"), 7, QStringLiteral("b")).m_strName.isEmpty());
    // The name passed in is matched regardless of case, and <br> is skipped in this direction too.
    EXPECT_EQ(FindOpenTag(QStringLiteral("<a href=x><br>y</a>"), 15, QStringLiteral("A")).m_nEnd, 10);
}

// Offsets count from the "<" of the tag and leave out the quotes: "p q.png" sits at 11..18 with
// its opening quote at 10. Only double quotes delimit a value, so 'x y' is read as unquoted and
// stops at the space. An unterminated quote runs up to the ">". A name must match whole, which
// keeps xhref from answering for href.
TEST(HtmlScan, FindAttributeReadsQuotedAndUnquotedValues)
{
    struct Case
    {
        const char16_t *tag;
        const char16_t *attr;
        const char16_t *value;
        bool quoted;
        int start;
        int end;
    } cases[] = {
        {u"<a href = \"p q.png\" target=x>", u"href", u"p q.png", true, 11, 18},
        {u"<a xhref=1 href=2>", u"href", u"2", false, 16, 17},
        {u"<a href>", u"href", u"", false, 0, 0},
        {u"<a href='x y'>", u"href", u"'x", false, 8, 10},
        {u"<A HREF=Pic.PNG>", u"href", u"Pic.PNG", false, 8, 15},
        {u"<a href=\"unterminated>", u"href", u"unterminated", true, 9, 21},
        {u"<a title=href>", u"href", u"", false, 0, 0},
        {u"<img src=>", u"src", u"", false, 9, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.tag).toStdString());
        const CHtmlAttr attr = FindAttribute(QString::fromUtf16(c.tag), QString::fromUtf16(c.attr));
        EXPECT_EQ(attr.m_strValue, QString::fromUtf16(c.value));
        EXPECT_EQ(attr.m_bQuoted, c.quoted);
        // An empty value leaves the offsets uncompared; such rows check only the text and
        // m_bQuoted.
        if (!attr.m_strValue.isEmpty()) {
            EXPECT_EQ(attr.m_nStart, c.start);
            EXPECT_EQ(attr.m_nEnd, c.end);
        }
    }
}

// The two lists are parallel: the value found at an index of the first is replaced by the entry at
// the same index of the second. Quotes are added where the old value had none and not doubled
// where it had them.
TEST(HtmlScan, ReplaceLinkQuotesNewValuesAndIgnoresAsciiCase)
{
    const QStringList from = {QStringLiteral("a.png")};
    const QStringList to = {QStringLiteral("b.png")};
    EXPECT_EQ(ReplaceLink(QStringLiteral("<img src=a.png>"), QStringLiteral("src"), from, to),
              QStringLiteral("<img src=\"b.png\">"));
    EXPECT_EQ(ReplaceLink(QStringLiteral("<img src=\"A.PNG\">"), QStringLiteral("src"), from, to),
              QStringLiteral("<img src=\"b.png\">"));
    EXPECT_TRUE(ReplaceLink(QStringLiteral("<img src=c.png>"), QStringLiteral("src"), from, to).isEmpty());
    EXPECT_TRUE(ReplaceLink(QStringLiteral("<img alt=x>"), QStringLiteral("src"), from, to).isEmpty());
}

TEST(HtmlScan, CollectLinksTakesOpeningAnchorsAndImagesOnce)
{
    QStringList links;
    CollectLinks(QStringLiteral("<a href=x>1</a><A HREF=X>2</A><img src=y>"), links);
    EXPECT_EQ(links, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));

    // The list is appended to, so links already in it count as duplicates: "Y" keeps "y" out, and
    // the spelling that came first stays.
    links = {QStringLiteral("Y")};
    CollectLinks(QStringLiteral("</a href=z><b href=w><img src=y><IMG SRC=\"v w\">"), links);
    EXPECT_EQ(links, (QStringList{QStringLiteral("Y"), QStringLiteral("v w")}));
}

TEST(HtmlScan, ReplaceLinksRewritesEveryMatchingTag)
{
    const QStringList from = {QStringLiteral("a.png"), QStringLiteral("doc.html")};
    // The first replacement is longer than the old value, so the tags behind it shift and must
    // still be found and rewritten.
    const QStringList to = {QStringLiteral("pics/a(1).png"), QStringLiteral("d.html")};
    EXPECT_EQ(ReplaceLinks(QStringLiteral("<img src=a.png> and <a href=\"DOC.html\">x</a><img src=a.png>"),
                           from, to),
              QStringLiteral("<img src=\"pics/a(1).png\"> and <a href=\"d.html\">x</a>"
                             "<img src=\"pics/a(1).png\">"));
    EXPECT_TRUE(ReplaceLinks(QStringLiteral("<img src=other.png><b>x</b>"), from, to).isEmpty());
    EXPECT_TRUE(ReplaceLinks(QString(), from, to).isEmpty());
}

// Entities are decoded once and after the tags are gone: "&lt;x&gt;" survives as "<x>", and
// "&amp;lt;" stops at "&lt;". Tag removal is looser than FindNextTag: in "a < b <i>c" all from the
// first "<" to the next ">" goes, while a "<" with no ">" after it stays.
TEST(HtmlScan, HtmlToPlainTextDropsTagsAndDecodesFiveEntities)
{
    struct Case
    {
        const char16_t *html;
        const char16_t *plain;
    } cases[] = {
        {u"<b>R&amp;D</b>&NBSP;&lt;x&gt;", u"R&D <x>"},
        {u"a<b", u"a<b"},
        {u"a < b <i>c", u"a c"},
        {u"&amp;lt;", u"&lt;"},
        {u"&quot;q&quot; &#65; &copy;", u"\"q\" &#65; &copy;"},
        {u"x<br>\r\ny", u"x\r\ny"},
        {u"a > b", u"a > b"},
        {u"&amp", u"&amp"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HtmlToPlainText(QString::fromUtf16(c.html)), QString::fromUtf16(c.plain));
}

} // namespace
