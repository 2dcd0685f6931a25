// Finding the words of a cell's text that spelling looks at: the text a reader sees, so
// nothing inside tags or entities, split where QTextBoundaryFinder puts word boundaries,
// leaving out words with digits, URLs and mail addresses, and words in another script than
// the dictionary's (Japanese kana and kanji among them).
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <vector>

// A word inside a text, in UTF-16 code units.
struct CSpellWord
{
    int m_nStart = 0;
    int m_nLength = 0;

    int End() const { return m_nStart + m_nLength; }
    bool operator==(const CSpellWord &other) const = default;
};

// The script of the dictionary of a language tag such as "en_US" or "ru"; Script_Unknown
// when the language's script is not known, which then accepts every script but the
// Japanese, Chinese and Korean ones.
QChar::Script ScriptOfLanguage(const QString &language);

// The words of text (the HTML of a cell) that a dictionary of script is asked about, in
// order of position.
std::vector<CSpellWord> FindSpellWords(QStringView text, QChar::Script script);
