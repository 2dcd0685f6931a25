// The table over the largest workbook: rebuilding and measuring every row, repainting the
// visible area anywhere in the table (spelling on and off), and one edit of many cells with
// its undo.
#include "support/benchdata.h"
#include "support/benchtable.h"

#include "table/tablectrl.h"
#include "workbook/workbook.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <benchmark/benchmark.h>

#include <optional>
#include <tuple>
#include <vector>

namespace {

void LoadRows(benchmark::State &state)
{
    CWorkbook &workbook = LargestWorkbook();
    auto table = MakeBenchTable(workbook);
    for (auto _ : state)
        table->LoadRows(0, 0, false);
    state.counters["rows"] = table->GetRowCount();
    state.counters["height"] = table->GetTotalHeight();
}
BENCHMARK(LoadRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The cells of rows [nFirst, nLast) with a few common words misspelled, as long as it lives;
// then the cells are as they were.
class CMisspelledRows
{
public:
    CMisspelledRows(CWorkbook &workbook, int nFirst, int nLast) : m_workbook(workbook)
    {
        static const std::pair<const char16_t *, const char16_t *> typos[] = {
            {u"question", u"qeustion"}, {u"answer", u"answre"}, {u"item", u"itme"}};
        for (int row = std::max(nFirst, 0); row < std::min(nLast, workbook.GetCount()); ++row) {
            for (int col = 0; col < kColumnCount; ++col) {
                const QString text = workbook.GetQSet(row).GetText(col);
                QString changed = text;
                for (const auto &[from, to] : typos)
                    changed.replace(QString::fromUtf16(from), QString::fromUtf16(to));
                if (changed != text) {
                    m_kept.push_back({row, col, text});
                    workbook.GetQSet(row).SetText(col, changed);
                }
            }
        }
    }
    ~CMisspelledRows()
    {
        for (const auto &[row, col, text] : m_kept)
            m_workbook.GetQSet(row).SetText(col, text);
    }

private:
    CWorkbook &m_workbook;
    std::vector<std::tuple<int, int, QString>> m_kept;
};

// The first paint and a repaint, apart so that a profiler can tell them apart.
Q_NEVER_INLINE void RenderFirst(CTableCtrl &table, QImage &image)
{
    table.render(&image);
}

Q_NEVER_INLINE void Render(CTableCtrl &table, QImage &image)
{
    table.render(&image);
}

// One full repaint of the visible area with the table scrolled to the given row; range(0)
// spelling on, range(1) misspelled words in the rows around it (else the workbook's text,
// which has none).
void PaintAt(benchmark::State &state, bool bEnd)
{
    if (!UseSpelling(state.range(0) != 0)) {
        state.SkipWithError("no spelling dictionary is installed");
        return;
    }
    CWorkbook &workbook = LargestWorkbook();
    const int row = bEnd ? workbook.GetCount() - 1 : workbook.GetCount() / 2;
    std::optional<CMisspelledRows> typos;
    if (state.range(1) != 0)
        typos.emplace(workbook, row - 100, row + 100);
    auto table = MakeBenchTable(workbook);
    table->LoadRows(0, 0, false);
    table->MoveToCell(row, 1);
    QImage image(table->size(), QImage::Format_ARGB32_Premultiplied);
    // The first paint of these rows checks their cells' spelling; it is reported on its own,
    // the repaints that follow are what is measured.
    QElapsedTimer first;
    first.start();
    RenderFirst(*table, image);
    state.counters["firstPaintMs"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state)
        Render(*table, image);
    int offset = 0;
    state.counters["topRow"] = table->TopRow(offset);
}

// Spelling off and on, with misspelled words in view or not.
void SpellingAndTypos(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"spelling", "typos"});
    for (const int typos : {0, 1}) {
        for (const int spelling : {0, 1})
            benchmark->Args({spelling, typos});
    }
}

void PaintMiddle(benchmark::State &state)
{
    PaintAt(state, false);
}
BENCHMARK(PaintMiddle)->Apply(SpellingAndTypos)->Unit(benchmark::kMillisecond);

void PaintEnd(benchmark::State &state)
{
    PaintAt(state, true);
}
BENCHMARK(PaintEnd)->Apply(SpellingAndTypos)->Unit(benchmark::kMillisecond);

