#include "text/textmatch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace {

// Half-width katakana U+FF66..U+FF9D and the full-width katakana Unicode decomposes them to.
constexpr char16_t kHalfToFullKatakana[] = {
    0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, // FF66
    0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, // FF70
    0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, // FF7A
    0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, // FF84
    0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, // FF8E
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3,                                 // FF98
};
constexpr char16_t kHalfKatakanaFirst = 0xFF66;
constexpr char16_t kHalfKatakanaLast = 0xFF9D;
constexpr char16_t kHalfVoicedMark = 0xFF9E;
constexpr char16_t kHalfSemiVoicedMark = 0xFF9F;

char16_t HalfToFullKatakana(char16_t ch)
{
    return kHalfToFullKatakana[ch - kHalfKatakanaFirst];
}

// The full-width voiced katakana for a half-width katakana followed by a sound mark, or 0
// when the pair is not one of the 26 that join.
char16_t JoinVoicedPair(char16_t base, char16_t mark)
{
    if (mark == kHalfVoicedMark) {
        if (base == 0xFF73) // ｳﾞ
            return 0x30F4;
        if ((base >= 0xFF76 && base <= 0xFF84) || (base >= 0xFF8A && base <= 0xFF8E))
            return HalfToFullKatakana(base) + 1;
    } else if (mark == kHalfSemiVoicedMark) {
        if (base >= 0xFF8A && base <= 0xFF8E)
            return HalfToFullKatakana(base) + 2;
    }
    return 0;
}

char16_t WidthFoldChar(char16_t ch)
{
    if (ch == 0x3000)
        return 0x0020;
    if (ch >= 0xFF01 && ch <= 0xFF5E)
        return ch - 0xFEE0;
    if (ch >= kHalfKatakanaFirst && ch <= kHalfKatakanaLast)
        return HalfToFullKatakana(ch);
    return ch;
}

// Katakana that the kana key folds to their plain form (small, voiced, archaic).
constexpr std::pair<char16_t, char16_t> kKanaFolding[] = {
    {u'ァ', u'ア'}, {u'ィ', u'イ'}, {u'ゥ', u'ウ'}, {u'ェ', u'エ'}, {u'ォ', u'オ'}, {u'ッ', u'ツ'},
    {u'ャ', u'ヤ'}, {u'ュ', u'ユ'}, {u'ョ', u'ヨ'}, {u'ヮ', u'ワ'}, {u'ヵ', u'カ'}, {u'ヶ', u'カ'},
    {u'ガ', u'カ'}, {u'ギ', u'キ'}, {u'グ', u'ク'}, {u'ゲ', u'ケ'}, {u'ゴ', u'コ'}, {u'ザ', u'サ'},
    {u'ジ', u'シ'}, {u'ズ', u'ス'}, {u'ゼ', u'セ'}, {u'ゾ', u'ソ'}, {u'ダ', u'タ'}, {u'ヂ', u'チ'},
    {u'ヅ', u'ツ'}, {u'デ', u'テ'}, {u'ド', u'ト'}, {u'バ', u'ハ'}, {u'パ', u'ハ'}, {u'ビ', u'ヒ'},
    {u'ピ', u'ヒ'}, {u'ブ', u'フ'}, {u'プ', u'フ'}, {u'ベ', u'ヘ'}, {u'ペ', u'ヘ'}, {u'ボ', u'ホ'},
    {u'ポ', u'ホ'}, {u'ヰ', u'イ'}, {u'ヱ', u'エ'}, {u'ヲ', u'オ'}, {u'ヴ', u'ウ'},
};

