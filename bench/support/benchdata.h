// Generated material for the benchmarks: mixed Japanese and Latin text and workbooks of
// any size, the same for every run (fixed seed).
#pragma once

#include <QString>
#include <QStringList>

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

// The lower-case stems of the installed en_US Hunspell word list, or nothing when it is
// missing (package hunspell-en-us).
QStringList InstalledEnglishWords();

// About nLength UTF-16 code units of a long cell as a teacher writes one: English sentences
// drawn from words (about one word in twenty misspelled), some bold, italic and coloured
// words, <br> tags, entities and a few Japanese words. With bLines, every few sentences end
// in a CR LF line break; without, the text is one paragraph.
QString MakeLongCellText(const QStringList &words, int nLength, bool bLines);

// Spelling on or off in settings of the benchmark's own: the user's settings file is never
// touched. False when spelling was asked for and no dictionary is installed.
bool UseSpelling(bool bOn);
