// Search in the table: the match lists that painting highlights, moving from match to match
// without wrapping around, replacing one match or all of them as one undo step, and the two
// item checks (blank cells, texts that occur twice in a column). The raw cell text is
// searched, markup included.
#include "table/tablectrl.h"

#include "text/textmatch.h"
#include "workbook/duplicateindex.h"
#include "workbook/workbook.h"

#include <QThread>

#include <algorithm>
#include <iterator>
#include <thread>

namespace {

// Below this many rows Replace All finds its matches on one thread.
constexpr int kParallelRows = 8192;

// Every match of find in text, in order and without overlap, as (start, end) pairs.
void ComputeMatches(const QString &text, const QString &find, bool bIgnoreCase, bool bWholeWord,
                    std::vector<unsigned> &arrMatch)
{
    arrMatch.clear();
    const int n = int(text.size());
    const int m = int(find.size());
    if (n < m)
        return;
    int p = 0;
    for (;;) {
        const int s = FindMatch(text, p, find, bIgnoreCase, bWholeWord, true);
        if (s < 0)
            break;
        arrMatch.push_back(unsigned(s));
        arrMatch.push_back(unsigned(s + m));
        // The next match starts after this one ends.
        if (s + m > n - m)
            break;
        p = s + m;
    }
}

// text with every match of the list replaced, built in one allocation.
QString ReplaceMatches(const QString &text, const std::vector<unsigned> &arrMatch,
                       const QString &strReplace)
{
    qsizetype nLength = text.size();
    for (size_t i = 0; i < arrMatch.size(); i += 2)
        nLength += strReplace.size() - (arrMatch[i + 1] - arrMatch[i]);
    QString out;
    out.reserve(nLength);
    qsizetype from = 0;
    for (size_t i = 0; i < arrMatch.size(); i += 2) {
        out.append(QStringView(text).sliced(from, arrMatch[i] - from));
        out.append(strReplace);
        from = arrMatch[i + 1];
    }
    out.append(QStringView(text).sliced(from));
    return out;
}

} // namespace

bool CTableCtrl::IsSearchedCell(int nRow, int nCol) const
{
    return !m_strFind.isEmpty() && nRow >= 0 && nRow < GetRowCount() && nCol >= 0 &&
           nCol < GetColumnCount() && nCol < 32 && (unsigned(m_nFindColumns) & (1u << nCol));
}

bool CTableCtrl::CellMatches(int nRow, int nCol)
{
    if (!IsSearchedCell(nRow, nCol))
        return false;
    const std::vector<unsigned> *pMatches = m_cells.GetMatches(nRow, nCol);
    if (!pMatches) {
        std::vector<unsigned> matches;
        ComputeMatches(m_pWorkbook->GetQSet(nRow).GetText(nCol), m_strFind, m_bIgnoreCase,
                       m_bWholeWord, matches);
        pMatches = &m_cells.SetMatches(nRow, nCol, std::move(matches));
    }
    return !pMatches->empty();
}

void CTableCtrl::ClearFind()
{
    m_strFind.clear();
    m_nFoundRow = m_nFoundCol = m_nFoundMatch = -1;
    m_cells.ForgetAllMatches();
    update();
}

bool CTableCtrl::CurrentMatchInCurrentCell() const
{
    return m_nFoundRow >= 0 && m_nFoundRow == m_nCurRow && m_nFoundCol >= 0 &&
           m_nFoundCol == m_nCurCol && m_nFoundMatch >= 0;
}

