// Painting: the headers, the cells with their fills, grid and focus frame, and the text of
// each cell coloured by tags and find matches, misspelled words underlined.
#include "table/tablectrl.h"

#include "workbook/workbook.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

// Turns the table's state into pixels. paintEvent draws the headers first, then clips to the cell
// area and fills each visible cell, lays out its text, and puts grid lines and the focus frame on
// top. The text is painted line by line: DrawTextLine splits a line into coloured runs with
// ClassifyLine, and DrawMisspelled adds the waves. Spelling marks reach the line drawing through
// m_pPaintMisspelled, which is set only while one cell's text is laid out. The match lists come
// from CellMatches, which computes a missing one during the paint.
QColor CTableCtrl::BlendColor(const QColor &from, const QColor &to, int n)
{
    // Zero means no blend and must not reach the division. A larger n stays closer to the first
    // colour: from 255 towards 0, n = 12 gives 255 - 21 = 234 and n = 2 gives 128.
    if (n == 0)
        return from;
    // Integer division truncates toward zero, also for a negative difference.
    auto blend = [n](int a, int b) { return std::clamp(a + (b - a) / n, 0, 255); };
    return QColor(blend(from.red(), to.red()), blend(from.green(), to.green()),
                  blend(from.blue(), to.blue()));
}

// Splits [nStart, nEnd) into adjoining runs of one class each. bInTag is both input and result, so
// the lines of a text must be passed in order for a tag to continue on the next line. For "a<b>c"
// without matches the runs are 0-1 normal, 1-4 tag and 4-5 normal.
void CTableCtrl::ClassifyLine(const QString &text, int nStart, int nEnd, bool &bInTag,
                              const std::vector<unsigned> *pMatches, int nCurrentMatch,
                              std::vector<CTextRun> &arrRun)
{
    arrRun.clear();
    const int nPairs = pMatches ? int(pMatches->size() / 2) : 0;
    // The first pair that ends after the line starts; pairs are ascending and disjoint.
    int nPair = 0;
    // Binary search on the end positions. An end is exclusive, so with the pairs (2,5) and (8,11)
    // a line starting at 5 begins with the second pair.
    if (nPairs > 0) {
        int lo = 0, hi = nPairs;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (int((*pMatches)[size_t(mid) * 2 + 1]) <= nStart)
                lo = mid + 1;
            else
                hi = mid;
        }
        nPair = lo;
    }
    for (int i = nStart; i < nEnd; ++i) {
        const QChar c = text[i];
        TextClass cls;
        // Any "<" opens a tag, which runs up to and including the next ">", across lines.
        if (!bInTag) {
            bInTag = c == u'<';
            cls = bInTag ? TextClass::Tag : TextClass::Normal;
        } else {
            cls = TextClass::Tag;
            if (c == u'>')
                bInTag = false;
        }
        while (nPair < nPairs && int((*pMatches)[size_t(nPair) * 2 + 1]) <= i)
            ++nPair;
        // A match overrides only the colour. bInTag has already been updated, so a "<" or ">"
        // inside a match still opens or closes the tag for the text after it.
        if (nPair < nPairs && int((*pMatches)[size_t(nPair) * 2]) <= i)
            cls = nPair == nCurrentMatch ? TextClass::CurrentMatch : TextClass::Match;
        if (!arrRun.empty() && arrRun.back().m_class == cls)
            arrRun.back().m_nEnd = i + 1;
        else
            arrRun.push_back({i, i + 1, cls});
    }
}

// Draws one line of a cell's text with its top left corner at x, y. Runs are placed side by side
// by their measured widths.
void CTableCtrl::DrawTextLine(QPainter &painter, const QString &text, int nStart, int nEnd, int x,
                              int y, bool &bInTag, const std::vector<unsigned> *pMatches,
                              int nCurrentMatch)
{
    // Kept between calls so that its capacity is reused; ClassifyLine empties it first.
    static thread_local std::vector<CTextRun> arrRun;
    ClassifyLine(text, nStart, nEnd, bInTag, pMatches, nCurrentMatch, arrRun);
    const QFontMetrics &metrics = m_pCharWidths->GetMetrics();
    const int nBaseline = y + metrics.ascent();
    // Must come before the loop, which moves x away from the start of the line. The wave also ends
    // up beneath the text and beneath the fill of the current match.
    if (m_pPaintMisspelled)
        DrawMisspelled(painter, text, nStart, nEnd, x, nBaseline);
    for (const CTextRun &run : arrRun) {
        const QString part = text.mid(run.m_nStart, run.m_nEnd - run.m_nStart);
        const int nWidth = metrics.horizontalAdvance(part);
        switch (run.m_class) {
        case TextClass::Normal:
            painter.setPen(m_crText);
            break;
        case TextClass::Tag:
            painter.setPen(m_crTag);
            break;
        case TextClass::Match:
            painter.setPen(m_crFind);
            break;
        case TextClass::CurrentMatch:
            // The current match is inverted: window colour on the find colour.
            painter.fillRect(QRect(x, y, nWidth, metrics.height()), m_crFind);
            painter.setPen(palette().color(QPalette::Base));
            break;
        }
        painter.drawText(QPoint(x, nBaseline), part);
        x += nWidth;
    }
}