// Folds every BMP code unit once, so that the hot loops of searching and grouping cost a
// table look-up per character.
//  - width: U+3000 becomes a space; every character whose Unicode decomposition is tagged
//    <wide> or <narrow> (full-width ASCII U+FF01..FF5E, half-width katakana U+FF61..FF9F,
//    the full-width signs U+FFE0..FFE6, ...) becomes its single decomposed character;
//  - kana type: hiragana U+3041..3096 and the iteration marks U+309D..309E move up by 0x60
//    to katakana;
//  - case: Unicode simple case folding.
// Surrogates stay as they are, so characters outside the BMP compare by code unit.
const std::array<char16_t, 0x10000> &MatchFoldTable()
{
    static const std::array<char16_t, 0x10000> table = [] {
        std::array<char16_t, 0x10000> t{};
        for (uint32_t c = 0; c < 0x10000; ++c) {
            char16_t ch = char16_t(c);
            const QChar qc(ch);
            if (ch == 0x3000) {
                ch = 0x20;
            } else if (!qc.isSurrogate() && (qc.decompositionTag() == QChar::Wide
                                             || qc.decompositionTag() == QChar::Narrow)) {
                const QString d = qc.decomposition();
                if (d.size() == 1)
                    ch = d[0].unicode();
            }
            if ((ch >= 0x3041 && ch <= 0x3096) || ch == 0x309D || ch == 0x309E)
                ch += 0x60;
            if (!QChar(ch).isSurrogate())
                ch = QChar(ch).toCaseFolded().unicode();
            t[c] = ch;
        }
        return t;
    }();
    return table;
}

enum WordClass : uint8_t {
    Space = 1,
    Punct = 2,
    Digit = 4,
    Katakana = 8,
    Hiragana = 16,
    Ideograph = 32,
};

// The character classes that decide word boundaries:
//  - Space: QChar::isSpace (C0 separators, U+0085, Unicode Zs, Zl, Zp);
//  - Punct: Unicode punctuation (P*) and symbols (S*), full-width forms included;
//  - Digit: decimal digits (Nd), full-width digits included;
//  - Katakana: U+30A1..30FA and U+30FC..30FF (the prolonged sound mark belongs to the
//    word it lengthens), U+31F0..31FF, circled U+32D0..32FE, half-width U+FF66..FF9F;
//  - Hiragana: U+3041..3096 and the marks U+3099..309F;
//  - Ideograph: CJK unified ideographs U+3400..4DBF and U+4E00..9FFF, compatibility
//    ideographs U+F900..FAFF, and 々〆〇 (U+3005..3007), U+3021..3029, U+3038..303B.
uint8_t ClassOf(char16_t ch)
{
    const QChar qc(ch);
    uint8_t cls = 0;
    if (qc.isSpace())
        cls |= Space;
    if (qc.isPunct() || qc.isSymbol())
        cls |= Punct;
    if (qc.category() == QChar::Number_DecimalDigit)
        cls |= Digit;
    if ((ch >= 0x30A1 && ch <= 0x30FA) || (ch >= 0x30FC && ch <= 0x30FF)
        || (ch >= 0x31F0 && ch <= 0x31FF) || (ch >= 0x32D0 && ch <= 0x32FE)
        || (ch >= 0xFF66 && ch <= 0xFF9F))
        cls |= Katakana;
    if ((ch >= 0x3041 && ch <= 0x3096) || (ch >= 0x3099 && ch <= 0x309F))
        cls |= Hiragana;
    if ((ch >= 0x3400 && ch <= 0x4DBF) || (ch >= 0x4E00 && ch <= 0x9FFF)
        || (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0x3005 && ch <= 0x3007)
        || (ch >= 0x3021 && ch <= 0x3029) || (ch >= 0x3038 && ch <= 0x303B))
        cls |= Ideograph;
    return cls;
}

const std::array<uint8_t, 0x10000> &WordClassTable()
{
    static const std::array<uint8_t, 0x10000> table = [] {
        std::array<uint8_t, 0x10000> t{};
        for (uint32_t c = 0; c < 0x10000; ++c)
            t[c] = ClassOf(char16_t(c));
        return t;
    }();
    return table;
}

char16_t LowerAscii(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') ? char16_t(ch + 0x20) : ch;
}

bool IsAsciiDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool IsLineBreak(QChar ch)
{
    return ch == u'\r' || ch == u'\n';
}

bool StandsAlone(QStringView text, int nPos, int nLen)
{
    if (nPos > 0 && IsSameWordClass(text[nPos - 1], text[nPos]))
        return false;
    const int end = nPos + nLen;
    if (end < text.size() && IsSameWordClass(text[end - 1], text[end]))
        return false;
    return true;
}

} // namespace

int FindNoCase(QStringView text, int nFrom, QStringView pattern)
{
    if (text.isEmpty())
        return -1;
    if (pattern.isEmpty())
        return 0;
    const qsizetype last = text.size() - pattern.size();
    for (qsizetype p = qMax(nFrom, 0); p <= last; ++p) {
        qsizetype k = 0;
        while (k < pattern.size()
               && LowerAscii(text[p + k].unicode()) == LowerAscii(pattern[k].unicode()))
            ++k;
        if (k == pattern.size())
            return int(p);
    }
    return -1;
}

