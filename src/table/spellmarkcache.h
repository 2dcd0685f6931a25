// The misspelled words of the cells the table paints, kept by cell text: a text is checked
// the first time a cell showing it is painted, and the marks are reused until the spelling
// changes (a word ignored or added, the options). Rows that are never painted are never
// checked.
#pragma once

#include "spelling/spellwords.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class CSpellChecker;

class CSpellMarkCache
{
public:
    // The misspelled words of text, or null when it has none or spelling is off.
    const std::vector<CSpellWord> *Get(const QString &text);
    // How many distinct texts have been checked since the cache last started over.
    qsizetype GetTextCount() const { return m_marks.size(); }

private:
    // Past this many texts the cache starts over, so that scrolling through a large
    // workbook does not keep every text it passed.
    static constexpr qsizetype kMaxTexts = 20000;

    QHash<QString, std::vector<CSpellWord>> m_marks;
    std::shared_ptr<CSpellChecker> m_checker;
    quint64 m_nRevision = ~quint64(0);
};