// Underlines the part of each marked word that falls on this line; a word broken across lines gets
// a wave on each of them. m_pPaintMisspelled must not be null here.
void CTableCtrl::DrawMisspelled(QPainter &painter, const QString &text, int nStart, int nEnd, int x,
                                int nBaseline)
{
    const QFontMetrics &metrics = m_pCharWidths->GetMetrics();
    // A red wave below the baseline, as the edit pane's spell-check line.
    const int nTop = nBaseline + std::max(1, metrics.descent() / 3);
    // The wave's step and its height. The minimum of 2 also keeps the step from being zero, which
    // would divide by zero and never end the loop below.
    const int nWave = std::max(2, metrics.height() / 8);
    std::vector<CSpellMarks::CSpan> &spans = m_pPaintMisspelled->m_spans;
    for (const CSpellWord &word : m_pPaintMisspelled->m_words) {
        const int nFrom = std::max(word.m_nStart, nStart);
        const int nTo = std::min(word.End(), nEnd);
        if (nFrom >= nTo)
            continue;
        // Measured at the first paint of the line; a repaint draws from the cache.
        auto span = std::find_if(spans.begin(), spans.end(), [&](const CSpellMarks::CSpan &s) {
            return s.m_nLineStart == nStart && s.m_nFrom == nFrom && s.m_nTo == nTo;
        });
        // The limit keeps the cache in proportion to the words: with 3 words it is emptied once it
        // holds 12 spans. Both clear and push_back can invalidate the iterator, so it is set again
        // afterwards.
        if (span == spans.end()) {
            // Lines that moved with a new column width leave spans no line has any more.
            if (spans.size() >= 4 * m_pPaintMisspelled->m_words.size())
                spans.clear();
            // The left offset is relative to the start of the line, so a cached span stays usable
            // when the cell is scrolled.
            spans.push_back({nStart, nFrom, nTo,
                             metrics.horizontalAdvance(text.mid(nStart, nFrom - nStart)),
                             metrics.horizontalAdvance(text.mid(nFrom, nTo - nFrom))});
            span = spans.end() - 1;
        }
        const int nLeft = x + span->m_nLeft;
        QPolygon wave;
        // One point per step, both ends included: width 10 with step 3 gives points at 0, 3, 6 and
        // 9, which is 10 / 3 + 1 = 4.
        wave.reserve(span->m_nWidth / nWave + 1);
        for (int i = 0; i <= span->m_nWidth; i += nWave)
            wave << QPoint(nLeft + i, nTop + ((i / nWave) % 2 ? nWave : 0));
        painter.setPen(QPen(Qt::red, 1));
        painter.drawPolyline(wave);
    }
}

// The stored flag is not changed here. Inside the pending rectangle it is shown inverted, so a
// cell already selected looks unselected while the drag covers it. The drag corners may come in
// any order, hence the min and max.
bool CTableCtrl::CellShowsSelected(int nRow, int nCol) const
{
    bool bSelected = m_cells.At(nRow, nCol).m_bSelected;
    // A mouse selection in progress shows its pending rectangle inverted.
    if (m_nDragMode != 0 && nRow >= std::min(m_nDragRow1, m_nDragRow2) &&
        nRow <= std::max(m_nDragRow1, m_nDragRow2) && nCol >= std::min(m_nDragCol1, m_nDragCol2) &&
        nCol <= std::max(m_nDragCol1, m_nDragCol2))
        bSelected = !bSelected;
    return bSelected;
}

