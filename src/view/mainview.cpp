#include "view/mainview.h"

#include "dialogs/finddialog.h"
#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "edit/leadingmenu.h"
#include "edit/panetext.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "preview/browserwnd.h"
#include "table/tableaccessible.h"
#include "table/tablectrl.h"
#include "text/textmatch.h"
#include "view/commandmanager.h"
#include "view/editcommands.h"
#include "view/exchangecommands.h"
#include "view/findcontroller.h"
#include "view/mainviewhost.h"
#include "view/panejournalfeed.h"
#include "view/printcontroller.h"
#include "view/spellcontroller.h"
#include "view/toolcommands.h"
#include "view/uifont.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kSplitterHeight = 5;

} // namespace

CMainView::CMainView(CCommandManager *pCommands, QWidget *parent)
    : QWidget(parent), m_pCommands(pCommands), m_pHost(std::make_unique<CMainViewHost>(*this)),
      m_pDocument(new CWorkbookDocument(*m_pHost, pCommands, this)),
      m_workbook(m_pDocument->GetWorkbook())
{
    connect(&m_pDocument->Jobs(), &CJobRunner::busyChanged, this, &CMainView::OnBusyChanged);
    connect(m_pDocument, &CWorkbookDocument::readOnlyChanged, this, &CMainView::SetReadOnlyState);
    // Only the splitter band shows the view itself: the panes cover the rest.
    setCursor(Qt::SplitVCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMainView::~CMainView()
{
    // A job still running reads or writes the workbook the panes show.
    m_pDocument->Jobs().WaitForJob();
    // The journal goes before the table that tells it of steps.
    if (m_wndTable)
        m_wndTable->SetStepObserver({});
    // A Print or Export as PDF still running ends (leaving nothing on disk) while the view
    // is whole: closing its progress window moves the focus, which the view follows.
    delete m_pPrinter;
    delete m_pFinder;
    delete m_pSpelling;
    qApp->removeEventFilter(this);
    // Children that QWidget's destructor deletes later (a dialog that hides as it goes) move
    // the focus too, when this object is no longer a CMainView.
    disconnect(qApp, &QApplication::focusChanged, this, &CMainView::OnFocusChanged);
}

bool CMainView::Create()
{
    {
        CSettingsKey key;
        key.Open(SettingsKey::Settings);
        m_strFontName = key.GetString(QStringLiteral("FontName"));
    }
    m_nFontSize = GetSettingInt(SettingsKey::Settings, QStringLiteral("FontSize"));
    const int nLineSpace = GetSettingInt(SettingsKey::Settings, QStringLiteral("LineSpace"));
    const unsigned crTag =
        unsigned(GetSettingInt(SettingsKey::Settings, QStringLiteral("TagColor")));
    const unsigned crFind =
        unsigned(GetSettingInt(SettingsKey::Settings, QStringLiteral("FindColor")));
    const unsigned crBookmark =
        unsigned(GetSettingInt(SettingsKey::Settings, QStringLiteral("BookmarkColor")));
    int widths[kColumnCount];
    for (int i = 0; i < kColumnCount; ++i)
        widths[i] = GetSettingInt(SettingsKey::Root, QStringLiteral("Column%1").arg(i));
    m_nEditHeight = GetSettingInt(SettingsKey::Root, QStringLiteral("EditHeight"));

    m_wndTable = new CTableCtrl(&m_workbook, this);
    SetUIFont(m_nFontSize, m_strFontName);
    m_wndTable->SetFont(GetUIFont(), false);
    m_wndTable->SetLineSpace(nLineSpace);
    m_wndTable->m_crText = palette().color(QPalette::Text); // the table paints on Base
    m_wndTable->m_crTag = ColorFromColorRef(crTag);
    m_wndTable->m_crFind = ColorFromColorRef(crFind);
    m_wndTable->m_crBookmark = ColorFromColorRef(crBookmark);
    for (int i = 0; i < kColumnCount; ++i)
        m_wndTable->AddColumn(IDS_COLUMN_TITLE_FIRST + i, widths[i]);
    m_wndTable->show();

    m_wndEdit = new CCellEdit(this);
    m_wndEdit->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_wndEdit->setFont(GetUIFont());
    m_wndEdit->SetWorkbook(&m_workbook);
    SetEditAccessibleName();
    m_wndEdit->show();

    // Where the web engine cannot start (as root, whose sandbox it refuses), the editor
    // works without the preview and HTML View says why.
    if (CBrowserWnd::EngineCanStartHere(&m_strPreviewUnavailable)) {
        m_wndHtml = new CBrowserWnd;
        if (!m_wndHtml->CreateWnd(this)) {
            delete m_wndHtml;
            m_wndHtml = nullptr;
            QMessageBox::warning(this, LoadString(IDS_APP_TITLE),
                                 LoadString(IDS_CREATE_HTMLVIEW_FAILED));
            return false;
        }
        m_wndHtml->hide();
        connect(m_wndHtml, &CBrowserWnd::rowRequested, this, &CMainView::OnShowRowRequest);
        connect(m_wndHtml, &CBrowserWnd::statusTextChanged, this, &CMainView::messageText);
        connect(m_wndHtml, &CBrowserWnd::selectionChanged, m_pCommands,
                &CCommandManager::Invalidate);
        // The engine may give up on a page (a workbook of hundreds of thousands of rows
        // exhausts its renderer): say so instead of leaving an empty pane unexplained.
        connect(m_wndHtml, &CBrowserWnd::webPicturesAllowed, this, [this](bool bAlways) {
            if (!bAlways)
                m_pDocument->AllowWebPicturesForThisWorkbook();
        });
        connect(m_wndHtml, &CBrowserWnd::pageLoaded, this, [this](bool ok) {
            if (!ok && IsPreviewShown())
                ShowMessage(LoadString(IDS_PREVIEW_FAILED), true);
        });
    }

    connect(m_wndTable, &CTableCtrl::tableNotify, this, &CMainView::OnTableNotify);
    connect(m_wndEdit, &CCellEdit::killFocus, this, &CMainView::CommitEdit);
    connect(m_wndEdit, &QPlainTextEdit::textChanged, m_pCommands, &CCommandManager::Invalidate);
    connect(m_wndEdit, &QPlainTextEdit::selectionChanged, m_pCommands,
            &CCommandManager::Invalidate);
    // The keyboard layer sees the keys of every pane before the accelerators do.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &CMainView::OnFocusChanged);

    m_pDocument->BindCommands();
    m_pEditCommands = new CEditCommands(*this, m_pCommands);
    m_pEditCommands->BindCommands();
    m_wndEdit->SetPictureHandler(
        [this](const QMimeData *pData) { return m_pEditCommands->PictureTagFromMime(pData); });
    m_pToolCommands = new CToolCommands(*this, m_pCommands);
    m_pToolCommands->BindCommands();
    m_pFinder = new CFindController(*this, m_pCommands);
    m_pFinder->BindCommands();
    m_pSpelling = new CSpellController(*this, m_pCommands);
    m_pSpelling->BindCommands();
    m_pPrinter = new CPrintController(*this, m_pCommands);
    m_pPrinter->BindCommands();
    (new CExchangeCommands(*this, m_pCommands))->BindCommands(); // a child of the view
    LayoutPanes();
    m_pDocument->StartUntitled();
    new CPaneJournalFeed(*this, *m_pDocument);
    setAcceptDrops(true);
    return true;
}

void CMainView::SetEditMenu(QMenu *pMenu)
{
    m_wndTable->SetContextMenu(pMenu);
    // The edit pane's menu is the Edit menu without the two commands that act on whole rows
    // of the table; it shares the menu's actions and submenus.
    auto *pEditMenu = new QMenu(this);
    for (QAction *action : pMenu->actions()) {
        if (action != m_pCommands->Action(ID_EDIT_NEW_LINE) &&
            action != m_pCommands->Action(ID_EDIT_DELETE_LINE))
            pEditMenu->addAction(action);
    }
    m_pCommands->WatchMenu(pEditMenu);
    m_wndEdit->SetContextMenuHandler(
        [pEditMenu](const QPoint &globalPos, const QList<QAction *> &leading) {
            PopupWithLeadingActions(pEditMenu, leading, globalPos);
        });
}

bool CMainView::IsPreviewShown() const
{
    return m_wndHtml && m_wndHtml->isVisible();
}

bool CMainView::PaneHasFocus(const QWidget *pane) const
{
    // The menu bar takes the focus while it is worked with the keyboard (Alt+F) and an open
    // menu holds the keyboard; the pane that had the focus before keeps it for the commands
    // of the menu and for their enabled states.
    QWidget *focus = QApplication::focusWidget();
    if (QApplication::activePopupWidget() || qobject_cast<QMenuBar *>(focus))
        return m_pLastFocusPane == pane;
    return focus == pane;
}

void CMainView::OnFocusChanged(QWidget *, QWidget *now)
{
    if (!now || qobject_cast<QMenuBar *>(now) || qobject_cast<QMenu *>(now))
        return;
    m_pLastFocusPane = now == m_wndTable || now == m_wndEdit ? now : nullptr;
}

bool CMainView::EditHasFocus() const
{
    return m_wndEdit && PaneHasFocus(m_wndEdit);
}

bool CMainView::SearchTargetIsEdit() const
{
    if (EditHasFocus())
        return true;
    if (TableHasFocus())
        return false;
    return m_bEditHadFocus;
}

void CMainView::SetReadOnlyState(bool bReadOnly)
{
    m_wndTable->SetReadOnly(bReadOnly);
    m_wndEdit->SetReadOnly(bReadOnly || m_wndEdit->m_nRow < 0);
    m_wndTable->update();
    m_pCommands->Invalidate();
}

void CMainView::OnBusyChanged(bool bBusy, bool bWritesWorkbook)
{
    m_pCommands->SetBusy(bBusy);
    // The table paints from the workbook; while a save may rewrite its links the table
    // keeps the picture it has.
    m_wndTable->setUpdatesEnabled(!bWritesWorkbook);
    if (!bBusy)
        m_pCommands->Invalidate();
    Q_EMIT busyChanged(bBusy);
}

unsigned CMainView::GetChangeCount() const
{
    return m_wndTable->GetChangeCount();
}

void CMainView::ShowMessage(const QString &text, bool bBeep)
{
    if (bBeep)
        QApplication::beep();
    Q_EMIT messageText(text);
}

// --- Layout, painting and the splitter ---

void CMainView::LayoutPanes()
{
    if (!m_wndTable)
        return;
    const QRect rc = rect();
    if (IsPreviewShown()) {
        m_wndHtml->setGeometry(rc);
        return;
    }
    const int t = rc.top(), b = rc.top() + rc.height();
    int h = b - m_nEditHeight - t - kSplitterHeight;
    if (h < 0)
        h = 0;
    else if (m_nEditHeight < 0)
        h = b - t - kSplitterHeight;
    m_wndTable->setGeometry(rc.left(), t, rc.width(), h);
    m_wndEdit->setGeometry(rc.left(), t + h + kSplitterHeight, rc.width(),
                           std::max(0, b - h - t - kSplitterHeight));
    SetEditMargins();
}

void CMainView::SetEditMargins()
{
    m_wndEdit->SetFormatMargins(3, 3, 3, 1);
}

void CMainView::paintEvent(QPaintEvent *)
{
    if (!m_wndTable)
        return;
    QPainter painter(this);
    const QRect table = m_wndTable->geometry();
    const int x0 = table.left(), x1 = table.left() + table.width(), h = table.height();
    painter.fillRect(QRect(x0, h, x1 - x0, height() - h), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x0, h, x1, h);
}

void CMainView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPanes();
}

void CMainView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_wndTable)
        return;
    m_nDragStartHeight = m_nEditHeight;
    m_nDragStartY = int(event->position().y());
    m_bSplitDrag = true;
}