// 1000 selected cells get one text as one step, which is then undone.
void SetSelectedCellsTextUndo(benchmark::State &state)
{
    CWorkbook &workbook = LargestWorkbook();
    auto table = MakeBenchTable(workbook);
    table->LoadRows(0, 0, false);
    table->DeselectAll(false);
    // 250 rows spread over the table, four cells each.
    for (int i = 0; i < 250; ++i) {
        const int row = i * (kLargestWorkbook / 250);
        table->SelectRange(row, 0, row, 3, 0, false);
    }
    const QString text = QStringLiteral("<b>replaced</b>\r\nby one edit");
    for (auto _ : state) {
        table->SetSelectedCellsText(text);
        table->Undo();
    }
    state.counters["steps"] = table->GetOpeCount();
}
BENCHMARK(SetSelectedCellsTextUndo)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A keyboard move: one cell current and selected, the selection of the previous one gone.
void MoveToCellOneDown(benchmark::State &state)
{
    CWorkbook &workbook = LargestWorkbook();
    auto table = MakeBenchTable(workbook);
    table->LoadRows(kLargestWorkbook / 2, 1, false);
    int row = kLargestWorkbook / 2;
    for (auto _ : state) {
        table->MoveToCell(++row, 1);
        benchmark::DoNotOptimize(table->HasSelection());
    }
}
BENCHMARK(MoveToCellOneDown)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Select All, Delete Line, Undo: every row goes and comes back.
void DeleteAllLinesUndo(benchmark::State &state)
{
    CWorkbook &workbook = LargestWorkbook();
    auto table = MakeBenchTable(workbook);
    table->LoadRows(0, 0, false);
    for (auto _ : state) {
        table->SelectRange(0, 0, table->GetRowCount() - 1, 3, 0, false);
        table->DeleteLines();
        table->Undo();
    }
    state.counters["rows"] = table->GetRowCount();
}
BENCHMARK(DeleteAllLinesUndo)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

namespace {

// Assistive technology arriving (as a screen reader's start makes it) or leaving.
void SetAccessibilityActive(bool bActive)
{
    if (QPlatformIntegration *pIntegration = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility *pAccessibility = pIntegration->accessibility())
            pAccessibility->setActive(bActive);
    }
}

// The current cell moved one row down, followed by what comes once the move has returned (the
// notification, and with assistive technology active its focus and selection events made by
// the table's accessible interface); argument 1 with accessibility active. bWholeMove: the
// keyboard's move (MoveToCell: selection emptied, cell selected and scrolled into view);
// otherwise only the current cell set, which leaves the accessible side's own cost.
void MoveCurrentCellAt(benchmark::State &state, bool bWholeMove)
{
    const bool bActive = state.range(0) != 0;
    CWorkbook &workbook = LargestWorkbook();
    auto table = MakeBenchTable(workbook);
    table->show();
    table->activateWindow();
    QCoreApplication::processEvents();
    table->setFocus();
    SetAccessibilityActive(bActive);
    if (QAccessible::isActive() != bActive) {
        state.SkipWithError("accessibility cannot be switched on this platform");
        return;
    }
    // Events go nowhere: what is measured is the table's side of them.
    const QAccessible::UpdateHandler previous =
        QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
    table->LoadRows(kLargestWorkbook / 2, 1, false);
    QCoreApplication::sendPostedEvents();
    int row = kLargestWorkbook / 2;
    for (auto _ : state) {
        if (bWholeMove)
            table->MoveToCell(++row, 1);
        else
            table->SetCurrentCell(++row, 1, true);
        QCoreApplication::sendPostedEvents(table.get());
    }
    QAccessible::installUpdateHandler(previous);
    SetAccessibilityActive(false);
    state.counters["rows"] = table->GetRowCount();
    state.counters["focused"] = table->hasFocus() ? 1 : 0;
}

void MoveCurrentCell(benchmark::State &state)
{
    MoveCurrentCellAt(state, true);
}
BENCHMARK(MoveCurrentCell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void SetCurrentCellWithEvents(benchmark::State &state)
{
    MoveCurrentCellAt(state, false);
}
BENCHMARK(SetCurrentCellWithEvents)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
