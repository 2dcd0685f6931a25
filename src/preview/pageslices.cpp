#include "preview/pageslices.h"

#include <algorithm>

namespace {

constexpr QByteArrayView kPageEnd("</table>\n</body>\n</html>\n");
constexpr QByteArrayView kRowStart("<tr>\n\t<td class=\"header\" align=\"right\"><a name=\"L");
constexpr QByteArrayView kRowEnd("</tr>\n");
// A row is its start, its number, a line for each of its cells (one to four: a print may
// leave columns out) and its end. Cells hold no line breaks (they become "<br>"), so the
// lines of a row are exactly these, and only a row's first line is "<tr>".
constexpr int kMinLinesPerRow = 4;
constexpr int kMaxLinesPerRow = 7;

// The decimal number at pos, ended by a double quote; -1 when there is none.
qint64 NumberAt(QByteArrayView text, qsizetype pos)
{
    qint64 n = 0;
    qsizetype i = pos;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && i - pos < 10; ++i)
        n = n * 10 + (text[i] - '0');
    return i > pos && i < text.size() && text[i] == '"' ? n : -1;
}

} // namespace

CPageSlices::CPageSlices(int nMaxRows, qsizetype nMaxBytes)
    : m_nMaxRows(std::max(nMaxRows, 1)), m_nMaxBytes(nMaxBytes)
{
}

void CPageSlices::Clear()
{
    m_page.clear();
    m_arrRowStart.clear();
    m_nHeadSize = -1;
    m_bNeedsSlices = false;
}

bool CPageSlices::SetPage(QByteArray page)
{
    Clear();
    m_page = std::move(page);
    const QByteArrayView text(m_page);
    if (!text.endsWith(kPageEnd))
        return false;
    // From the end backwards: the head may hold anything (a title or a folder with line
    // breaks), the rows only what the generator writes.
    std::vector<qsizetype> starts;
    qsizetype end = text.size() - kPageEnd.size();
    starts.push_back(end);
    qint64 expected = -1;
    while (expected != 0) {
        if (!text.first(end).endsWith(kRowEnd))
            break;
        qsizetype start = end;
        bool found = false;
        for (int line = 1; line <= kMaxLinesPerRow && start > 0 && !found; ++line) {
            start = start < 2 ? 0 : text.lastIndexOf('\n', start - 2) + 1;
            found = line >= kMinLinesPerRow && text.sliced(start).startsWith(kRowStart);
        }
        if (!found)
            break;
        const qint64 n = NumberAt(text, start + kRowStart.size());
        if (n < 1 || (expected >= 0 && n != expected))
            break;
        starts.push_back(start);
        expected = n - 1;
        end = start;
    }
    if (starts.size() < 2) {
        // No rows at all: a workbook without sets, whose header row ends the head.
        if (text.first(end).endsWith(kRowEnd))
            m_nHeadSize = end;
        return false;
    }
    if (expected != 0)
        return false; // not the rows of a workbook's page, numbered from 1
    m_arrRowStart.assign(starts.rbegin(), starts.rend());
    m_nHeadSize = m_arrRowStart.front();
    m_bNeedsSlices = GetRowCount() > m_nMaxRows || Bytes(0, GetRowCount()) > m_nMaxBytes;
    return m_bNeedsSlices;
}

int CPageSlices::RowOfAnchor(QStringView strName) const
{
    if (strName.size() < 2 || strName[0] != u'L' || strName[1] == u'0')
        return -1;
    qint64 n = 0;
    for (const QChar c : strName.sliced(1)) {
        if (c < u'0' || c > u'9' || n > GetRowCount())
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n >= 1 && n <= GetRowCount() ? int(n - 1) : -1;
}

qsizetype CPageSlices::Bytes(int nFirst, int nLast) const
{
    return m_arrRowStart[size_t(nLast)] - m_arrRowStart[size_t(nFirst)];
}

bool CPageSlices::GrowDown(CRange &range) const
{
    if (range.m_nLast >= GetRowCount() || range.m_nLast - range.m_nFirst >= m_nMaxRows ||
        Bytes(range.m_nFirst, range.m_nLast + 1) > m_nMaxBytes)
        return false;
    ++range.m_nLast;
    return true;
}

bool CPageSlices::GrowUp(CRange &range) const
{
    if (range.m_nFirst <= 0 || range.m_nLast - range.m_nFirst >= m_nMaxRows ||
        Bytes(range.m_nFirst - 1, range.m_nLast) > m_nMaxBytes)
        return false;
    --range.m_nFirst;
    return true;
}

CPageSlices::CRange CPageSlices::Around(int nRow) const
{
    if (GetRowCount() == 0)
        return {};
    nRow = std::clamp(nRow, 0, GetRowCount() - 1);
    // One row always, however long it is.
    CRange range{nRow, nRow + 1};
    for (bool grew = true; grew;) {
        grew = GrowDown(range);
        grew = GrowUp(range) || grew;
    }
    return range;
}

CPageSlices::CRange CPageSlices::From(int nFirst) const
{
    if (GetRowCount() == 0)
        return {};
    nFirst = std::clamp(nFirst, 0, GetRowCount() - 1);
    CRange range{nFirst, nFirst + 1};
    while (GrowDown(range)) {
    }
    while (GrowUp(range)) {
    }
    return range;
}

CPageSlices::CRange CPageSlices::Until(int nLast) const
{
    if (GetRowCount() == 0)
        return {};
    nLast = std::clamp(nLast, 1, GetRowCount());
    CRange range{nLast - 1, nLast};
    while (GrowUp(range)) {
    }
    while (GrowDown(range)) {
    }
    return range;
}

QByteArray CPageSlices::Text(CRange range) const
{
    if (m_arrRowStart.empty())
        return m_page;
    const QByteArrayView text(m_page);
    const qsizetype rowsStart = m_arrRowStart.front();
    const qsizetype pageEnd = m_arrRowStart.back();
    const qsizetype first = m_arrRowStart[size_t(range.m_nFirst)];
    const qsizetype last = m_arrRowStart[size_t(range.m_nLast)];
    QByteArray out;
    out.reserve(rowsStart + (last - first) + (text.size() - pageEnd));
    out += text.first(rowsStart);
    out += text.sliced(first, last - first);
    out += text.sliced(pageEnd);
    return out;
}