void CMainView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_bSplitDrag)
        return;
    m_nEditHeight = m_nDragStartY + m_nDragStartHeight - int(event->position().y());
    LayoutPanes();
    update();
}

void CMainView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        EndSplitDrag();
}

bool CMainView::event(QEvent *event)
{
    // The mouse is lost without a button release when another window is activated during
    // a splitter drag (the window manager keeps the release) or a widget grabs the mouse;
    // the drag ends there as it would on the release.
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::UngrabMouse)
        EndSplitDrag();
    return QWidget::event(event);
}

void CMainView::EndSplitDrag()
{
    if (!m_bSplitDrag)
        return;
    m_bSplitDrag = false;
    // What the edit pane really got, not the dragged value (which may lie outside).
    m_nEditHeight = height() - m_wndTable->height() - kSplitterHeight;
}

// --- Focus and the panes' notifications ---

void CMainView::focusInEvent(QFocusEvent *)
{
    if (!m_wndTable)
        return;
    if (IsPreviewShown())
        m_wndHtml->setFocus();
    else if (m_bEditHadFocus)
        m_wndEdit->setFocus();
    else
        m_wndTable->setFocus();
}

void CMainView::FocusEditAtEnd()
{
    m_wndEdit->setFocus();
    const int length = m_wndEdit->GetTextLength();
    m_wndEdit->SetSel(length, length);
}

