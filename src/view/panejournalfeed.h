// What the recovery journal hears from the panes: every table step (shared with the journal,
// never copied), and the edit pane's text at most a second after it was typed, though it is
// not in its cell yet. The journal itself follows the workbook in the document.
#pragma once

#include <QObject>

class CMainView;
class CWorkbookDocument;
class QTimer;

class CPaneJournalFeed : public QObject
{
    Q_OBJECT

public:
    // Starts listening to the view's table and edit pane.
    CPaneJournalFeed(CMainView &view, CWorkbookDocument &document);

private:
    void JournalPaneText();

    CMainView &m_view;
    CWorkbookDocument &m_document;
    QTimer *m_pTimer;
    // The last pane record names a cell (a step or a new journal ends what it said).
    bool m_bPaneTextJournalled = false;
};
