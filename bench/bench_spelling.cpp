// Spelling over the largest workbook: `tovarel-cli check --spelling` as a user runs it,
// beside `hunspell -l -d en_US` over the same cells' text exported as plain text, in the
// same run; the editor's pass over the workbook in the process, with each distinct word's
// verdict already known (as after the first pass) and from a fresh checker; and the check of
// a cell of 10000 characters that follows a pause in typing in the edit pane (on a thread of
// its own; the keystroke itself is measured in bench_edit).
//
// Two workbooks: the benchmarks' usual one (mixed Japanese and English from a small word
// list) and one of English sentences drawn from the installed en_US word list, with a
// fixed set of misspellings. `hunspell` is the package of that name.
#include "support/benchdata.h"

#include "spelling/spellchecker.h"
#include "spelling/workbookspelling.h"
#include "text/htmlscan.h"
#include "workbook/workbook.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

const QString kLanguage = QStringLiteral("en_US");

// A workbook of kLargestWorkbook sets of English sentences; 200 misspellings (two letters
// swapped) recur among the words, about one word in forty.
std::unique_ptr<CWorkbook> MakeEnglishWorkbook()
{
    const QStringList words = InstalledEnglishWords();
    if (words.isEmpty())
        return nullptr;
    std::mt19937 random(7);
    QStringList typos;
    while (typos.size() < 200) {
        QString word = words[int(random() % words.size())];
        if (word.size() < 5)
            continue;
        std::swap(word[1], word[2]);
        typos << word;
    }
    const auto sentence = [&](int nWords) {
        QString text;
        for (int i = 0; i < nWords; ++i) {
            if (i)
                text += u' ';
            text += random() % 40 == 0 ? typos[int(random() % typos.size())]
                                       : words[int(random() % words.size())];
        }
        if (!text.isEmpty())
            text[0] = text[0].toUpper();
        return text + u'.';
    };
    auto book = std::make_unique<CWorkbook>();
    book->ReserveQSets(kLargestWorkbook);
    for (int row = 0; row < kLargestWorkbook; ++row)
        book->AppendReadQSet(std::make_unique<CQSet>(
            sentence(6), sentence(4), row % 3 == 0 ? sentence(5) : QString(), QString()));
    return book;
}

// The two workbooks saved once per program, as HTML workbooks and as the plain text of
// their cells (one cell a line, markup removed) for hunspell.
struct CSavedWorkbook
{
    QString m_strBook;
    QString m_strText;
    QString m_strError;
};

const CSavedWorkbook &Saved(int nWhich)
{
    static QTemporaryDir dir;
    static CSavedWorkbook saved[2];
    CSavedWorkbook &entry = saved[nWhich];
    if (!entry.m_strBook.isEmpty() || !entry.m_strError.isEmpty())
        return entry;
    std::unique_ptr<CWorkbook> english;
    CWorkbook *book = &LargestWorkbook();
    if (nWhich == 1) {
        english = MakeEnglishWorkbook();
        if (!english) {
            entry.m_strError = QStringLiteral("no /usr/share/hunspell/en_US.dic");
            return entry;
        }
        book = english.get();
    }
    const QString name = nWhich == 0 ? QStringLiteral("mixed") : QStringLiteral("english");
    entry.m_strBook = dir.filePath(name + QStringLiteral(".html"));
    entry.m_strText = dir.filePath(name + QStringLiteral(".txt"));
    const QString oldPath = book->GetPath();
    book->SetPath(entry.m_strBook);
    CChangedInfoArray changed[kColumnCount];
    CWorkbook::CSaveOptions options;
    if (!book->Save(changed[0], changed[1], changed[2], changed[3], entry.m_strError, options))
        return entry;
    book->SetPath(oldPath);
    QString text;
    for (const auto &set : book->GetQSets()) {
        for (int column = 0; column < kColumnCount; ++column) {
            text += HtmlToPlainText(set->GetText(column));
            text += u'\n';
        }
    }
    QFile file(entry.m_strText);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        entry.m_strError = QStringLiteral("cannot write ") + entry.m_strText;
    return entry;
}

