// The table over the largest workbook: rebuilding and measuring every row, repainting the
// visible area anywhere in the table, and one edit of many cells with its undo.
#include "support/benchdata.h"

#include "table/tablectrl.h"
#include "workbook/workbook.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// The workbook is built once: it is the input, not what is measured.
CWorkbook &LargestWorkbook()
{
    static std::unique_ptr<CWorkbook> workbook = MakeWorkbook(kLargestWorkbook);
    return *workbook;
}

// A table the size of a maximised editor's upper pane, set up as the main view does.
std::unique_ptr<CTableCtrl> MakeTable(CWorkbook &workbook)
{
    auto table = std::make_unique<CTableCtrl>(&workbook);
    table->resize(1600, 700);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    table->SetFont(font, false);
    for (int id = 5100; id <= 5103; ++id)
        table->AddColumn(id, 200);
    return table;
}

void LoadRows(benchmark::State &state)
{
    CWorkbook &workbook = LargestWorkbook();
    auto table = MakeTable(workbook);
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
    auto table = MakeTable(workbook);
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
    auto table = MakeTable(workbook);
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
    auto table = MakeTable(workbook);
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
    auto table = MakeTable(workbook);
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
