// The edit pane under the table: what one keystroke costs the window thread on a cell of
// 10000 characters, with spelling on and off. A keystroke is the key press and release as
// the window delivers them, then everything the window thread does before it waits for the
// next event (the repaint of the pane among it); the spelling check after the pause runs on
// a thread of its own and is measured in bench_spelling.
#include "support/benchdata.h"

#include "edit/celledit.h"
#include "edit/panespelling.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

// Waits until the pane has checked its text, so that the marks are there as while a user
// types.
void WaitForMarks(CCellEdit &edit)
{
    QDeadlineTimer deadline(10000);
    while (edit.GetSpelling()->IsChecking() && !deadline.hasExpired()) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// One keystroke: a letter typed or taken back by Backspace, then the events it posted (the
// pane's repaint among them).
Q_NEVER_INLINE void TypeKey(CCellEdit &edit, bool bAdd)
{
    const int key = bAdd ? Qt::Key_A : Qt::Key_Backspace;
    const QString text = bAdd ? QStringLiteral("a") : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);
    QApplication::sendEvent(&edit, &release);
    QApplication::processEvents();
}

// Typing in the middle of 10000 characters of English with tags, entities, some Japanese
// and misspellings; range(0) spelling on, range(1) line breaks every few sentences (else
// one paragraph of 10000 characters).
void KeystrokeInATenThousandCharacterCell(benchmark::State &state)
{
    const bool bSpelling = state.range(0) != 0;
    const bool bLines = state.range(1) != 0;
    if (!UseSpelling(bSpelling)) {
        state.SkipWithError("no spelling dictionary is installed");
        return;
    }
    static const QStringList words = InstalledEnglishWords();
    CCellEdit edit;
    edit.resize(800, 300);
    edit.show();
    edit.setFocus();
    edit.SetText(MakeLongCellText(words, 10000, bLines));
    edit.SetSel(5000, 5000);
    WaitForMarks(edit);
    QApplication::processEvents();
    const qsizetype nMarks = edit.GetSpelling()->GetMarks().size();
    bool bAdd = true;
    for (auto _ : state) {
        TypeKey(edit, bAdd);
        bAdd = !bAdd;
    }
    state.counters["marks"] = double(nMarks);
    state.counters["blocks"] = double(edit.document()->blockCount());
}
BENCHMARK(KeystrokeInATenThousandCharacterCell)
    ->ArgNames({"spelling", "lines"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

} // namespace
