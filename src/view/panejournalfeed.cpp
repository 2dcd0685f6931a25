#include "view/panejournalfeed.h"

#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "table/journalstep.h"
#include "table/tablectrl.h"
#include "view/mainview.h"

#include <QTimer>

CPaneJournalFeed::CPaneJournalFeed(CMainView &view, CWorkbookDocument &document)
    : QObject(&view), m_view(view), m_document(document), m_pTimer(new QTimer(this))
{
    // Not restarted by each keystroke: typing without a pause is journalled every second.
    m_pTimer->setSingleShot(true);
    m_pTimer->setInterval(1000);
    connect(m_pTimer, &QTimer::timeout, this, &CPaneJournalFeed::JournalPaneText);
    connect(m_view.GetEdit(), &QPlainTextEdit::textChanged, this, [this] {
        if (!m_pTimer->isActive())
            m_pTimer->start();
    });
    connect(&m_document, &CWorkbookDocument::journalRestarted, this,
            [this] { m_bPaneTextJournalled = false; });
    m_view.GetTable()->SetStepObserver([this](CTableCtrl::StepEvent event,
                                       std::shared_ptr<const CTableCtrl::COpe> ope) {
        // An undo or redo carries its step too: the step may be older than the log
        // (done before the last save).
        const Journal::RecordType type = event == CTableCtrl::StepEvent::Done     ? Journal::Step
                                         : event == CTableCtrl::StepEvent::Undone ? Journal::Undo
                                                                                  : Journal::Redo;
        m_document.GetJournal()->Record(
            type, [ope = std::move(ope)] { return EncodeJournalStep(*ope); });
        // A step ends what a pane text record said; the pane may still differ from its
        // cell (the step was another one), which the timer looks at again.
        m_bPaneTextJournalled = false;
        m_pTimer->start();
    });
}

void CPaneJournalFeed::JournalPaneText()
{
    if (m_document.Jobs().IsBusy()) {
        // A job may be reading the cells; the pane is looked at once it has ended.
        m_pTimer->start();
        return;
    }
    CJournalPending pending;
    if (m_view.GetPaneEdit(pending.m_strText)) {
        pending.m_nRow = m_view.GetEdit()->m_nRow;
        pending.m_nCol = m_view.GetEdit()->m_nCol;
    } else if (!m_bPaneTextJournalled) {
        return; // nothing typed, nothing to take back
    }
    m_bPaneTextJournalled = pending.m_nRow >= 0;
    m_document.GetJournal()->Record(Journal::Pending,
                                      [pending] { return Journal::EncodePending(pending); });
}
