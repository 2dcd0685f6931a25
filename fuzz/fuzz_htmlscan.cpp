// The tag scanners, the link rewriting and HtmlToPlainText on arbitrary cell texts and
// positions (positions may lie outside the text, as a caret past the end would).
#include "fuzzinput.h"
#include "text/htmlscan.h"

namespace {

// An empty name means that no tag was found. Otherwise the range is half-open: m_nEnd is one past
// the closing bracket, and the first check guards the indexing in the second.
void CheckTag(const CHtmlTag &tag, const QString &text)
{
    if (tag.m_strName.isEmpty())
        return;
    FUZZ_CHECK(0 <= tag.m_nStart && tag.m_nStart < tag.m_nEnd && tag.m_nEnd <= text.size());
    FUZZ_CHECK(text[tag.m_nStart] == u'<' && text[tag.m_nEnd - 1] == u'>');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzInput in(data, size);
    // The cast through int16_t lets positions be negative: the bytes FF FF give -1.
    const int nFrom = int(int16_t(in.Word()));
    const int nSelStart = int(int16_t(in.Word()));
    const int nSelEnd = int(int16_t(in.Word()));
    // At most 15 bytes, rounded down to 14, so the name has up to 7 code units and is often empty.
    const QString name = in.Utf16(in.Byte() % 16);
    const QString text = in.RestUtf16();

    CheckTag(FindNextTag(text, nFrom), text);
    CheckTag(FindPrevTag(text, nFrom), text);
    CheckTag(FindTagAround(text, nSelStart, nSelEnd), text);
    CheckTag(FindCloseTag(text, nFrom, name), text);
    CheckTag(FindOpenTag(text, nFrom, name), text);

    const CHtmlAttr attr = FindAttribute(text, name);
    if (!attr.m_strValue.isEmpty())
        FUZZ_CHECK(0 <= attr.m_nStart && attr.m_nStart <= attr.m_nEnd &&
                   attr.m_nEnd <= text.size());

    QStringList arrLinks;
    CollectLinks(text, arrLinks);
    QStringList arrNew;
    // Each new link stands at the index of its old one and always differs from it.
    for (const QString &link : arrLinks)
        arrNew.append(link + QStringLiteral("_"));
    ReplaceLinks(text, arrLinks, arrNew);
    ReplaceLink(text, name, arrLinks, arrNew);
    // The result is dropped; the call only has to return without a crash.
    HtmlToPlainText(text);
    return 0;
}
