// Cells that a spreadsheet program would run as a formula when it opens a delimited file: a
// workbook from someone else may carry "=HYPERLINK(...)" or "@SUM(...)" in a cell. Such a
// cell is written with a leading apostrophe, which spreadsheets read as "this is text".
#pragma once

#include <QString>
#include <QStringView>

// Whether field begins as a formula does (=, +, -, @, a tab or a carriage return) and is
// not a plain number: "-3" and "+1.5" are numbers to a spreadsheet, not formulas.
bool IsFormulaLike(QStringView field);

// "'" + field when field is formula-like, else field as it is.
QString GuardFormula(QString field);
