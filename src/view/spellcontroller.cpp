/*
 * Walks the table cell by cell for misspelled words and replaces them for a modeless dialog. The
 * menu command picks a checker, puts the walk at the current cell and starts the dialog, which
 * calls back through CSpellTarget. Row, column and offset persist between those calls: a search
 * moves them past the word it reports, and a replacement moves the offset past the new text. The
 * edit pane is committed before the table is read, and new texts go to the table first and then to
 * the pane.
 */
#include "view/spellcontroller.h"

#include "dialogs/spellcheckdialog.h"
#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "spelling/spellchecker.h"
#include "spelling/spellnotifier.h"
#include "spelling/spellsettings.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/findcontroller.h"
#include "view/mainview.h"

#include <QApplication>

CSpellController::CSpellController(CMainView &view, CCommandManager *pCommands)
    : QObject(&view), m_view(view), m_pCommands(pCommands)
{
}

CSpellController::~CSpellController()
{
    // The dialog was given this controller as its target, so it must not outlive it. If it is gone
    // already, the QPointer is null and the delete does nothing.
    delete m_pDialog.data();
}

CSpellCheckDialog *CSpellController::GetDialog() const
{
    return m_pDialog.data();
}

void CSpellController::BindCommands()
{
    m_pCommands->Bind(ID_TOOL_CHECK_SPELLING, this, &CSpellController::OnToolCheckSpelling,
                      &CSpellController::OnUpdateCheckSpelling);
}

void CSpellController::OnUpdateCheckSpelling(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_view.IsPreviewShown());
}

void CSpellController::OnToolCheckSpelling()
{
    if (m_view.IsPreviewShown())
        return;
    // Fetched anew at each start and then held for the whole walk. When there is none, the member
    // stays null and the callbacks below find, suggest and change nothing.
    m_checker = GetActiveSpellChecker();
    if (!m_checker) {
        m_view.ShowMessage(LoadString(IDS_SPELL_UNAVAILABLE), true);
        return;
    }
    m_view.Finder().HideModelessDialogs(m_pDialog);
    m_view.CommitEdit();
    // The walk starts at the beginning of the current cell.
    const CTableCtrl *table = m_view.GetTable();
    // A negative current row or column counts as 0, so the walk then starts at the first cell.
    m_nRow = std::max(0, table->m_nCurRow);
    m_nCol = std::max(0, table->m_nCurCol);
    m_nOffset = 0;
    // Made and centred once; later calls show the same dialog where it was left. The size is
    // settled first because the position depends on it: 400 by 300 around the point (800, 500)
    // puts the corner at (600, 350).
    if (!m_pDialog) {
        m_pDialog = new CSpellCheckDialog(this, &m_view);
        m_pDialog->adjustSize();
        const QPoint center = m_view.mapToGlobal(m_view.rect().center());
        m_pDialog->move(center - QPoint(m_pDialog->width() / 2, m_pDialog->height() / 2));
    }
    m_pDialog->show();
    m_pDialog->raise();
    m_pDialog->activateWindow();
    m_pDialog->Start();
}

// Goes on from the stored position to the last row without wrapping round. pColumns is indexed by
// table column and must cover each column below kColumnCount that the table has.
bool CSpellController::FindNextMisspelling(const bool *pColumns, CSpellFinding &found)
{
    if (!m_checker)
        return false;
    m_view.CommitEdit();
    CTableCtrl *table = m_view.GetTable();
    const int nRows = table->GetRowCount();
    const int nCols = std::min(table->GetColumnCount(), int(kColumnCount));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool bFound = false;
    for (int row = m_nRow; row < nRows && !bFound; ++row) {
        // The starting row begins at the stored column and later rows at 0. Likewise the offset
        // counts in the starting cell alone: with offset 5, a word at 3 is skipped there and one
        // at 5 is reported.
        for (int col = row == m_nRow ? m_nCol : 0; col < nCols && !bFound; ++col) {
            if (!pColumns[col])
                continue;
            const QString text = table->GetCellText(row, col);
            const int nFrom = row == m_nRow && col == m_nCol ? m_nOffset : 0;
            for (const CSpellWord &word : m_checker->FindMisspelled(text)) {
                if (word.m_nStart < nFrom)
                    continue;
                found = {row,
                         col,
                         word.m_nStart,
                         word.m_nLength,
                         text.mid(word.m_nStart, word.m_nLength),
                         text};
                bFound = true;
                break;
            }
        }
    }
    QApplication::restoreOverrideCursor();
    if (!bFound) {
        // Parks the walk behind the last row, so that asking again ends at once instead of
        // repeating the final cell.
        m_nRow = nRows;
        m_view.ShowMessage(LoadString(IDS_SPELL_END_REACHED), false);
        return false;
    }
    m_nRow = found.m_nRow;
    m_nCol = found.m_nCol;
    // The next search starts right behind this word: found at 4 with length 3, it goes on from 7.
    m_nOffset = found.m_nStart + found.m_nLength;
    table->MoveToCell(found.m_nRow, found.m_nCol);
    // The pane follows the current cell once the table's posted notice has arrived; then
    // the word is selected there too.
    QMetaObject::invokeMethod(
        this,
        [this, found] {
            // By the time this runs the pane may show another cell or changed text, where the
            // selection would mark the wrong characters; hence all three comparisons.
            CCellEdit *edit = m_view.GetEdit();
            if (edit->m_nRow == found.m_nRow && edit->m_nCol == found.m_nCol &&
                edit->GetText() == found.m_strCellText)
                edit->SetSel(found.m_nStart, found.m_nStart + found.m_nLength);
        },
        Qt::QueuedConnection);
    return true;
}

