// Measuring cells, the header sizes, the scroll ranges, scrolling and bringing cells into
// view. Row tops come from CRowTops, so nothing here walks the rows above the visible ones.
#include "table/tablectrl.h"

#include "workbook/workbook.h"

#include <QFontInfo>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

void CTableCtrl::SetFontMetrics()
{
    m_pCharWidths = std::make_unique<CCharWidthCache>(m_font);
    m_spellMarks.ForgetSpans();
    // The em height is the font's height less its internal leading; a font that reports
    // none falls back to a line of 20 pixels.
    m_nFontEmHeight = QFontInfo(m_font).pixelSize();
}

void CTableCtrl::MeasureHeaders()
{
    const QFontMetrics &metrics = m_pCharWidths->GetMetrics();
    m_nHeaderHeight = metrics.height() + 9;
    m_nRowHeaderWidth = metrics.horizontalAdvance(QStringLiteral("000000")) + 9;
}

void CTableCtrl::SetFont(const QFont &font, bool bRedraw)
{
    m_font = font;
    SetFontMetrics();
    MeasureHeaders();
    if (GetRowCount() > 0)
        RemeasureAfterLayoutChange();
    else
        UpdateScrollBars();
    if (bRedraw)
        update();
}

void CTableCtrl::SetLineSpace(int nLineSpace)
{
    m_nLineSpace = nLineSpace;
    RemeasureAfterLayoutChange();
    update();
}

void CTableCtrl::SetColumnWidth(int nCol, int nWidth)
{
    if (nCol < 0 || nCol >= GetColumnCount())
        return;
    m_arrColumn[size_t(nCol)].m_nWidth = std::max(nWidth, 0);
    int nOffset = 0;
    const int nTop = TopRow(nOffset);
    bool bChanged = false;
    for (int row = 0; row < GetRowCount(); ++row)
        bChanged = MeasureCell(row, nCol) || bChanged;
    UpdateScrollBars();
    if (bChanged)
        RestoreTopRow(nTop, nOffset);
    update();
}

void CTableCtrl::RemeasureAfterLayoutChange()
{
    int nOffset = 0;
    const int nTop = TopRow(nOffset);
    MeasureAllCells();
    // The header sizes or the line height changed too, so the scroll ranges are redone
    // whether or not a row height changed.
    UpdateScrollBars();
    RestoreTopRow(nTop, nOffset);
}

int CTableCtrl::MeasureText(const QString &text, int nWidth)
{
    // An empty cell is measured as one character, so that it is one line high.
    static const QString zero = QStringLiteral("0");
    return LayoutText(nullptr, text.isEmpty() ? zero : text, QRect(0, 0, nWidth, 0), true, nullptr,
                      -1);
}

int CTableCtrl::MeasureRowCells(int nRow, CCellInfo *pCells)
{
    int nRowHeight = 0;
    const CQSet &set = m_pWorkbook->GetQSet(nRow);
    for (int col = 0; col < GetColumnCount(); ++col) {
        const QString &text = set.GetText(col);
        pCells[col].m_nHeight = MeasureText(text, m_arrColumn[size_t(col)].m_nWidth - 9) + 9;
        nRowHeight = std::max(nRowHeight, pCells[col].m_nHeight);
    }
    return nRowHeight;
}

bool CTableCtrl::MeasureAllCells()
{
    const int nCount = GetRowCount();
    std::vector<int> arrHeight(static_cast<size_t>(nCount));
    bool bChanged = false;
    for (int row = 0; row < nCount; ++row) {
        arrHeight[size_t(row)] = MeasureRowCells(row, m_cells.Row(row));
        bChanged = bChanged || arrHeight[size_t(row)] != m_rowTops.GetHeight(row);
    }
    m_rowTops.Assign(std::move(arrHeight));
    return bChanged;
}

bool CTableCtrl::MeasureCell(int nRow, int nCol)
{
    if (nRow < 0 || nRow >= GetRowCount() || nCol < 0 || nCol >= GetColumnCount())
        return false;
    CCellInfo *pCells = m_cells.Row(nRow);
    pCells[nCol].m_nHeight =
        MeasureText(GetCellText(nRow, nCol), m_arrColumn[size_t(nCol)].m_nWidth - 9) + 9;
    int nHeight = 0;
    for (int col = 0; col < GetColumnCount(); ++col)
        nHeight = std::max(nHeight, pCells[col].m_nHeight);
    if (nHeight == m_rowTops.GetHeight(nRow))
        return false;
    m_rowTops.SetHeight(nRow, nHeight);
    return true;
}