// Runs program with args, its output thrown away; the error text, or empty.
QString RunQuietly(const QString &program, const QStringList &args, int nExpectedMax)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() > nExpectedMax)
        return program + QStringLiteral(": ") + process.errorString() + u' ' +
               QString::fromUtf8(process.readAllStandardError());
    return {};
}

void CliCheckSpelling(benchmark::State &state)
{
    const CSavedWorkbook &saved = Saved(int(state.range(0)));
    if (!saved.m_strError.isEmpty()) {
        state.SkipWithError(saved.m_strError.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        // Exit code 3: misspelled words were found.
        const QString error = RunQuietly(QStringLiteral(TOVAREL_CLI_PATH),
                                         {QStringLiteral("check"), QStringLiteral("--spelling"),
                                          QStringLiteral("--language"), kLanguage, saved.m_strBook},
                                         3);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(CliCheckSpelling)
    ->ArgName("english")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void HunspellList(benchmark::State &state)
{
    const CSavedWorkbook &saved = Saved(int(state.range(0)));
    const QString hunspell = QStandardPaths::findExecutable(QStringLiteral("hunspell"));
    if (hunspell.isEmpty() || !saved.m_strError.isEmpty()) {
        state.SkipWithError(hunspell.isEmpty() ? "no hunspell program (package hunspell)"
                                               : saved.m_strError.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const QString error = RunQuietly(
            hunspell, {QStringLiteral("-l"), QStringLiteral("-d"), kLanguage, saved.m_strText}, 0);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(HunspellList)
    ->ArgName("english")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// The pass over the usual workbook in the process, every core: with a fresh checker (each
// distinct word asked once) and with one that knows every verdict already.
void FindMisspellingsInTheLargestWorkbook(benchmark::State &state)
{
    const bool warm = state.range(0) != 0;
    CWorkbook &book = LargestWorkbook();
    CSpellChecker warmChecker(kLanguage);
    if (!warmChecker.IsAvailable()) {
        state.SkipWithError("no en_US dictionary");
        return;
    }
    if (warm)
        FindWorkbookMisspellings(book, warmChecker, {0, 1, 2, 3});
    size_t found = 0;
    for (auto _ : state) {
        if (warm) {
            found = FindWorkbookMisspellings(book, warmChecker, {0, 1, 2, 3}).size();
        } else {
            CSpellChecker fresh(kLanguage);
            found = FindWorkbookMisspellings(book, fresh, {0, 1, 2, 3}).size();
        }
    }
    state.counters["misspelled"] = double(found);
}
BENCHMARK(FindMisspellingsInTheLargestWorkbook)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// 10000 characters of English with misspellings, as in a long cell.
QString LongEnglishCell()
{
    const QStringList words = InstalledEnglishWords();
    QString text;
    std::mt19937 random(3);
    while (text.size() < 10000) {
        QString word =
            words.isEmpty() ? QStringLiteral("word") : words[int(random() % words.size())];
        if (random() % 20 == 0 && word.size() > 4)
            std::swap(word[1], word[2]);
        text += word + u' ';
    }
    text.truncate(10000);
    return text;
}

// The check of that cell after the pause, as the pane's thread runs it (verdicts known).
void CheckATenThousandCharacterCell(benchmark::State &state)
{
    CSpellChecker checker(kLanguage);
    if (!checker.IsAvailable()) {
        state.SkipWithError("no en_US dictionary");
        return;
    }
    const QString text = LongEnglishCell();
    size_t found = checker.FindMisspelled(text).size();
    for (auto _ : state)
        found = checker.FindMisspelled(text).size();
    state.counters["misspelled"] = double(found);
}
BENCHMARK(CheckATenThousandCharacterCell)->Unit(benchmark::kMillisecond);

} // namespace