void CMainView::OnTableNotify(int nCode)
{
    // A notification posted before a save began reads the cells the save may be rewriting.
    if (m_pDocument->Jobs().IsBusy()) {
        m_pDocument->Jobs().WhenIdle([this, nCode] { OnTableNotify(nCode); });
        return;
    }
    m_pCommands->Invalidate();
    switch (nCode) {
    case TBLN_KILLFOCUS:
        m_bEditHadFocus = false;
        break;
    case TBLN_CURCELLCHANGE:
        BindEditToCurrentCell();
        break;
    case TBLN_TEXTCHANGE:
        if (m_wndEdit->m_nRow >= m_wndTable->GetRowCount())
            BindEditToCurrentCell(); // the lines under the pane's cell went
        else
            m_wndEdit->SetText(m_wndTable->GetCellText(m_wndEdit->m_nRow, m_wndEdit->m_nCol));
        break;
    default:
        break;
    }
}

void CMainView::BindEditToCurrentCell()
{
    int r = m_wndTable->m_nCurRow, c = m_wndTable->m_nCurCol;
    if (r < 0 || c < 0 || r >= m_wndTable->GetRowCount() || c >= m_wndTable->GetColumnCount())
        r = c = -1;
    // Without a current cell the pane edits nothing: empty and read-only, so that no text
    // of another cell (or of the workbook shown before) can be committed from it.
    m_wndEdit->SetText(r < 0 ? QString() : m_wndTable->GetCellText(r, c));
    m_wndEdit->m_nRow = r;
    m_wndEdit->m_nCol = c;
    SetEditAccessibleName();
    m_wndEdit->SetReadOnly(m_pDocument->IsReadOnly() || r < 0);
    Q_EMIT positionChanged(r + 1, m_workbook.GetCount(), c + 1);
}

