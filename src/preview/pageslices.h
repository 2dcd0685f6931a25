// A workbook's preview page cut at its rows: the engine lays out a table of a few thousand
// rows at once, so a larger page is shown a slice at a time, each slice the page's own text.
#pragma once

#include <QByteArray>
#include <QStringView>

#include <vector>

class CPageSlices
{
public:
    // The rows of one slice, [m_nFirst, m_nLast) as 0-based row indexes.
    struct CRange
    {
        int m_nFirst = 0;
        int m_nLast = 0;
        bool operator==(const CRange &) const = default;
    };

    // The engine shows 5000 short rows in under a second here; 16 MB keeps slices of long
    // cells from growing without bound.
    static constexpr int kMaxRows = 5000;
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;

    explicit CPageSlices(int nMaxRows = kMaxRows, qsizetype nMaxBytes = kMaxBytes);

    // Takes the page (UTF-8) and finds its rows. A page that is not a workbook's preview
    // page has no rows. Returns whether the page needs slices.
    bool SetPage(QByteArray page);
    void Clear();

    // The page is too large to be shown whole.
    bool NeedsSlices() const { return m_bNeedsSlices; }
    int GetRowCount() const { return int(m_arrRowStart.empty() ? 0 : m_arrRowStart.size() - 1); }
    const QByteArray &GetPage() const { return m_page; }
    // Where the first row starts (or, on a page without rows, where the page's end starts):
    // the length of the head that every slice begins with. -1 when the page is not a
    // workbook's preview page.
    qsizetype GetHeadSize() const { return m_nHeadSize; }

    // The row index of a row's anchor name ("L" and its number), -1 for any other name.
    int RowOfAnchor(QStringView strName) const;

    // The slices as large as the limits allow: centred on nRow, starting at nFirst, or
    // ending just before nLast. Near the page's ends they extend the other way, so that
    // every slice is as large as it can be.
    CRange Around(int nRow) const;
    CRange From(int nFirst) const;
    CRange Until(int nLast) const;

    // The page with only the rows of range: its head and header row, those rows exactly as
    // they are in the page, and its end.
    QByteArray Text(CRange range) const;

private:
    qsizetype Bytes(int nFirst, int nLast) const;
    // Grows range by one row at its end (or start); false when a limit or the page's end
    // stops it.
    bool GrowDown(CRange &range) const;
    bool GrowUp(CRange &range) const;

    int m_nMaxRows;
    qsizetype m_nMaxBytes;
    QByteArray m_page;
    // Where each row starts; the last entry is where the page's end follows the last row.
    std::vector<qsizetype> m_arrRowStart;
    qsizetype m_nHeadSize = -1;
    bool m_bNeedsSlices = false;
};