bool CTableCtrl::FindNext(bool bNext)
{
    const int nRows = GetRowCount();
    const int nCols = GetColumnCount();
    if (m_strFind.isEmpty() || nRows == 0 || nCols == 0)
        return false;

    // Where the walk starts and the bound that applies in the starting cell only.
    int nStartRow = m_nCurRow;
    int nStartCol = m_nCurCol;
    int nStartBound = 0;
    if (nStartCol < 0 || nStartCol >= nCols || nStartRow < 0) {
        // No current cell: the whole table is searched from its start (or its end).
        nStartRow = bNext ? 0 : nRows - 1;
        nStartCol = bNext ? 0 : nCols - 1;
        nStartBound = bNext ? 0 : int(GetCellText(nStartRow, nStartCol).size());
    } else if (nStartRow >= nRows) {
        // A current row left beyond the end by a deletion: nothing lies after it.
        if (bNext)
            return false;
        nStartRow = nRows - 1;
        nStartCol = nCols - 1;
        nStartBound = int(GetCellText(nStartRow, nStartCol).size());
    } else {
        const int nLength = int(GetCellText(nStartRow, nStartCol).size());
        nStartBound = bNext ? 0 : nLength;
        if (CurrentMatchInCurrentCell()) {
            CellMatches(nStartRow, nStartCol);
            const std::vector<unsigned> *pList = m_cells.GetMatches(nStartRow, nStartCol);
            // A match index beyond the list means the text changed since it was found.
            if (pList && size_t(m_nFoundMatch) * 2 < pList->size()) {
                const int nStart = int((*pList)[size_t(m_nFoundMatch) * 2]);
                nStartBound = bNext ? nStart + 1 : nStart;
            }
        }
    }

    int nFoundRow = -1, nFoundCol = -1, nFoundMatch = -1;
    if (bNext) {
        for (int row = nStartRow; row < nRows && nFoundRow < 0; ++row) {
            for (int col = row == nStartRow ? nStartCol : 0; col < nCols; ++col) {
                if (!CellMatches(row, col))
                    continue;
                const std::vector<unsigned> &list = *m_cells.GetMatches(row, col);
                const int nBound = row == nStartRow && col == nStartCol ? nStartBound : 0;
                for (size_t i = 0; i < list.size(); i += 2) {
                    if (int(list[i]) >= nBound) {
                        nFoundRow = row;
                        nFoundCol = col;
                        nFoundMatch = int(i / 2);
                        break;
                    }
                }
                if (nFoundRow >= 0)
                    break;
            }
        }
    } else {
        for (int row = nStartRow; row >= 0 && nFoundRow < 0; --row) {
            for (int col = row == nStartRow ? nStartCol : nCols - 1; col >= 0; --col) {
                if (!CellMatches(row, col))
                    continue;
                const std::vector<unsigned> &list = *m_cells.GetMatches(row, col);
                const bool bStart = row == nStartRow && col == nStartCol;
                const int nBound = bStart ? nStartBound : int(GetCellText(row, col).size());
                for (size_t i = list.size(); i >= 2; i -= 2) {
                    if (int(list[i - 2]) < nBound) {
                        nFoundRow = row;
                        nFoundCol = col;
                        nFoundMatch = int(i / 2) - 1;
                        break;
                    }
                }
                if (nFoundRow >= 0)
                    break;
            }
        }
    }
    if (nFoundRow < 0)
        return false;
    InvalidateCell(m_nFoundRow, m_nFoundCol);
    m_nFoundRow = nFoundRow;
    m_nFoundCol = nFoundCol;
    m_nFoundMatch = nFoundMatch;
    MoveToCell(nFoundRow, nFoundCol);
    return true;
}

