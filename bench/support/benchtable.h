// The table of the benchmarks that measure it: the size of a maximised editor's upper pane,
// set up as the main view does (its rows not yet loaded).
#pragma once

#include "table/tablectrl.h"

#include <QFont>

#include <memory>

inline std::unique_ptr<CTableCtrl> MakeBenchTable(CWorkbook &workbook)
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