int CTableCtrl::GetRowHeight(int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return 0;
    return m_rowTops.GetHeight(nRow);
}

int CTableCtrl::GetColumnLeft(int nCol) const
{
    int x = 0;
    for (int col = 0; col < nCol && col < GetColumnCount(); ++col)
        x += m_arrColumn[size_t(col)].m_nWidth;
    return x;
}

int CTableCtrl::LayoutText(QPainter *pPainter, const QString &text, const QRect &rect,
                           bool bMeasureOnly, const std::vector<unsigned> *pMatches,
                           int nCurrentMatch)
{
    const int n = int(text.size());
    if (n == 0)
        return 0;
    const bool bDraw = pPainter && !bMeasureOnly;
    const int nWidth = rect.width();
    const int nMaxHeight = rect.height();
    const int nLine = GetLineHeight();
    CCharWidthCache &widths = *m_pCharWidths;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());

    int nHeight = 0;
    int nLineStart = 0;
    int nLineWidth = 0;
    bool bLineHasChars = false;
    bool bInTag = false;
    // Draws the current line, whose height was counted when its first character was placed.
    auto drawLine = [&](int nEnd) {
        if (bDraw)
            DrawTextLine(*pPainter, text, nLineStart, nEnd, rect.left(),
                         rect.top() + nHeight - nLine, bInTag, pMatches, nCurrentMatch);
    };

    int i = 0;
    while (i < n) {
        const char16_t c = p[i];
        if (c == u'\r' || c == u'\n') {
            if (bLineHasChars) {
                drawLine(i);
            } else {
                // An empty line takes one line height of its own.
                if (bDraw && nHeight + nLine > nMaxHeight)
                    return nHeight;
                nHeight += nLine;
            }
            i += (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ? 2 : 1;
            nLineStart = i;
            nLineWidth = 0;
            bLineHasChars = false;
            continue;
        }
        int nLength = 1;
        int w;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            // A surrogate pair is one glyph: it is measured and wrapped as a whole.
            nLength = 2;
            w = widths.GetAdvance(char32_t(QChar::surrogateToUcs4(c, p[i + 1])));
        } else {
            w = widths.GetAdvance(c);
        }
        if (bLineHasChars && nLineWidth + w > nWidth) {
            // Wrapping is per character: the line ends before the one that does not fit.
            drawLine(i);
            nLineStart = i;
            nLineWidth = 0;
            bLineHasChars = false;
        }
        if (!bLineHasChars) {
            if (w > nWidth)
                return nHeight; // wider than the whole line: nothing more can be placed
            if (bDraw && nHeight + nLine > nMaxHeight)
                return nHeight; // lines are never drawn partly
            nHeight += nLine;
            bLineHasChars = true;
        }
        nLineWidth += w;
        i += nLength;
    }
    if (bLineHasChars)
        drawLine(n);
    return nHeight;
}

QRect CTableCtrl::GetClientRect() const
{
    const int ext = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QRect(0, 0, std::max(width() - (m_bVertBar ? ext : 0), 0),
                 std::max(height() - (m_bHorzBar ? ext : 0), 0));
}

QRect CTableCtrl::GetCellAreaRect() const
{
    QRect client = GetClientRect();
    client.setLeft(m_nRowHeaderWidth);
    client.setTop(m_nHeaderHeight);
    return client;
}

QRect CTableCtrl::GetCellRect(int nRow1, int nCol1, int nRow2, int nCol2) const
{
    if (nRow1 > nRow2)
        std::swap(nRow1, nRow2);
    if (nCol1 > nCol2)
        std::swap(nCol1, nCol2);
    if (nRow1 < 0 || nRow2 >= GetRowCount() || nCol1 < 0 || nCol2 >= GetColumnCount())
        return QRect();
    const int x0 = m_nRowHeaderWidth - m_nScrollX;
    const int y0 = m_nHeaderHeight - m_nScrollY;
    const int left = x0 + GetColumnLeft(nCol1);
    const int right = x0 + GetColumnLeft(nCol2 + 1);
    const int top = y0 + m_rowTops.GetTop(nRow1);
    const int bottom = y0 + m_rowTops.GetTop(nRow2 + 1);
    return QRect(left, top, right - left, bottom - top);
}