bool IsSameWordClass(QChar ch1, QChar ch2)
{
    const auto &table = WordClassTable();
    return table[ch1.unicode()] == table[ch2.unicode()];
}

QChar FoldForMatch(QChar ch)
{
    return QChar(MatchFoldTable()[ch.unicode()]);
}

QString FoldForMatch(QStringView text)
{
    const auto &table = MatchFoldTable();
    QString folded(text.size(), Qt::Uninitialized);
    QChar *out = folded.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(table[text[i].unicode()]);
    return folded;
}

QString FoldForEquality(QStringView text)
{
    QString folded = FoldForMatch(text);
    // Only combining marks (the sound marks of "ｶﾞ" among them) and conjoining Hangul jamo
    // change under composition; most texts hold neither and skip it.
    const bool mayCompose = std::any_of(folded.cbegin(), folded.cend(), [](QChar ch) {
        return ch.combiningClass() != 0 || (ch.unicode() >= 0x1100 && ch.unicode() <= 0x11FF);
    });
    return mayCompose ? folded.normalized(QString::NormalizationForm_C) : folded;
}

bool MatchAt(QStringView text, int nPos, QStringView pattern, bool bIgnoreCase, bool bWholeWord)
{
    const int len = int(pattern.size());
    if (nPos < 0 || nPos + len > text.size())
        return false;
    if (bIgnoreCase) {
        const auto &table = MatchFoldTable();
        for (int k = 0; k < len; ++k) {
            if (table[text[nPos + k].unicode()] != table[pattern[k].unicode()])
                return false;
        }
    } else if (text.mid(nPos, len) != pattern) {
        return false;
    }
    return !bWholeWord || StandsAlone(text, nPos, len);
}

int FindMatch(QStringView text, int nFrom, QStringView pattern, bool bIgnoreCase,
              bool bWholeWord, bool bForward)
{
    const int len = int(pattern.size());
    const int last = int(text.size()) - len;
    if (len == 0 || last < 0)
        return -1;
    const auto &table = MatchFoldTable();
    // Compare the first character cheaply before the full test at each position.
    const char16_t first = bIgnoreCase ? table[pattern[0].unicode()] : pattern[0].unicode();
    auto firstMatches = [&](int p) {
        const char16_t c = text[p].unicode();
        return (bIgnoreCase ? table[c] : c) == first;
    };
    if (bForward) {
        for (int p = qMax(nFrom, 0); p <= last; ++p) {
            if (firstMatches(p) && MatchAt(text, p, pattern, bIgnoreCase, bWholeWord))
                return p;
        }
    } else {
        for (int p = qMin(nFrom, last); p >= 0; --p) {
            if (firstMatches(p) && MatchAt(text, p, pattern, bIgnoreCase, bWholeWord))
                return p;
        }
    }
    return -1;
}

int NaturalCompare(QStringView a, QStringView b, bool bIgnoreCase)
{
    const qsizetype la = a.size();
    const qsizetype lb = b.size();
    if (la == 0)
        return int(-lb);
    if (a == b)
        return 0;
    auto mayStartNumber = [](QChar ch) { return ch == u' ' || IsAsciiDigit(ch); };
    qsizetype i = 0;
    qsizetype j = 0;
    while (j < lb) {
        // Plain characters: only a space or a digit on both sides can begin a number.
        if (!mayStartNumber(a[i]) || !mayStartNumber(b[j])) {
            const char16_t ca = a[i].unicode();
            const char16_t cb = b[j].unicode();
            if (ca != cb) {
                if (!bIgnoreCase)
                    return ca < cb ? -1 : 1;
                const int diff = int(LowerAscii(ca)) - int(LowerAscii(cb));
                if (diff != 0)
                    return diff;
            }
            ++i;
            ++j;
            if (i >= la)
                break;
            continue;
        }
        // Numbers: spaces before them are ignored when both sides have one here.
        qsizetype ni = i;
        qsizetype nj = j;
        while (ni < la && a[ni] == u' ')
            ++ni;
        while (nj < lb && b[nj] == u' ')
            ++nj;
        if (ni < la && nj < lb && IsAsciiDigit(a[ni]) && IsAsciiDigit(b[nj])) {
            double va = 0;
            double vb = 0;
            for (; ni < la && IsAsciiDigit(a[ni]); ++ni)
                va = va * 10 + (a[ni].unicode() - u'0');
            for (; nj < lb && IsAsciiDigit(b[nj]); ++nj)
                vb = vb * 10 + (b[nj].unicode() - u'0');
            if (va != vb)
                return va < vb ? -1 : 1;
            i = ni - 1;
            j = nj - 1;
        } else {
            const char16_t ca = a[i].unicode();
            const char16_t cb = b[j].unicode();
            if (bIgnoreCase) {
                const int diff = int(LowerAscii(ca)) - int(LowerAscii(cb));
                if (diff != 0)
                    return diff;
            } else if (ca != cb) {
                return ca < cb ? -1 : 1;
            }
        }
        ++i;
        ++j;
        if (i >= la)
            break;
    }
    return int((la - i) - (lb - j));
}

