// What the Check Spelling dialog asks of the window that owns it: the walk through the
// table's cells and the changes, run on the table by the owner.
#pragma once

#include <QString>
#include <QStringList>

// A misspelled word found in a cell: where it is, and the cell's text it was found in.
struct CSpellFinding
{
    int m_nRow = -1;
    int m_nCol = -1;
    int m_nStart = 0;
    int m_nLength = 0;
    QString m_strWord;
    QString m_strCellText;
};

class CSpellTarget
{
public:
    virtual ~CSpellTarget() = default;

    // The next misspelled word in table order in the columns flagged in pColumns (kColumnCount
    // flags), after the last one found (the first time: from the start of the current cell).
    // Makes its cell the current one. False at the end of the workbook.
    virtual bool FindNextMisspelling(const bool *pColumns, CSpellFinding &found) = 0;
    // Up to five replacements for word.
    virtual QStringList Suggest(const QString &word) = 0;
    // The word found last, as it is spelled, for the rest of the session / for good.
    virtual void IgnoreAll(const QString &word) = 0;
    virtual void AddToDictionary(const QString &word) = 0;
    // Replaces the word found last by strReplacement: one step of the table's undo.
    virtual bool Change(const CSpellFinding &found, const QString &strReplacement) = 0;
    // Replaces the word everywhere in the columns flagged: one step however many cells.
    // Gives the number of words replaced.
    virtual int ChangeAll(const bool *pColumns, const CSpellFinding &found,
                          const QString &strReplacement) = 0;
    // Read-only workbooks allow Ignore and Add only.
    virtual bool IsReadOnly() const = 0;
};
