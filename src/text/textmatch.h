// Text comparison primitives shared by searching, the duplicate check and sorting:
// ASCII-case-insensitive finding, the case/width/kana folding that decides equality when
// case is ignored, whole-word tests by character class, the number-aware comparison and
// the foldings that build sort keys. Positions and lengths count UTF-16 code units.
#pragma once

#include <QString>
#include <QStringView>

// White space wherever the program trims or splits text: the C0 separators, U+0085 and the
// Unicode space, line and paragraph separators (U+00A0 and U+3000 included).
inline bool IsWhiteSpace(QChar ch)
{
    return ch.isSpace();
}

// The leading number of text as the C library's wcstol reads it in base 10: white space, an
// optional sign, digits; 0 without digits; saturated at the range of a 64-bit long.
qint64 LeadingNumber(QStringView text);

// First position p >= nFrom of pattern in text, ASCII case ignored; -1 when there is none
// or text is empty; 0 when pattern is empty.
int FindNoCase(QStringView text, int nFrom, QStringView pattern);

// True when no word boundary lies between the adjacent characters ch1 and ch2.
bool IsSameWordClass(QChar ch1, QChar ch2);

// The character that stands for ch when case, width and kana type are ignored. Searching
// and the duplicate check both decide "equal ignoring case" by comparing folded characters.
QChar FoldForMatch(QChar ch);
QString FoldForMatch(QStringView text);

// The key under which two whole texts are equal ignoring case, width and kana type: the
// folded text in composed form, so that a half-width voiced pair ("ｶﾞ") equals the single
// voiced katakana ("ガ"). The duplicate check groups cells by this key.
QString FoldForEquality(QStringView text);

// Whether pattern matches text at nPos (nPos + pattern length must fit into text).
bool MatchAt(QStringView text, int nPos, QStringView pattern, bool bIgnoreCase, bool bWholeWord);

// Next match at or after nFrom (forward) or at or before nFrom (backward); -1 when none.
int FindMatch(QStringView text, int nFrom, QStringView pattern, bool bIgnoreCase,
              bool bWholeWord, bool bForward);

// Negative, zero or positive as a sorts before, with or after b; digit runs compare by value.
int NaturalCompare(QStringView a, QStringView b, bool bIgnoreCase);

// Removes trailing white space and every run of white space directly before a line break.
void TrimBeforeBreaks(QString &text);

// Full-width ASCII and the ideographic space to ASCII, half-width katakana to full width.
QString WidthFold(const QString &text);

// Hiragana to katakana, then small, voiced and archaic kana to their plain katakana.
QString KanaFold(const QString &text);