// Draws the corner, then the column titles and the row numbers, each band only if the update
// rectangle reaches it. Titles follow the horizontal scroll position and row numbers the vertical
// one.
void CTableCtrl::DrawHeaders(QPainter &painter, const QRect &update)
{
    const QPalette &pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor shadow = pal.color(QPalette::Mid);
    const QColor window = pal.color(QPalette::Base);
    const QRect client = GetClientRect();
    const int nClientRight = client.left() + client.width();
    const int nClientBottom = client.top() + client.height();
    const int RW = m_nRowHeaderWidth;
    const int HH = m_nHeaderHeight;
    const QFontMetrics &metrics = m_pCharWidths->GetMetrics();
    painter.setPen(pal.color(QPalette::ButtonText));

    // The corner never moves.
    painter.fillRect(QRect(0, 0, RW - 1, HH - 1), face);
    painter.fillRect(QRect(RW - 1, 0, 1, HH), shadow);
    painter.fillRect(QRect(0, HH - 1, RW, 1), shadow);

    if (update.top() < HH) {
        painter.save();
        // Keeps a column scrolled partly out to the left from painting over the corner.
        painter.setClipRect(QRect(RW, 0, std::max(nClientRight - RW, 0), HH));
        int x = RW - m_nScrollX;
        for (const CColumnInfo &column : m_arrColumn) {
            const int w = column.m_nWidth;
            // With a row header 40 wide and a scroll of 100, a column 90 wide runs from -60 to 30
            // and is skipped, but x still moves on by its width.
            if (x + w > RW && x < nClientRight) {
                painter.fillRect(QRect(x, 0, w, HH), face);
                painter.drawText(QPoint(x + 4, 4 + metrics.ascent()), column.m_strTitle);
                painter.fillRect(QRect(x, HH - 1, w, 1), shadow);
                painter.fillRect(QRect(x + w - 1, 0, 1, HH), shadow);
            }
            x += w;
        }
        if (x < nClientRight)
            painter.fillRect(QRect(x, 0, nClientRight - x, HH), window);
        // Drops the band's clip, which would otherwise cut off what is painted afterwards.
        painter.restore();
    }

    if (update.left() < RW) {
        painter.save();
        painter.setClipRect(QRect(0, HH, RW, std::max(nClientBottom - HH, 0)));
        const int nTop = std::max(update.top(), HH);
        const int nCount = GetRowCount();
        // RowAt takes a distance from the top of the first row, so the header height is removed
        // and the scroll position added.
        int row = std::max(m_rowTops.RowAt(nTop - HH + m_nScrollY), 0);
        // When no row lies at this height, y becomes the bottom of all rows and the loop is
        // skipped.
        int y = HH - m_nScrollY + (row < nCount ? m_rowTops.GetTop(row) : GetTotalHeight());
        const int nBottom = std::min(nClientBottom, update.top() + update.height());
        for (; row < nCount && y < nBottom; ++row) {
            const int h = m_rowTops.GetHeight(row);
            painter.fillRect(QRect(0, y, RW, h), face);
            const QString number = QString::number(row + 1);
            painter.drawText(
                QPoint(RW - 5 - metrics.horizontalAdvance(number), y + 4 + metrics.ascent()),
                number);
            painter.fillRect(QRect(RW - 1, y, 1, h), shadow);
            painter.fillRect(QRect(0, y + h - 1, RW, 1), shadow);
            y += h;
        }
        // Only when the rows ran out. If the loop stopped at the update's bottom edge instead,
        // more rows follow and this space is theirs.
        if (row >= nCount && y < nClientBottom)
            painter.fillRect(QRect(0, y, RW, nClientBottom - y), window);
        painter.restore();
    }
}

