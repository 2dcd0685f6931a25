/*
 * Answers lookups of texts by number from tables built into the program. The first lookup parses
 * the files of both languages into two hash tables that last for the run, and later ones only
 * search them. The language is decided anew at each lookup that names none, so SetUiLanguage
 * affects texts fetched afterwards, not those already shown.
 */
#include "platform/strings.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLocale>

#include <optional>

namespace {

std::optional<UiLanguage> g_forcedLanguage;

// Turns the C escapes of a table line into the characters they stand for.
QString Unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash that ends the text has nothing to escape and is kept; the length test also
        // stops the read below from passing the end.
        if (c != u'\\' || i + 1 == text.size()) {
            out.append(c);
            continue;
        }
        // Advancing i here consumes the escaped character, so two backslashes followed by n give
        // one backslash and an n, not a line break.
        const QChar e = text[++i];
        switch (e.unicode()) {
        case u'n': out.append(u'\n'); break;
        case u'r': out.append(u'\r'); break;
        case u't': out.append(u'\t'); break;
        default: out.append(e); break; // \\ and \"
        }
    }
    return out;
}

// Every table file "<area>.<lang>.txt" holds lines "NUMBER<TAB>text"; "#" starts a comment.
QHash<int, QString> LoadTables(const QString &suffix)
{
    QHash<int, QString> table;
    QDirIterator it(QStringLiteral(":/strings"), {QStringLiteral("*") + suffix});
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString content = QString::fromUtf8(file.readAll());
        for (QStringView line : QStringView(content).split(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype tab = line.indexOf(u'\t');
            // Skips lines with no tab (-1) and lines with nothing before it (0).
            if (tab <= 0)
                continue;
            bool ok = false;
            const int id = line.left(tab).toInt(&ok);
            // A number found twice keeps the text read last, across files too, so numbers must be
            // unique within a language. Only the first tab separates; later ones stay in the text.
            if (ok)
                table.insert(id, Unescape(line.mid(tab + 1)));
        }
    }
    return table;
}

const QHash<int, QString> &Table(UiLanguage language)
{
    static const QHash<int, QString> english = LoadTables(QStringLiteral(".en.txt"));
    static const QHash<int, QString> japanese = LoadTables(QStringLiteral(".ja.txt"));
    return language == UiLanguage::Japanese ? japanese : english;
}

} // namespace

UiLanguage CurrentUiLanguage()
{
    if (g_forcedLanguage)
        return *g_forcedLanguage;
    return QLocale::system().language() == QLocale::Japanese ? UiLanguage::Japanese
                                                              : UiLanguage::English;
}

void SetUiLanguage(UiLanguage language)
{
    g_forcedLanguage = language;
}

QString LoadString(int nId, UiLanguage language)
{
    // A number missing from the Japanese table gives an empty string; the English table is not
    // tried.
    return Table(language).value(nId);
}

QString LoadString(int nId)
{
    return LoadString(nId, CurrentUiLanguage());
}
