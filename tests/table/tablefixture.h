// A table over a small workbook, with a fixed font and size so that the geometry is known.
#pragma once

#include "support/qstringprinter.h"

#include "table/tablectrl.h"
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QFont>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Builds a four-column table over a small workbook and reads its cells back for the tests. A test
// calls Make or MakeBlank first, because both pointers are null until then and the other helpers
// dereference the table.
class TableTest : public ::testing::Test
{
protected:
    // Rows of up to four texts; columns are 200 pixels wide unless given.
    void Make(const std::vector<QStringList> &rows, QSize size = QSize(900, 500),
              std::vector<int> widths = {200, 200, 200, 200})
    {
        m_workbook = std::make_unique<CWorkbook>();
        for (const QStringList &texts : rows) {
            QString cell[4];
            // Missing texts stay null strings, so {"a"} fills the first cell and leaves three
            // blank; a fifth text would be ignored.
            for (int i = 0; i < 4 && i < texts.size(); ++i)
                cell[i] = texts[i];
            m_workbook->AppendReadQSet(
                std::make_unique<CQSet>(cell[0], cell[1], cell[2], cell[3]));
        }
        m_table = std::make_unique<CTableCtrl>(m_workbook.get());
        m_table->resize(size);
        m_table->SetFont(TestFont(), false);
        // The four widths are read by index, so a list passed in needs at least four entries.
        for (int i = 0; i < 4; ++i)
            m_table->AddColumn(5100 + i, widths[size_t(i)]);
        m_table->LoadRows(0, 0, false);
        // Takes the notifications of the setup out of the queue, so that a spy attached later does
        // not count them.
        Flush();
    }

    // Blank rows.
    void MakeBlank(int nRows, QSize size = QSize(900, 500))
    {
        Make(std::vector<QStringList>(size_t(nRows)), size);
    }

    static QFont TestFont()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        // A size in pixels does not depend on the resolution of the screen, as one in points
        // would.
        font.setPixelSize(13);
        return font;
    }

    // Delivers the notifications posted so far.
    static void Flush() { QCoreApplication::processEvents(); }

    // Goes row by row and left to right; expected lists must have the same order to compare equal.
    std::vector<CTablePos> Selection() const
    {
        std::vector<CTablePos> cells;
        for (int row = 0; row < m_table->GetRowCount(); ++row) {
            for (int col = 0; col < m_table->GetColumnCount(); ++col) {
                if (m_table->IsCellSelected(row, col))
                    cells.push_back({row, col});
            }
        }
        return cells;
    }

    QString Text(int nRow, int nCol) const { return m_table->GetCellText(nRow, nCol); }

    // Declared before the table and so destroyed after it, since the table holds on to a plain
    // pointer given to its constructor.
    std::unique_ptr<CWorkbook> m_workbook;
    std::unique_ptr<CTableCtrl> m_table;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints "(3, 2)"
// instead of raw bytes.
inline void PrintTo(const CTablePos &pos, std::ostream *os)
{
    *os << "(" << pos.m_nRow << ", " << pos.m_nCol << ")";
}