std::vector<CTableCtrl::CReplacement> CTableCtrl::MakeReplacements(const QString &strReplace) const
{
    // The texts are only read here (the match lists that painting made too), so the rows
    // can be shared out among threads; the parts are joined in row order.
    const int nRows = GetRowCount();
    const int nCols = GetColumnCount();
    const int nParts = nRows < kParallelRows ? 1 : std::clamp(QThread::idealThreadCount(), 1, 8);
    std::vector<std::vector<CReplacement>> parts(static_cast<size_t>(nParts));
    auto work = [&](int part) {
        std::vector<unsigned> arrScratch;
        std::vector<CReplacement> &out = parts[size_t(part)];
        const int nEnd = int(qint64(nRows) * (part + 1) / nParts);
        for (int row = int(qint64(nRows) * part / nParts); row < nEnd; ++row) {
            for (int col = 0; col < nCols; ++col) {
                if (!IsSearchedCell(row, col))
                    continue;
                const QString &text = m_pWorkbook->GetQSet(row).GetText(col);
                const std::vector<unsigned> *pMatches = m_cells.GetMatches(row, col);
                if (!pMatches)
                    ComputeMatches(text, m_strFind, m_bIgnoreCase, m_bWholeWord, arrScratch);
                const std::vector<unsigned> &list = pMatches ? *pMatches : arrScratch;
                if (!list.empty())
                    out.push_back({row, col, ReplaceMatches(text, list, strReplace)});
            }
        }
    };
    std::vector<std::thread> others;
    for (int part = 1; part < nParts; ++part)
        others.emplace_back(work, part);
    work(0);
    for (std::thread &t : others)
        t.join();
    std::vector<CReplacement> all = std::move(parts[0]);
    size_t nTotal = all.size();
    for (int part = 1; part < nParts; ++part)
        nTotal += parts[size_t(part)].size();
    all.reserve(nTotal);
    for (int part = 1; part < nParts; ++part)
        std::move(parts[size_t(part)].begin(), parts[size_t(part)].end(), std::back_inserter(all));
    return all;
}

bool CTableCtrl::Replace(const QString &strReplace, bool bAll)
{
    if (m_strFind.isEmpty() || GetRowCount() == 0 || m_strFind == strReplace)
        return false;
    bool bTextChanged = false;
    {
        COpeScope scope(*this, OPE_MODIFY);
        int nTopOffset = 0;
        const int nTopRow = TopRow(nTopOffset);
        bool bHeightChanged = false;
        if (bAll) {
            const std::vector<CReplacement> arrNew = MakeReplacements(strReplace);
            if (m_bRecord && m_pOpe) {
                COpe::CModCellArray &cells = m_pOpe->ModCells();
                cells.m_arr.reserve(arrNew.size());
            }
            for (const CReplacement &change : arrNew) {
                bTextChanged |= SetCellText(change.m_nRow, change.m_nCol, change.m_strText, false,
                                            bHeightChanged);
                m_cells.ForgetMatches(change.m_nRow, change.m_nCol);
            }
            if (bHeightChanged)
                RelayoutAfterHeightChange(nTopRow, nTopOffset);
            InvalidateCell(m_nFoundRow, m_nFoundCol);
            m_nFoundRow = m_nFoundCol = m_nFoundMatch = -1;
        } else {
            bool bInCell = false;
            if (CurrentMatchInCurrentCell() && CellMatches(m_nCurRow, m_nCurCol)) {
                const auto &list = *m_cells.GetMatches(m_nCurRow, m_nCurCol);
                bInCell = size_t(m_nFoundMatch) * 2 < list.size();
            }
            if (bInCell)
                EnsureVisible(m_nCurRow, m_nCurCol);
            else if (!FindNext(true))
                return false;
            const int nRow = m_nFoundRow;
            const int nCol = m_nFoundCol;
            const auto &list = *m_cells.GetMatches(nRow, nCol);
            const int nStart = int(list[size_t(m_nFoundMatch) * 2]);
            const int nEnd = int(list[size_t(m_nFoundMatch) * 2 + 1]);
            QString text = GetCellText(nRow, nCol);
            text.replace(nStart, nEnd - nStart, strReplace);
            if (SetCellText(nRow, nCol, text, true, bHeightChanged)) {
                bTextChanged = true;
                // A single replace does not move on: the match that follows in the cell now
                // has the same index and is the current match.
                if (CellMatches(nRow, nCol)) {
                    const int nPairs = int(m_cells.GetMatches(nRow, nCol)->size() / 2);
                    m_nFoundMatch = std::min(m_nFoundMatch, nPairs - 1);
                } else {
                    m_nFoundRow = m_nFoundCol = m_nFoundMatch = -1;
                }
            }
            if (bHeightChanged)
                RelayoutAfterHeightChange(nTopRow, nTopOffset);
        }
        if (bTextChanged)
            NotifyParent(TBLN_TEXTCHANGE);
    }
    return bTextChanged;
}

