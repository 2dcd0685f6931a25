// Generated material for the benchmarks: mixed Japanese and Latin text and workbooks of
// any size, the same for every run (fixed seed).
#pragma once

#include <QString>

#include <memory>

class CWorkbook;

// About nLength UTF-16 code units of mixed Japanese and Latin prose with some markup.
QString MakeMixedText(int nLength, unsigned seed = 1);

// One cell text of row nRow and column nColumn (short, sometimes with markup or a number).
QString MakeCellText(int nRow, int nColumn);

// A workbook of nCount sets built from MakeCellText, every seventh one bookmarked.
std::unique_ptr<CWorkbook> MakeWorkbook(int nCount);

// The largest workbook the file format allows.
constexpr int kLargestWorkbook = 524287;

// A workbook of kLargestWorkbook sets from MakeWorkbook, built once per program: it is the
// input, not what is measured.
CWorkbook &LargestWorkbook();