QStringList CSpellController::Suggest(const QString &word)
{
    return m_checker ? m_checker->Suggest(word, 5) : QStringList();
}

void CSpellController::IgnoreAll(const QString &word)
{
    CSpellChecker::IgnoreAll(word);
    CSpellNotifier::NotifyChanged();
}

void CSpellController::AddToDictionary(const QString &word)
{
    if (m_checker)
        m_checker->AddToDictionary(word);
    CSpellNotifier::NotifyChanged();
}

bool CSpellController::IsReadOnly() const
{
    return m_view.Document().IsReadOnly();
}

// Replaces one finding. It updates the offset but not the row and column, so the finding must be
// the one the walk stands at. False means that nothing was changed.
bool CSpellController::Change(const CSpellFinding &found, const QString &strReplacement)
{
    if (IsReadOnly())
        return false;
    m_view.CommitEdit();
    CTableCtrl *table = m_view.GetTable();
    QString text = table->GetCellText(found.m_nRow, found.m_nCol);
    // The cell must still hold the word where it was found.
    if (text.mid(found.m_nStart, found.m_nLength) != found.m_strWord)
        return false;
    text.replace(found.m_nStart, found.m_nLength, strReplacement);
    SetCellTexts({{found.m_nRow, found.m_nCol, text}});
    // Skips the replacement itself, which is therefore not checked: five characters put in at 4
    // make the walk go on from 9.
    m_nOffset = found.m_nStart + int(strReplacement.size());
    return true;
}

// Replaces the word in all chosen columns from the first row on, not just from the walk's
// position, and returns the number of words replaced, not of cells. The match is exact, including
// case.
int CSpellController::ChangeAll(const bool *pColumns, const CSpellFinding &found,
                                const QString &strReplacement)
{
    if (IsReadOnly() || !m_checker)
        return 0;
    m_view.CommitEdit();
    CTableCtrl *table = m_view.GetTable();
    const int nRows = table->GetRowCount();
    const int nCols = std::min(table->GetColumnCount(), int(kColumnCount));
    // Negative when the replacement is shorter. Example: a word at 10 with length 3 becomes five
    // characters, so the offset starts as 15; the same word at 2 in that cell also grows by 2, and
    // the offset ends as 17.
    const int nGrowth = int(strReplacement.size()) - found.m_nLength;
    std::vector<CTableCtrl::CCellText> cells;
    int nChanged = 0;
    m_nOffset = found.m_nStart + int(strReplacement.size());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int row = 0; row < nRows; ++row) {
        for (int col = 0; col < nCols; ++col) {
            if (!pColumns[col])
                continue;
            QString text = table->GetCellText(row, col);
            // A cheap test before the text is split into words. It also hits inside longer words,
            // so the comparison word by word below still decides.
            if (!text.contains(found.m_strWord))
                continue;
            const std::vector<CSpellWord> words = FindSpellWords(text, m_checker->GetScript());
            bool bChanged = false;
            // From the end, so that the positions before stay right.
            for (auto it = words.rbegin(); it != words.rend(); ++it) {
                if (QStringView(text).mid(it->m_nStart, it->m_nLength) != found.m_strWord)
                    continue;
                // The walk goes on after the word it stands at, wherever that moved.
                if (row == found.m_nRow && col == found.m_nCol && it->m_nStart < found.m_nStart)
                    m_nOffset += nGrowth;
                text.replace(it->m_nStart, it->m_nLength, strReplacement);
                bChanged = true;
                ++nChanged;
            }
            if (bChanged)
                cells.push_back({row, col, text});
        }
    }
    QApplication::restoreOverrideCursor();
    SetCellTexts(cells);
    return nChanged;
}

void CSpellController::SetCellTexts(const std::vector<CTableCtrl::CCellText> &cells)
{
    m_view.GetTable()->SetCellTexts(cells);
    // The table tells the pane later (a posted notice); the next commit of the pane must
    // not put the old text back, so the pane takes the new one now.
    CCellEdit *edit = m_view.GetEdit();
    for (const CTableCtrl::CCellText &cell : cells) {
        // Reads the text back from the table, so the pane gets what the table now holds.
        if (cell.m_nRow == edit->m_nRow && cell.m_nCol == edit->m_nCol)
            edit->SetText(m_view.GetTable()->GetCellText(cell.m_nRow, cell.m_nCol));
    }
}
