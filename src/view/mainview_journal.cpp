// What the recovery journal hears from the panes: every table step (shared with the journal,
// never copied), and the edit pane's text before it reaches its cell. The journal itself
// follows the workbook in the document.
#include "view/mainview.h"

#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "table/journalstep.h"
#include "table/tablectrl.h"

#include <QTimer>

void CMainView::StartJournalFeed()
{
    // Not restarted by each keystroke: typing without a pause is journalled every second.
    m_pPaneJournalTimer = new QTimer(this);
    m_pPaneJournalTimer->setSingleShot(true);
    m_pPaneJournalTimer->setInterval(1000);
    connect(m_pPaneJournalTimer, &QTimer::timeout, this, &CMainView::JournalPaneText);
    connect(m_wndEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_pPaneJournalTimer->isActive())
            m_pPaneJournalTimer->start();
    });
    m_wndTable->SetStepObserver([this](CTableCtrl::StepEvent event,
                                       std::shared_ptr<const CTableCtrl::COpe> ope) {
        // An undo or redo carries its step too: the step may be older than the log
        // (done before the last save).
        const Journal::RecordType type = event == CTableCtrl::StepEvent::Done     ? Journal::Step
                                         : event == CTableCtrl::StepEvent::Undone ? Journal::Undo
                                                                                  : Journal::Redo;
        m_pDocument->GetJournal()->Record(
            type, [ope = std::move(ope)] { return EncodeJournalStep(*ope); });
        // A step ends what a pane text record said; the pane may still differ from its
        // cell (the step was another one), which the timer looks at again.
        m_bPaneTextJournalled = false;
        m_pPaneJournalTimer->start();
    });
}

void CMainView::JournalPaneText()
{
    if (m_pDocument->Jobs().IsBusy()) {
        // A job may be reading the cells; the pane is looked at once it has ended.
        m_pPaneJournalTimer->start();
        return;
    }
    CJournalPending pending;
    if (GetPaneEdit(pending.m_strText)) {
        pending.m_nRow = m_wndEdit->m_nRow;
        pending.m_nCol = m_wndEdit->m_nCol;
    } else if (!m_bPaneTextJournalled) {
        return; // nothing typed, nothing to take back
    }
    m_bPaneTextJournalled = pending.m_nRow >= 0;
    m_pDocument->GetJournal()->Record(Journal::Pending,
                                      [pending] { return Journal::EncodePending(pending); });
}
