// The table over the largest workbook: rebuilding and measuring every row, repainting the
// visible area anywhere in the table, and one edit of many cells with its undo.
#include "support/benchdata.h"
#include "support/benchtable.h"

#include "table/tablectrl.h"
#include "workbook/workbook.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <benchmark/benchmark.h>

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

// One full repaint of the visible area with the table scrolled to the given row.
void PaintAt(benchmark::State &state, bool bEnd)
{
    CWorkbook &workbook = LargestWorkbook();
    auto table = MakeBenchTable(workbook);
    table->LoadRows(0, 0, false);
    const int row = bEnd ? table->GetRowCount() - 1 : table->GetRowCount() / 2;
    table->MoveToCell(row, 1);
    QImage image(table->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        table->render(&image);
    int offset = 0;
    state.counters["topRow"] = table->TopRow(offset);
}

void PaintMiddle(benchmark::State &state)
{
    PaintAt(state, false);
}
BENCHMARK(PaintMiddle)->Unit(benchmark::kMillisecond);

void PaintEnd(benchmark::State &state)
{
    PaintAt(state, true);
}
BENCHMARK(PaintEnd)->Unit(benchmark::kMillisecond);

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