void CTableCtrl::paintEvent(QPaintEvent *event)
{
    const QRect update = event->rect();
    QPainter painter(this);
    painter.setFont(m_font);
    const QPalette &pal = palette();
    const QColor window = pal.color(QPalette::Base);
    const QColor face = pal.color(QPalette::Button);
    // A read-only table takes the button colour as its background, and the selection and frame
    // colours are blended from it.
    const QColor background = m_bReadOnly ? face : window;
    const bool bFocus = hasFocus();
    const QColor highlight = bFocus ? pal.color(QPalette::Highlight) : pal.color(QPalette::Text);
    const QColor selection = BlendColor(background, highlight, bFocus ? 12 : 15);
    const QColor frame = BlendColor(background, highlight, 2);
    const QColor grid = pal.color(QPalette::Mid);

    DrawHeaders(painter, update);

    const QRect client = GetClientRect();
    const QRect area = GetCellAreaRect();
    const int nClientRight = client.left() + client.width();
    const int nClientBottom = client.top() + client.height();
    // Where both scroll bars show, the square between them belongs to neither.
    if (m_bHorzBar && m_bVertBar)
        painter.fillRect(
            QRect(nClientRight, nClientBottom, width() - nClientRight, height() - nClientBottom),
            face);
    if (area.isEmpty())
        return;
    painter.setClipRect(area);

    const int nCount = GetRowCount();
    const int nCols = GetColumnCount();
    const int x0 = m_nRowHeaderWidth - m_nScrollX;
    const int y0 = m_nHeaderHeight - m_nScrollY;
    const int nUpdateRight = update.left() + update.width();
    const int nUpdateBottom = std::min(update.top() + update.height(), nClientBottom);
    const int nFirstY = std::max(update.top(), area.top());

    // Starts at the first row the update touches instead of walking down from row 0.
    int row = std::max(m_rowTops.RowAt(nFirstY - y0), 0);
    int y = y0 + (row < nCount ? m_rowTops.GetTop(row) : GetTotalHeight());
    for (; row < nCount && y < nUpdateBottom; ++row) {
        const int h = m_rowTops.GetHeight(row);
        const CQSet &set = m_pWorkbook->GetQSet(row);
        int x = x0;
        for (int col = 0; col < nCols && x < nUpdateRight; ++col) {
            const int w = m_arrColumn[size_t(col)].m_nWidth;
            const QRect cell(x, y, w, h);
            x += w;
            // x has already moved past this column, so skipping a zero-width column or one left of
            // the update does not shift the others.
            if (w == 0 || cell.left() + w <= update.left())
                continue;
            // Selection takes precedence over the bookmark colour, so a selected cell in a
            // bookmarked row shows no bookmark.
            const QColor fill = CellShowsSelected(row, col) ? selection
                                : set.m_bBookmark           ? m_crBookmark
                                                            : background;
            painter.fillRect(cell, fill);
            // CellMatches goes first because it creates a missing list; a cell without matches
            // gets null and is drawn without match colours.
            const std::vector<unsigned> *pMatches =
                CellMatches(row, col) ? m_cells.GetMatches(row, col) : nullptr;
            // No pair has index -1, so other cells show all their matches in the plain find
            // colour.
            const int nCurrentMatch = row == m_nFoundRow && col == m_nFoundCol ? m_nFoundMatch : -1;
            // Lines are never drawn partly, also where the client area cuts the cell.
            QRect text = cell.adjusted(4, 4, -5, -5);
            text.setHeight(std::min(text.top() + text.height(), nClientBottom) - text.top());
            // DrawTextLine has no parameter for the marks and reads this member, so it is set
            // before the layout and reset right after, lest another cell's text be drawn with
            // these words.
            m_pPaintMisspelled = m_spellMarks.Get(set.GetText(col));
            LayoutText(&painter, set.GetText(col), text, false, pMatches, nCurrentMatch);
            m_pPaintMisspelled = nullptr;
            // Grid lines occupy the cell's own last pixel row and column and are drawn after the
            // text, so they stay on top.
            painter.fillRect(QRect(cell.left(), cell.top() + h - 1, w, 1), grid);
            painter.fillRect(QRect(cell.left() + w - 1, cell.top(), 1, h), grid);
            if (row == m_nCurRow && col == m_nCurCol) {
                // A one-pixel frame inside the grid lines.
                painter.fillRect(QRect(cell.left(), cell.top(), w - 1, 1), frame);
                painter.fillRect(QRect(cell.left(), cell.top() + h - 2, w - 1, 1), frame);
                painter.fillRect(QRect(cell.left(), cell.top(), 1, h - 1), frame);
                painter.fillRect(QRect(cell.left() + w - 2, cell.top(), 1, h - 1), frame);
            }
        }
        y += h;
    }
    // Below the last row and right of the last column the background shows.
    const int nRowsBottom = y0 + GetTotalHeight();
    // With a header of 20, no scrolling and rows 300 high in total, a client area ending at 500 is
    // filled from 320 to 500.
    if (nRowsBottom < nClientBottom)
        painter.fillRect(QRect(area.left(), nRowsBottom, area.width(), nClientBottom - nRowsBottom),
                         background);
    const int nColsRight = x0 + GetTotalWidth();
    if (nColsRight < nClientRight)
        painter.fillRect(QRect(nColsRight, area.top(), nClientRight - nColsRight, area.height()),
                         background);
}
