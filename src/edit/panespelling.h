// The misspelled words of the edit pane, underlined with the platform's spell-check line.
// Typing only restarts a short timer: the words are checked after the pause, on a thread of
// their own. The marks are text cursors that follow the text while it is edited further;
// those on the lines in view are the pane's extra selections.
#pragma once

#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <vector>

class CSpellChecker;
class QAction;

class CPaneSpelling : public QObject
{
    Q_OBJECT

public:
    // How long the pane waits after the last change before it checks.
    static constexpr int kPauseMs = 300;

    explicit CPaneSpelling(QPlainTextEdit *pPane);
    ~CPaneSpelling() override;

    // The marked words as [start, end) in the widget's document.
    QList<QPair<int, int>> GetMarks() const;
    // Whether a check is waiting for the pause or running.
    bool IsChecking() const { return m_timer.isActive() || m_nRunning > 0; }

    // The actions that lead the context menu for the document position nPos: when a marked
    // word is there, up to five suggestions (none when bReadOnly), "Add to Dictionary" and
    // "Ignore All", owned by pParent. Empty otherwise.
    QList<QAction *> MakeMenuActions(int nPos, bool bReadOnly, QObject *pParent);

Q_SIGNALS:
    // A suggestion was chosen: the pane replaces [nStart, nEnd) of its document by text.
    void replaceWord(int nStart, int nEnd, const QString &text);

private:
    void Restart();
    void StartCheck();
    void OnCheckDone(quint64 nRevision, const std::vector<QPair<int, int>> &marks);
    void ApplyMarks(const std::vector<QPair<int, int>> &marks);
    // Gives the pane the marks on the lines in view (bForce: also when the same marks are
    // there already).
    void ShowVisibleMarks(bool bForce = false);

    QPlainTextEdit *m_pPane;
    // Every mark of the text, in text order.
    QList<QTextCursor> m_marks;
    // The indexes into m_marks of those the pane shows.
    QList<qsizetype> m_arShown;
    QTimer m_timer;
    // One check at a time; the destructor waits for it.
    QThreadPool m_pool;
    int m_nRunning = 0;
    // Counts the changes of the text, so that a check of an older text is dropped.
    quint64 m_nRevision = 0;
};