bool CTableCtrl::FindBlankCell(const bool *pColumns, int nCount, bool bNext)
{
    const int nRows = GetRowCount();
    const int nCols = GetColumnCount();
    if (nRows == 0 || nCols == 0 || !pColumns)
        return false;
    // The current cell itself is never examined; without one the whole table is.
    int nRow, nCol;
    if (m_nCurRow < 0 || m_nCurCol < 0 || m_nCurCol >= nCols) {
        nRow = bNext ? 0 : nRows - 1;
        nCol = bNext ? 0 : nCols - 1;
    } else if (m_nCurRow >= nRows) {
        if (bNext)
            return false;
        nRow = nRows - 1;
        nCol = nCols - 1;
    } else {
        nRow = m_nCurRow;
        nCol = m_nCurCol + (bNext ? 1 : -1);
    }
    auto examined = [&](int col) { return col < nCount && pColumns[col]; };
    if (bNext) {
        for (int row = nRow; row < nRows; ++row) {
            for (int col = row == nRow ? nCol : 0; col < nCols; ++col) {
                if (examined(col) && GetCellText(row, col).isEmpty()) {
                    MoveToCell(row, col);
                    return true;
                }
            }
        }
    } else {
        for (int row = nRow; row >= 0; --row) {
            for (int col = row == nRow ? nCol : nCols - 1; col >= 0; --col) {
                if (examined(col) && GetCellText(row, col).isEmpty()) {
                    MoveToCell(row, col);
                    return true;
                }
            }
        }
    }
    return false;
}

bool CTableCtrl::HasDuplicate(int nRow, int nCol, QString &strText) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return false;
    const QString text = GetCellText(nRow, nCol);
    if (text.isEmpty())
        return false;
    const QString key = FoldForEquality(text);
    for (int row = 0; row < GetRowCount(); ++row) {
        if (row == nRow)
            continue;
        const QString &other = m_pWorkbook->GetQSet(row).GetText(nCol);
        if (!other.isEmpty() && FoldForEquality(other) == key) {
            strText = text;
            return true;
        }
    }
    return false;
}

int CTableCtrl::FirstRowForCheck(int nCol, bool bNext) const
{
    // The current cell's own row is examined again only for another column. Without a
    // current cell the next check starts at row 0 and the previous one finds nothing.
    if (m_nCurRow < 0)
        return bNext ? 0 : -1;
    const int nRow = nCol == m_nCurCol ? m_nCurRow + (bNext ? 1 : -1) : m_nCurRow;
    return bNext ? nRow : std::min(nRow, GetRowCount() - 1);
}

bool CTableCtrl::FindDuplicateCell(int nCol, bool bNext, QString &strText)
{
    const int nRows = GetRowCount();
    if (nRows == 0 || nCol < 0 || nCol >= GetColumnCount())
        return false;
    // The texts of the column are grouped once, so each row's test is a look-up instead of
    // a comparison with every other row.
    const CDuplicateIndex index(*m_pWorkbook, nCol);
    const int nStep = bNext ? 1 : -1;
    for (int row = FirstRowForCheck(nCol, bNext); row >= 0 && row < nRows; row += nStep) {
        if (index.HasDuplicate(row)) {
            strText = GetCellText(row, nCol);
            MoveToCell(row, nCol);
            return true;
        }
    }
    return false;
}

bool CTableCtrl::FindSameText(int nCol, bool bNext, const QString &strText)
{
    const int nRows = GetRowCount();
    if (nRows == 0 || nCol < 0 || nCol >= GetColumnCount())
        return false;
    const QString key = FoldForEquality(strText);
    const int nStep = bNext ? 1 : -1;
    for (int row = FirstRowForCheck(nCol, bNext); row >= 0 && row < nRows; row += nStep) {
        if (FoldForEquality(m_pWorkbook->GetQSet(row).GetText(nCol)) == key) {
            MoveToCell(row, nCol);
            return true;
        }
    }
    return false;
}
