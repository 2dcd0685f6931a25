// Spelling over a whole workbook: every misspelled word of the chosen columns in table
// order (row by row, the columns in the order given), checked on every core, and the
// suggestions for each distinct misspelled word.
#pragma once

#include "spelling/spellwords.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class CSpellChecker;
class CWorkbook;

struct CMisspelling
{
    int m_nRow = 0;
    int m_nColumn = 0;
    CSpellWord m_word;
};

// The misspelled words of the columns of book, in table order.
std::vector<CMisspelling> FindWorkbookMisspellings(const CWorkbook &book, CSpellChecker &checker,
                                                   const std::vector<int> &columns);

// At most nMax suggestions for each of words (each distinct word asked once), computed on
// every core.
QHash<QString, QStringList> SuggestForWords(CSpellChecker &checker, const QStringList &words,
                                            int nMax);