void CMainView::SetEditAccessibleName()
{
    // A screen reader says which cell the pane edits ("Question, row 3").
    const QString name = CellEditAccessibleName(*m_wndTable, m_wndEdit->m_nRow, m_wndEdit->m_nCol);
    if (m_wndEdit->accessibleName() != name)
        m_wndEdit->setAccessibleName(name);
}

bool CMainView::GetPaneEdit(QString &text) const
{
    const int r = m_wndEdit->m_nRow, c = m_wndEdit->m_nCol;
    if (r < 0 || c < 0 || r >= m_wndTable->GetRowCount() || c >= m_wndTable->GetColumnCount())
        return false;
    const QString paneText = m_wndEdit->GetText();
    // The pane has one kind of line break: a cell with lone CR or LF comes back as CR LF
    // although nobody touched it. Only a text that differs from the cell's pane form was
    // edited.
    if (paneText == ToPaneText(ToWidgetText(m_wndTable->GetCellText(r, c))))
        return false;
    // White space at the end goes, and white space before a line break.
    text = paneText;
    TrimBeforeBreaks(text);
    return true;
}

void CMainView::SetCellAsEdit(int nRow, int nCol, const QString &text)
{
    m_wndTable->EnsureVisible(nRow, nCol);
    m_wndTable->BeginOpe(CTableCtrl::OPE_MODIFY);
    int nOffset = 0;
    const int nTop = m_wndTable->TopRow(nOffset);
    bool bHeightChanged = false;
    m_wndTable->SetCellText(nRow, nCol, text, true, bHeightChanged);
    if (bHeightChanged) {
        m_wndTable->UpdateScrollBars();
        m_wndTable->RestoreTopRow(nTop, nOffset);
        m_wndTable->update();
    }
    m_wndTable->EndOpe();
}

void CMainView::CommitEdit()
{
    // The pane was committed before the job began and takes no input while it runs; a
    // focus change meanwhile (another window activated) has nothing to commit.
    if (m_pDocument->Jobs().IsBusy())
        return;
    if (m_bSkipCommit) {
        m_bSkipCommit = false;
        m_bEditHadFocus = true;
        return;
    }
    QString text;
    if (GetPaneEdit(text))
        SetCellAsEdit(m_wndEdit->m_nRow, m_wndEdit->m_nCol, text);
    m_bEditHadFocus = true;
    m_pCommands->Invalidate();
}

void CMainView::OnShowRowRequest(int nRow)
{
    if (m_pDocument->Jobs().IsBusy())
        return;
    if (!IsPreviewShown())
        return;
    ShowPreview(false);
    if (unsigned(nRow) >= unsigned(m_wndTable->GetRowCount()))
        return;
    m_wndTable->GoToRow(nRow);
}

// --- Dropped files ---

void CMainView::HandleDragEnter(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainView::HandleDrop(QDropEvent *event, const QPoint &viewPos)
{
    // Pictures go into the pane or the cell they were dropped on; a drop that also holds
    // workbook files opens none of them.
    if (m_pEditCommands->DropPictures(event->mimeData(), viewPos)) {
        event->acceptProposedAction();
        return;
    }
    QString path;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        path = urls.first().toLocalFile();
    event->acceptProposedAction();
    // Opening may ask questions: let the drag source finish first.
    QMetaObject::invokeMethod(
        this, [this, path] { m_pDocument->OpenDroppedFile(path); }, Qt::QueuedConnection);
}

void CMainView::dragEnterEvent(QDragEnterEvent *event)
{
    HandleDragEnter(event);
}

void CMainView::dropEvent(QDropEvent *event)
{
    HandleDrop(event, event->position().toPoint());
}