bool CTableCtrl::HitTestCell(int x, int y, int &nRow, int &nCol) const
{
    if (x < m_nRowHeaderWidth) {
        nCol = -1;
    } else {
        const int cx = x - m_nRowHeaderWidth + m_nScrollX;
        int left = 0;
        nCol = -1;
        for (int col = 0; col < GetColumnCount(); ++col) {
            const int right = left + m_arrColumn[size_t(col)].m_nWidth;
            if (cx >= left && cx < right) {
                nCol = col;
                break;
            }
            left = right;
        }
        if (nCol < 0)
            return false;
    }
    if (y < m_nHeaderHeight) {
        nRow = -1;
        return true;
    }
    nRow = m_rowTops.RowAt(y - m_nHeaderHeight + m_nScrollY);
    return nRow < GetRowCount();
}

void CTableCtrl::InvalidateCell(int nRow, int nCol)
{
    const QRect rect = GetCellRect(nRow, nCol, nRow, nCol);
    if (!rect.isEmpty())
        update(rect);
}

void CTableCtrl::VisibleRows(int &nFirst, int &nLast) const
{
    const QRect area = GetCellAreaRect();
    nFirst = std::max(m_rowTops.RowAt(m_nScrollY), 0);
    nLast =
        std::min(m_rowTops.RowAt(m_nScrollY + std::max(area.height(), 1) - 1), GetRowCount() - 1);
}

void CTableCtrl::InvalidateSelection()
{
    if (GetRowCount() == 0)
        return;
    int nTopOffset = 0, nBottomOffset = 0;
    int nFirst = TopRow(nTopOffset);
    int nLast = BottomRow(nBottomOffset);
    if (nTopOffset > 0)
        --nFirst;
    if (nBottomOffset > 0)
        ++nLast;
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, GetRowCount() - 1);
    for (int row = nFirst; row <= nLast; ++row) {
        for (int col = 0; col < GetColumnCount(); ++col) {
            if (m_cells.At(row, col).m_bSelected || (row == m_nCurRow && col == m_nCurCol))
                InvalidateCell(row, col);
        }
    }
}

void CTableCtrl::UpdateScrollBars()
{
    const int W = GetTotalWidth();
    const int H = GetTotalHeight();
    const int ext = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The page sizes start from the whole widget, the client area it would have without bars.
    int nPageWidth = width() - m_nRowHeaderWidth;
    int nPageHeight = height() - m_nHeaderHeight;
    bool bHorz = false;
    bool bVert = false;
    if (nPageWidth < W) {
        nPageHeight -= ext;
        bHorz = true;
    }
    if (nPageHeight < H) {
        nPageWidth -= ext;
        bVert = true;
        if (!bHorz && nPageWidth < W) {
            nPageHeight -= ext;
            bHorz = true;
        }
    }
    const int nOldX = m_nScrollX;
    const int nOldY = m_nScrollY;
    m_nScrollX = std::max(std::min(m_nScrollX, W - nPageWidth), 0);
    m_nScrollY = std::max(std::min(m_nScrollY, H - nPageHeight), 0);
    m_bHorzBar = bHorz;
    m_bVertBar = bVert;
    {
        const QSignalBlocker blockH(m_pHorzBar);
        const QSignalBlocker blockV(m_pVertBar);
        m_pHorzBar->setRange(0, std::max(W - nPageWidth, 0));
        m_pHorzBar->setPageStep(std::max(nPageWidth, 1));
        m_pHorzBar->setValue(m_nScrollX);
        m_pVertBar->setRange(0, std::max(H - nPageHeight, 0));
        m_pVertBar->setPageStep(std::max(nPageHeight, 1));
        m_pVertBar->setValue(m_nScrollY);
    }
    m_pHorzBar->setGeometry(0, height() - ext, std::max(width() - (bVert ? ext : 0), 0), ext);
    m_pVertBar->setGeometry(width() - ext, 0, ext, std::max(height() - (bHorz ? ext : 0), 0));
    m_pHorzBar->setVisible(bHorz);
    m_pVertBar->setVisible(bVert);
    if (m_nScrollX != nOldX || m_nScrollY != nOldY)
        update();
}