void TrimBeforeBreaks(QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && IsWhiteSpace(text[end - 1]))
        --end;
    text.truncate(end);

    // Find the first run that must go; most lines have none and are left untouched.
    qsizetype i = 0;
    for (; i + 1 < end; ++i) {
        if (IsWhiteSpace(text[i]) && !IsLineBreak(text[i]) && IsLineBreak(text[i + 1]))
            break;
    }
    if (i + 1 >= end)
        return;

    QString result;
    result.reserve(end);
    qsizetype pos = 0;
    while (pos < end) {
        if (IsWhiteSpace(text[pos]) && !IsLineBreak(text[pos])) {
            qsizetype runEnd = pos;
            while (runEnd < end && IsWhiteSpace(text[runEnd]) && !IsLineBreak(text[runEnd]))
                ++runEnd;
            if (runEnd == end || !IsLineBreak(text[runEnd]))
                result.append(QStringView(text).mid(pos, runEnd - pos));
            pos = runEnd;
        } else {
            result.append(text[pos]);
            ++pos;
        }
    }
    text = result;
}

QString WidthFold(const QString &text)
{
    const bool hasMarks = text.contains(QChar(kHalfVoicedMark))
                          || text.contains(QChar(kHalfSemiVoicedMark));
    // Most texts have nothing to fold: they are shared, not copied.
    if (!hasMarks && !text.isEmpty()
        && std::none_of(text.begin(), text.end(),
                        [](QChar ch) { return WidthFoldChar(ch.unicode()) != ch.unicode(); }))
        return text;
    QString result(text.size(), Qt::Uninitialized);
    QChar *out = result.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (hasMarks && i + 1 < text.size()) {
            const char16_t joined = JoinVoicedPair(ch, text[i + 1].unicode());
            if (joined != 0) {
                out[n++] = QChar(joined);
                ++i;
                continue;
            }
        }
        out[n++] = QChar(WidthFoldChar(ch));
    }
    result.truncate(n);
    return result;
}

QString KanaFold(const QString &text)
{
    static const std::array<char16_t, 0x100> table = [] {
        // Indexed by the low byte of U+30xx; 0 means "stays".
        std::array<char16_t, 0x100> t{};
        for (const auto &[from, to] : kKanaFolding)
            t[from - 0x3000] = to;
        return t;
    }();
    // Most texts hold no kana to fold: they are shared, not copied.
    const auto folds = [](QChar c) {
        const char16_t ch = c.unicode();
        return (ch >= 0x3041 && ch <= 0x3093)
               || (ch >= 0x3000 && ch <= 0x30FF && table[ch - 0x3000] != 0);
    };
    if (!text.isEmpty() && std::none_of(text.begin(), text.end(), folds))
        return text;
    QString result(text.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t ch = text[i].unicode();
        if (ch >= 0x3041 && ch <= 0x3093)
            ch += 0x60;
        if (ch >= 0x3000 && ch <= 0x30FF && table[ch - 0x3000] != 0)
            ch = table[ch - 0x3000];
        out[i] = QChar(ch);
    }
    return result;
}

qint64 LeadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // Accumulated as a negative number, whose range reaches one further, so that the
    // smallest long reads exactly; the test comes before the step, as signed overflow is
    // undefined. wcstol saturates.
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        if (value < (kMin + digit) / 10)
            return negative ? kMin : std::numeric_limits<qint64>::max();
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    return value == kMin ? std::numeric_limits<qint64>::max() : -value;
}
