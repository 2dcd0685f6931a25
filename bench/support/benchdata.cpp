/*
 * Builds repeatable benchmark input from a small word table, the system's word list and arithmetic
 * on row and column numbers. The two makers of long text seed a generator of their own on each
 * call, so equal arguments give equal text. Cell text uses no generator, so a cell does not depend
 * on which cells were made before it, and workbooks are put together from such cells. The largest
 * workbook and the settings folder are function statics, shared by all callers until the program
 * ends.
 */
#include "support/benchdata.h"

#include "spelling/spellsettings.h"

#include "workbook/workbook.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <random>

namespace {

const QStringList &Words()
{
    static const QStringList words = {
        QStringLiteral("the"),    QStringLiteral("question"),       QStringLiteral("answer"),
        QStringLiteral("Tokyo"),  QStringLiteral("photosynthesis"), QStringLiteral("item"),
        QStringLiteral("東京"),   QStringLiteral("ひらがな"),       QStringLiteral("カタカナ"),
        QStringLiteral("漢字"),   QStringLiteral("です。"),         QStringLiteral("ｶﾀｶﾅ"),
        QStringLiteral("ＡＢＣ"), QStringLiteral("<b>bold</b>"),    QStringLiteral("&amp;"),
        QStringLiteral("学校"),   QStringLiteral("がっこう"),       QStringLiteral("Newton"),
    };
    return words;
}

} // namespace

QString MakeMixedText(int nLength, unsigned seed)
{
    std::mt19937 random(seed);
    const QStringList &words = Words();
    QString text;
    // The longest word and a line break make 16 characters, so the overshoot before the cut fits
    // in the extra 32 and the buffer need not grow.
    text.reserve(nLength + 32);
    while (text.size() < nLength) {
        text += words[int(random() % words.size())];
        text += (random() % 11 == 0) ? QStringLiteral("\r\n") : QStringLiteral(" ");
    }
    text.truncate(nLength);
    return text;
}

QString MakeCellText(int nRow, int nColumn)
{
    const QStringList &words = Words();
    // Unsigned arithmetic wraps at high row numbers instead of overflowing. Cell (0, 0) has h = 0,
    // so it takes "the" twice, the number 0 and, as 0 % 13 is 0, a line break and "the" again.
    const unsigned h = unsigned(nRow) * 2654435761u + unsigned(nColumn) * 40503u;
    QString text = words[int(h % words.size())] + u' ' + words[int((h >> 8) % words.size())];
    if (nColumn == 0)
        text += u' ' + QString::number(nRow % 1000);
    if (h % 13 == 0)
        text += QStringLiteral("\r\n") + words[int((h >> 16) % words.size())];
    return text;
}

std::unique_ptr<CWorkbook> MakeWorkbook(int nCount)
{
    auto workbook = std::make_unique<CWorkbook>();
    workbook->ReserveQSets(size_t(nCount));
    for (int row = 0; row < nCount; ++row) {
        // Row 0 gets all four texts, row 3 lacks the fourth, and row 5 has the fourth but an empty
        // third.
        auto set = std::make_unique<CQSet>(MakeCellText(row, 0), MakeCellText(row, 1),
                                           row % 3 == 0 ? MakeCellText(row, 2) : QString(),
                                           row % 5 == 0 ? MakeCellText(row, 3) : QString());
        set->m_bBookmark = row % 7 == 0;
        workbook->AppendReadQSet(std::move(set));
    }
    return workbook;
}

CWorkbook &LargestWorkbook()
{
    // Built on the first call; changes one caller makes to it are seen by the next.
    static std::unique_ptr<CWorkbook> workbook = MakeWorkbook(kLargestWorkbook);
    return *workbook;
}

QStringList InstalledEnglishWords()
{
    QStringList words;
    QFile dic(QStringLiteral("/usr/share/hunspell/en_US.dic"));
    if (!dic.open(QIODevice::ReadOnly))
        return words;
    dic.readLine(); // the count
    while (!dic.atEnd()) {
        const QString line = QString::fromUtf8(dic.readLine()).trimmed();
        // Affix flags follow a slash, so "walk/S" gives "walk".
        const QString stem = line.section(u'/', 0, 0);
        if (!stem.isEmpty() && stem.at(0).isLower())
            words << stem;
    }
    return words;
}

QString MakeLongCellText(const QStringList &words, int nLength, bool bLines)
{
    std::mt19937 random(3);
    const auto word = [&] {
        QString w = words.isEmpty() ? QStringLiteral("word") : words[int(random() % words.size())];
        // The draw comes before the length test, so short words use up a number too; exchanging
        // the tests would change the text that follows. "question" becomes "qeustion".
        if (random() % 20 == 0 && w.size() > 4)
            std::swap(w[1], w[2]);
        return w;
    };
    static const QStringList japanese = {QStringLiteral("東京"), QStringLiteral("ひらがな"),
                                         QStringLiteral("学校"), QStringLiteral("カタカナ")};
    QString text;
    text.reserve(nLength + 64);
    int nSentence = 0;
    while (text.size() < nLength) {
        const int nWords = 6 + int(random() % 10);
        for (int i = 0; i < nWords; ++i) {
            QString w = word();
            // Must come before the switch, or the capital would be lost on a tag's bracket. It
            // needs a non-empty word, so words must hold no empty strings.
            if (i == 0)
                w[0] = w[0].toUpper();
            switch (random() % 24) {
            case 0:
                w = QStringLiteral("<b>") + w + QStringLiteral("</b>");
                break;
            case 1:
                w = QStringLiteral("<i>") + w + QStringLiteral("</i>");
                break;
            case 2:
                w = QStringLiteral("<font color=\"#c00000\">") + w + QStringLiteral("</font>");
                break;
            case 3:
                w += QStringLiteral(" &amp;");
                break;
            case 4:
                w += u' ' + japanese[int(random() % japanese.size())];
                break;
            default:
                break;
            }
            text += w;
            text += i + 1 < nWords ? u' ' : u'.';
        }
        ++nSentence;
        if (nSentence % 4 == 0)
            text += bLines ? QStringLiteral("\r\n") : QStringLiteral("<br>");
        else
            text += u' ';
    }
    // The length is tested only between sentences, so the last one can run over; the cut may fall
    // inside a word or a tag.
    text.truncate(nLength);
    return text;
}

bool UseSpelling(bool bOn)
{
    static QTemporaryDir settingsHome;
    // Set before the settings are stored and reloaded, so that both work in the temporary folder.
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
    StoreSpellSettings(bOn, QStringLiteral("en_US"));
    ReloadSpellSettings();
    return !bOn || GetActiveSpellChecker() != nullptr;
}