void CTableCtrl::ScrollHorz(int dx)
{
    if (!m_bHorzBar || dx == 0)
        return;
    const int nOld = m_nScrollX;
    const int nNew = std::clamp(nOld + dx, 0, m_pHorzBar->maximum());
    if (nNew == nOld)
        return;
    m_nScrollX = nNew;
    {
        const QSignalBlocker block(m_pHorzBar);
        m_pHorzBar->setValue(nNew);
    }
    // The header row moves with the cells; the row numbers stay.
    QRect area = GetClientRect();
    area.setLeft(m_nRowHeaderWidth);
    scroll(nOld - nNew, 0, area);
}

void CTableCtrl::ScrollVert(int dy)
{
    if (!m_bVertBar || dy == 0)
        return;
    const int nOld = m_nScrollY;
    const int nNew = std::clamp(nOld + dy, 0, m_pVertBar->maximum());
    if (nNew == nOld)
        return;
    m_nScrollY = nNew;
    {
        const QSignalBlocker block(m_pVertBar);
        m_pVertBar->setValue(nNew);
    }
    // The row numbers move with the cells; the header row stays.
    QRect area = GetClientRect();
    area.setTop(m_nHeaderHeight);
    scroll(0, nOld - nNew, area);
    // Lines cut by the client bottom are left out. Scrolling down, a line the old bottom cut
    // moved up into view and is drawn now; scrolling up, a line drawn whole may have moved
    // down across the bottom and has to go. Either way the strip one line high above the
    // edge the line left is painted again.
    const int nLine = GetLineHeight();
    const int nBottom = area.top() + area.height();
    const int nEdge = nNew > nOld ? nBottom - (nNew - nOld) : nBottom;
    update(QRect(area.left(), nEdge - nLine, area.width(), nLine).intersected(area));
}

void CTableCtrl::EnsureVisible(int nRow, int nCol)
{
    if (nRow < 0 || nRow >= GetRowCount() || nCol < 0 || nCol >= GetColumnCount())
        return;
    const QRect cell = GetCellRect(nRow, nCol, nRow, nCol);
    const QRect area = GetCellAreaRect();
    // Edges as exclusive coordinates, the cell enlarged by a margin of 30 pixels.
    const int rl = cell.left() - 30, rr = cell.left() + cell.width() + 30;
    const int rt = cell.top() - 30, rb = cell.top() + cell.height() + 30;
    const int al = area.left(), ar = area.left() + area.width();
    const int at = area.top(), ab = area.top() + area.height();
    int dx = rr > ar ? rr - ar : 0;
    if (rl - dx < al)
        dx = rl - al; // the left edge wins when the cell is wider than the area
    ScrollHorz(dx);
    int dy = rb > ab ? rb - ab : 0;
    if (rt - dy < at)
        dy = rt - at;
    ScrollVert(dy);
}

int CTableCtrl::TopRow(int &nOffset) const
{
    nOffset = 0;
    const int nCount = GetRowCount();
    if (nCount == 0)
        return 0;
    int nRow = m_rowTops.RowAt(m_nScrollY);
    if (nRow < nCount && m_rowTops.GetTop(nRow) < m_nScrollY)
        ++nRow;
    if (nRow >= nCount)
        return 0;
    nOffset = m_rowTops.GetTop(nRow) - m_nScrollY;
    return nRow;
}

int CTableCtrl::BottomRow(int &nOffset) const
{
    nOffset = 0;
    const int nCount = GetRowCount();
    const QRect client = GetClientRect();
    const int nClientBottom = client.top() + client.height();
    // The client bottom in the coordinates of the rows (0 = top of row 0).
    const int y = nClientBottom - m_nHeaderHeight + m_nScrollY;
    const int nRow = y > 0 ? m_rowTops.RowAt(y - 1) : 0; // first row whose bottom reaches y
    if (nRow >= nCount)
        return nCount - 1;
    nOffset = y - m_rowTops.GetTop(nRow);
    return nRow - 1;
}

void CTableCtrl::RestoreTopRow(int nRow, int nOffset)
{
    const int nCount = GetRowCount();
    if (nCount == 0)
        return;
    if (nRow < 0 || nRow >= nCount) {
        nRow = nCount - 1;
        nOffset = 0;
    }
    ScrollVert(m_rowTops.GetTop(nRow) - m_nScrollY - nOffset);
}

void CTableCtrl::RelayoutAfterHeightChange(int nTopRow, int nTopOffset)
{
    UpdateScrollBars();
    RestoreTopRow(nTopRow, nTopOffset);
    update();
}

void CTableCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateScrollBars();
}
