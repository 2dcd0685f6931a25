#include "spelling/spellwords.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace {

// Blanks out [start, end) so that the word finder sees a separator there.
void Blank(QString &text, int start, int end)
{
    for (int i = start; i < end; ++i)
        text[i] = u' ';
}

// Tags ("<", then anything but "<" and ">", then ">") and entities ("&name;", "&#123;",
// "&#x1F;") are hidden; a "<" or "&" that starts neither stays text.
void HideMarkup(QString &text)
{
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        // "<" starts a tag only before a name, "/", "!" or "?", as in HTML: "a < b" is text.
        if (c == u'<' && i + 1 < n &&
            (text[i + 1].isLetter() || text[i + 1] == u'/' || text[i + 1] == u'!' ||
             text[i + 1] == u'?')) {
            int j = i + 1;
            while (j < n && text[j] != u'<' && text[j] != u'>')
                ++j;
            if (j < n && text[j] == u'>') {
                Blank(text, i, j + 1);
                i = j;
            }
        } else if (c == u'&') {
            int j = i + 1;
            if (j < n && text[j] == u'#')
                ++j;
            const int nameStart = j;
            while (j < n && j - nameStart < 32 && text[j].unicode() < 128 &&
                   text[j].isLetterOrNumber())
                ++j;
            if (j > nameStart && j < n && text[j] == u';') {
                Blank(text, i, j + 1);
                i = j;
            }
        }
    }
}

bool StartsWithNoCase(QStringView text, QLatin1StringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// A run of text without spaces that is an address rather than words: a URL with a scheme,
// one starting "www.", or a mail address.
bool IsAddress(QStringView token)
{
    if (token.contains(QLatin1StringView("://")) ||
        StartsWithNoCase(token, QLatin1StringView("www.")) ||
        StartsWithNoCase(token, QLatin1StringView("mailto:")))
        return true;
    const qsizetype at = token.indexOf(u'@');
    return at > 0 && token.indexOf(u'.', at) > at + 1;
}

// Hides every address among the runs of text between spaces (markup already hidden).
void HideAddresses(QString &text)
{
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        int j = i;
        while (j < n && !text[j].isSpace())
            ++j;
        if (j > i && IsAddress(QStringView(text).mid(i, j - i)))
            Blank(text, i, j);
        i = j;
    }
}

bool IsEastAsianScript(QChar::Script script)
{
    return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
           script == QChar::Script_Katakana || script == QChar::Script_Hangul ||
           script == QChar::Script_Bopomofo;
}

// Whether the dictionary is asked about the word: no digit, no full-width form (Japanese
// typography), at least one letter of the dictionary's script and no letter of another.
bool IsCheckable(QStringView word, QChar::Script script)
{
    bool hasScriptLetter = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t code = word[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(word[i], word[i + 1]);
            ++i;
        }
        if (QChar::isDigit(code) || QChar::category(code) == QChar::Number_Letter ||
            QChar::category(code) == QChar::Number_Other)
            return false;
        if (code >= 0xFF00 && code <= 0xFFEF)
            return false;
        if (!QChar::isLetter(code))
            continue;
        const QChar::Script letterScript = QChar::script(code);
        if (letterScript == QChar::Script_Common || letterScript == QChar::Script_Inherited)
            continue;
        if (script == QChar::Script_Unknown ? IsEastAsianScript(letterScript)
                                            : letterScript != script)
            return false;
        hasScriptLetter = true;
    }
    return hasScriptLetter;
}

} // namespace

QChar::Script ScriptOfLanguage(const QString &language)
{
    switch (QLocale(language).script()) {
    case QLocale::LatinScript:
        return QChar::Script_Latin;
    case QLocale::CyrillicScript:
        return QChar::Script_Cyrillic;
    case QLocale::GreekScript:
        return QChar::Script_Greek;
    case QLocale::ArabicScript:
        return QChar::Script_Arabic;
    case QLocale::HebrewScript:
        return QChar::Script_Hebrew;
    case QLocale::ArmenianScript:
        return QChar::Script_Armenian;
    case QLocale::GeorgianScript:
        return QChar::Script_Georgian;
    case QLocale::DevanagariScript:
        return QChar::Script_Devanagari;
    case QLocale::ThaiScript:
        return QChar::Script_Thai;
    default:
        return QChar::Script_Unknown;
    }
}

std::vector<CSpellWord> FindSpellWords(QStringView text, QChar::Script script)
{
    std::vector<CSpellWord> words;
    if (text.isEmpty())
        return words;
    QString visible = text.toString();
    HideMarkup(visible);
    HideAddresses(visible);

    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, visible);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        const QStringView piece = QStringView(visible).mid(start, end - start);
        if (IsCheckable(piece, script))
            words.push_back({int(start), int(end - start)});
        start = end;
    }
    return words;
}
