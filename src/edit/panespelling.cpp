#include "edit/panespelling.h"

#include "platform/resource.h"
#include "platform/strings.h"
#include "spelling/spellchecker.h"
#include "spelling/spellnotifier.h"
#include "spelling/spellsettings.h"

#include <QAction>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QTextCharFormat MisspelledFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

} // namespace

CPaneSpelling::CPaneSpelling(QPlainTextEdit *pPane) : QObject(pPane), m_pPane(pPane)
{
    m_pool.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPauseMs);
    connect(&m_timer, &QTimer::timeout, this, &CPaneSpelling::StartCheck);
    connect(pPane->document(), &QTextDocument::contentsChanged, this, &CPaneSpelling::Restart);
    // Scrolling, typing and a new width change which lines are in view.
    connect(pPane, &QPlainTextEdit::updateRequest, this, [this] { ShowVisibleMarks(); });
    // Another window ignored or added a word, or the options changed: check again now.
    connect(&CSpellNotifier::Instance(), &CSpellNotifier::changed, this, [this] {
        ++m_nRevision;
        m_timer.stop();
        StartCheck();
    });
}

CPaneSpelling::~CPaneSpelling()
{
    m_pool.waitForDone();
}

void CPaneSpelling::Restart()
{
    ++m_nRevision;
    m_timer.start();
}

void CPaneSpelling::StartCheck()
{
    const std::shared_ptr<CSpellChecker> checker = GetActiveSpellChecker();
    if (!checker) {
        ApplyMarks({});
        return;
    }
    // The document's own text: one character per line break, so positions are the
    // document's positions.
    const QString text = m_pPane->document()->toRawText();
    const quint64 nRevision = m_nRevision;
    ++m_nRunning;
    m_pool.start([this, checker, text, nRevision] {
        std::vector<QPair<int, int>> marks;
        for (const CSpellWord &word : checker->FindMisspelled(text))
            marks.push_back({word.m_nStart, word.End()});
        // The pool's destructor waits for this task, so the object is still there.
        QMetaObject::invokeMethod(
            this, [this, nRevision, marks] { OnCheckDone(nRevision, marks); },
            Qt::QueuedConnection);
    });
}

void CPaneSpelling::OnCheckDone(quint64 nRevision, const std::vector<QPair<int, int>> &marks)
{
    --m_nRunning;
    // A check of an older text is dropped: the check waiting for the pause brings new marks.
    if (nRevision == m_nRevision)
        ApplyMarks(marks);
}

void CPaneSpelling::ApplyMarks(const std::vector<QPair<int, int>> &marks)
{
    if (marks.empty() && m_marks.isEmpty())
        return;
    m_marks.clear();
    QTextDocument *document = m_pPane->document();
    for (const QPair<int, int> &mark : marks) {
        QTextCursor cursor(document);
        cursor.setPosition(mark.first);
        cursor.setPosition(mark.second, QTextCursor::KeepAnchor);
        m_marks << cursor;
    }
    ShowVisibleMarks(true);
}

void CPaneSpelling::ShowVisibleMarks(bool bForce)
{
    // The text widget draws every extra selection of a paragraph once for each of its lines
    // in view: a long paragraph with many marks made each repaint, and so each keystroke,
    // slow. Only the marks on the lines in view are given to it.
    QList<qsizetype> shown;
    if (!m_marks.isEmpty()) {
        const QRect view = m_pPane->viewport()->rect();
        QTextCursor first = m_pPane->cursorForPosition(view.topLeft());
        first.movePosition(QTextCursor::StartOfLine);
        QTextCursor last = m_pPane->cursorForPosition(view.bottomRight());
        last.movePosition(QTextCursor::EndOfLine);
        const int nFrom = first.position();
        const int nTo = last.position();
        for (qsizetype i = 0; i < m_marks.size(); ++i) {
            const QTextCursor &mark = m_marks[i];
            if (mark.hasSelection() && mark.selectionEnd() >= nFrom && mark.selectionStart() <= nTo)
                shown << i;
        }
    }
    if (!bForce && shown == m_arShown)
        return;
    m_arShown = shown;
    QList<QTextEdit::ExtraSelection> selections;
    const QTextCharFormat format = MisspelledFormat();
    for (const qsizetype i : std::as_const(m_arShown))
        selections << QTextEdit::ExtraSelection{m_marks[i], format};
    m_pPane->setExtraSelections(selections);
}

QList<QPair<int, int>> CPaneSpelling::GetMarks() const
{
    QList<QPair<int, int>> marks;
    for (const QTextCursor &mark : m_marks) {
        if (mark.hasSelection())
            marks << qMakePair(mark.selectionStart(), mark.selectionEnd());
    }
    return marks;
}

QList<QAction *> CPaneSpelling::MakeMenuActions(int nPos, bool bReadOnly, QObject *pParent)
{
    QList<QAction *> actions;
    const std::shared_ptr<CSpellChecker> checker = GetActiveSpellChecker();
    if (!checker)
        return actions;
    for (const QPair<int, int> &mark : GetMarks()) {
        if (nPos < mark.first || nPos > mark.second)
            continue;
        QTextCursor cursor(m_pPane->document());
        cursor.setPosition(mark.first);
        cursor.setPosition(mark.second, QTextCursor::KeepAnchor);
        const QString word = cursor.selectedText();
        // The word under the mark may have been edited since the check; only a word that is
        // still wrong gets the menu.
        if (word.isEmpty() || checker->IsCorrect(word))
            return actions;
        const int nStart = mark.first;
        const int nEnd = mark.second;
        if (!bReadOnly) {
            const QStringList suggestions = checker->Suggest(word, 5);
            for (const QString &suggestion : suggestions) {
                auto *action = new QAction(suggestion, pParent);
                connect(action, &QAction::triggered, this, [this, nStart, nEnd, suggestion] {
                    Q_EMIT replaceWord(nStart, nEnd, suggestion);
                });
                actions << action;
            }
            if (suggestions.isEmpty()) {
                auto *none = new QAction(LoadString(IDS_SPELL_NO_SUGGESTIONS), pParent);
                none->setEnabled(false);
                actions << none;
            }
        }
        auto *add = new QAction(LoadString(IDS_SPELL_ADD), pParent);
        connect(add, &QAction::triggered, this, [checker, word] {
            checker->AddToDictionary(word);
            CSpellNotifier::NotifyChanged();
        });
        auto *ignore = new QAction(LoadString(IDS_SPELL_IGNORE_ALL), pParent);
        connect(ignore, &QAction::triggered, this, [word] {
            CSpellChecker::IgnoreAll(word);
            CSpellNotifier::NotifyChanged();
        });
        actions << add << ignore;
        return actions;
    }
    return actions;
}
