// The misspelled words of the cells the table paints, kept by cell text: a text is checked
// the first time a cell showing it is painted, and the marks are reused until the spelling
// changes (a word ignored or added, the options). Rows that are never painted are never
// checked. With the words go the places their lines were drawn, so that a repaint does not
// measure the text again.
#pragma once

#include "spelling/spellwords.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class CSpellChecker;

struct CSpellMarks
{
    // The part [m_nFrom, m_nTo) of a misspelled word on the line that starts at m_nLineStart:
    // its left edge from the line's left, and its width, in the table's font.
    struct CSpan
    {
        int m_nLineStart = 0;
        int m_nFrom = 0;
        int m_nTo = 0;
        int m_nLeft = 0;
        int m_nWidth = 0;
    };

    std::vector<CSpellWord> m_words;
    std::vector<CSpan> m_spans;
};

class CSpellMarkCache
{
public:
    // The misspelled words of text, or null when it has none or spelling is off.
    CSpellMarks *Get(const QString &text);
    // How many distinct texts have been checked since the cache last started over.
    qsizetype GetTextCount() const { return m_marks.size(); }
    // Forgets where the words were drawn (the font changed); the words stay.
    void ForgetSpans();

private:
    // Past this many texts the cache starts over, so that scrolling through a large
    // workbook does not keep every text it passed.
    static constexpr qsizetype kMaxTexts = 20000;

    QHash<QString, CSpellMarks> m_marks;
    std::shared_ptr<CSpellChecker> m_checker;
    quint64 m_nRevision = ~quint64(0);
};
