#include "app/mainframe.h"

#include "app/messagepane.h"
#include "app/toolbar32.h"
#include "document/workbookdocument.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "view/commandmanager.h"
#include "view/commandtable.h"
#include "view/mainview.h"
#include "view/menuresource.h"
#include "workbook/qset.h"
#include "workbook/workfolder.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr int kPositionPaneWidth = 160;

QByteArray PackRect(const QRect &rc)
{
    QByteArray block(16, Qt::Uninitialized);
    const qint32 values[4] = {rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(values[i], block.data() + 4 * i);
    return block;
}

QRect UnpackRect(const QByteArray &block)
{
    qint32 v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = qFromLittleEndian<qint32>(block.constData() + 4 * i);
    return QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

// The width label needs to show text on one line: the text, the margins, the indent a
// framed label keeps (the width of an "x") and the frame. The label's own size hint cannot
// say it once the label has a fixed width, which the hint never goes below.
int LabelWidthFor(const QLabel *label, const QString &text)
{
    const QFontMetrics metrics = label->fontMetrics();
    const int textWidth =
        metrics.boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft | Qt::TextExpandTabs, text)
            .width();
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = metrics.horizontalAdvance(u'x') - 2 * label->margin();
    const QMargins margins = label->contentsMargins();
    return textWidth + 2 * label->margin() + std::max(0, indent) + margins.left() + margins.right();
}

} // namespace

CMainFrame::CMainFrame() : m_pCommands(new CCommandManager(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
}

CMainFrame::~CMainFrame()
{
    // The view and its document are children, destroyed after this part of the frame: what
    // they tell on their way out (a last commit of the edit pane as the focus leaves it)
    // must not reach it.
    if (m_wndView) {
        disconnect(m_wndView, nullptr, this, nullptr);
        disconnect(&m_wndView->Document(), nullptr, this, nullptr);
    }
}

bool CMainFrame::Create()
{
    RestorePlacement();
    m_wndView = new CMainView(m_pCommands, this);
    // The model may report a change from the thread that reads or writes a file; the
    // connection then queues it, and the title is set on this window's thread.
    connect(&m_wndView->Document(), &CWorkbookDocument::titleChanged, this,
            &CMainFrame::UpdateTitle);
    m_wndView->Document().SetRecentList(&m_arrRecent);
    if (!m_wndView->Create()) {
        QMessageBox::warning(this, LoadString(IDS_APP_TITLE),
                             LoadString(IDS_CREATE_MAINVIEW_FAILED));
        return false;
    }
    setCentralWidget(m_wndView);

    BuildMenu();

    m_wndToolBar = new CToolBar32(this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar"));
    m_wndToolBar->setMovable(false);
    m_wndToolBar->setFloatable(false);
    m_wndToolBar->SetUpButtons([this](int nID) { return m_pCommands->Action(nID); });
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    m_pMessagePane = new CMessagePane;
    // The lists of second keys while Ctrl+T or Ctrl+E waits are shortened by whole keys.
    m_pMessagePane->SetListFormats(
        {LoadString(IDS_TAG_PREFIX_HINT), LoadString(IDS_ENTITY_PREFIX_HINT)},
        LoadString(IDS_LIST_SEPARATOR));
    m_pMessagePane->SetMessage(LoadString(IDS_READY));
    m_pPositionPane = new QLabel;
    m_pPositionPane->setTextFormat(Qt::PlainText);
    m_pPositionPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Their texts are what a screen reader reads as their names; these say what they are.
    m_pMessagePane->setAccessibleDescription(LoadString(IDS_ACC_MESSAGE));
    m_pPositionPane->setAccessibleDescription(LoadString(IDS_ACC_POSITION));
    statusBar()->addWidget(m_pMessagePane, 1);
    statusBar()->addPermanentWidget(m_pPositionPane);
    statusBar()->setSizeGripEnabled(true);

    connect(m_wndView, &CMainView::positionChanged, this, &CMainFrame::ShowPosition);
    connect(m_wndView, &CMainView::messageText, this, &CMainFrame::SetMessageText);
    connect(m_wndView, &CMainView::busyChanged, this, [this](bool bBusy) {
        if (!bBusy)
            UpdateTitle();
    });

    m_pCommands->Bind(ID_VIEW_TOOLBAR, this, &CMainFrame::OnViewToolBar,
                      &CMainFrame::OnUpdateViewToolBar);
    m_pCommands->Bind(ID_VIEW_STATUS_BAR, this, &CMainFrame::OnViewStatusBar,
                      &CMainFrame::OnUpdateViewStatusBar);
    // Accelerators work wherever the focus is in this window.
    for (const CCommandInfo &info : GetCommandTable())
        addAction(m_pCommands->Action(info.m_nID));

    ShowPosition(1, m_wndView->Document().GetWorkbook().GetCount(), 1);
    m_wndView->setFocus(Qt::OtherFocusReason);
    UpdateTitle();
    m_pCommands->UpdateAll();
    return true;
}

void CMainFrame::BuildMenu()
{
    std::function<void(QMenu *, const QList<CMenuItem> &)> fill =
        [&](QMenu *menu, const QList<CMenuItem> &items) {
            for (const CMenuItem &item : items) {
                switch (item.m_kind) {
                case CMenuItem::Separator:
                    menu->addSeparator();
                    break;
                case CMenuItem::Command:
                    if (QAction *action = m_pCommands->Action(item.m_nID))
                        menu->addAction(action);
                    break;
                case CMenuItem::Popup: {
                    QMenu *sub = menu->addMenu(item.m_strText);
                    m_pCommands->WatchMenu(sub);
                    fill(sub, item.m_arrItems);
                    // The Recent Files submenu ends with Clear Recent File List.
                    if (!item.m_arrItems.isEmpty() &&
                        item.m_arrItems.last().m_nID == ID_FILE_CLEAR_RECENT) {
                        m_pRecentMenu = sub;
                        connect(sub, &QMenu::aboutToShow, this,
                                &CMainFrame::RefreshRecentFilesMenu);
                    }
                    break;
                }
                }
            }
        };
    for (const CMenuItem &popup : GetMenuResource()) {
        QMenu *menu = menuBar()->addMenu(popup.m_strText);
        m_pCommands->WatchMenu(menu);
        fill(menu, popup.m_arrItems);
        // The Edit menu (the one with Undo) is also the panes' context menu.
        if (menu->actions().contains(m_pCommands->Action(ID_EDIT_UNDO)))
            m_wndView->SetEditMenu(menu);
    }
}

void CMainFrame::RefreshRecentFilesMenu()
{
    if (!m_pRecentMenu)
        return;
    LoadRecentFiles(m_arrRecent);
    const QList<QAction *> actions = m_pRecentMenu->actions();
    for (qsizetype i = 0; i + 2 < actions.size(); ++i)
        m_pRecentMenu->removeAction(actions[i]);
    QAction *before = m_pRecentMenu->actions().value(0);
    for (qsizetype i = 0; i < m_arrRecent.size(); ++i) {
        QAction *action = m_pCommands->Action(ID_FILE_MRU_FIRST + int(i));
        QString name = QFileInfo(m_arrRecent[i].m_strPath).fileName();
        // A "&" in a file name is shown, not taken as a mnemonic.
        name.replace(u'&', QStringLiteral("&&"));
        action->setText(QStringLiteral("&%1. %2").arg(i + 1).arg(name));
        action->setStatusTip(m_arrRecent[i].m_strPath);
        m_pRecentMenu->insertAction(before, action);
    }
}

void CMainFrame::ShowPosition(int nLine, int nLines, int nColumn)
{
    if (!m_pPositionPane)
        return;
    auto format = [](int nID, const QList<int> &values) {
        QString text = LoadString(nID);
        for (int value : values) {
            const qsizetype at = text.indexOf(QStringLiteral("%d"));
            if (at >= 0)
                text.replace(at, 2, QString::number(value));
        }
        return text;
    };
    // Line 0: no cell is current, so the pane says only how many lines there are.
    const QString text = nLine > 0 ? format(IDS_POSITION, {nLine, nLines, nColumn})
                                   : format(IDS_POSITION_NONE, {nLines});
    m_pPositionPane->setText(text);

    // The pane is as wide as its text needs in its font, and at least its usual width. It
    // also fits the text of the last line and last column, so it keeps its width while the
    // current cell moves.
    const QString widest = format(IDS_POSITION, {nLines, nLines, kColumnCount});
    const int width = std::max({kPositionPaneWidth, LabelWidthFor(m_pPositionPane, text),
                                LabelWidthFor(m_pPositionPane, widest)});
    m_pPositionPane->setFixedWidth(width);
}

void CMainFrame::SetMessageText(const QString &text)
{
    if (m_pMessagePane)
        m_pMessagePane->SetMessage(text);
}

void CMainFrame::UpdateTitle()
{
    // A save may be changing the workbook on its thread; the title follows when it ends.
    if (!m_wndView || m_wndView->Document().Jobs().IsBusy())
        return;
    const CWorkbook &workbook = m_wndView->Document().GetWorkbook();
    QString name = workbook.GetPath().isEmpty() ? LoadString(IDS_UNTITLED)
                                                : QFileInfo(workbook.GetPath()).fileName();
    if (workbook.IsModified())
        name += QStringLiteral(" *");
    // Qt reads "[*]" in a title as its modified placeholder and drops it; "[*][*]" shows
    // one "[*]", so a file name that holds it is shown as it is.
    QString title = name + QStringLiteral(" - ") + LoadString(IDS_APP_TITLE);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(title);
}

bool CMainFrame::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // The prompt of the highlighted item or pointed button; the idle text when none.
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        SetMessageText(tip.isEmpty() ? LoadString(IDS_READY) : tip);
        return true;
    }
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The frame's own focus goes to the view, which passes it to the pane that had it
        // (after start-up, or when a dialog or menu left no widget with the focus).
        QWidget *focus = focusWidget();
        if (!focus || focus == this || qobject_cast<QMenuBar *>(focus))
            m_wndView->setFocus(Qt::ActiveWindowFocusReason);
        Q_EMIT activated();
    }
    return QMainWindow::event(event);
}

// --- Placement ---

void CMainFrame::RestorePlacement()
{
    if (const auto block = GetSettingBlock(SettingsKey::Root, QStringLiteral("WinRect"))) {
        const QRect rc = UnpackRect(*block);
        if (rc.width() > 0 && rc.height() > 0)
            setGeometry(rc);
        return;
    }
    resize(1000, 700);
}

void CMainFrame::StorePlacement()
{
    CSettingsKey key;
    if (!key.Open())
        return;
    const QRect normal = normalGeometry();
    if (normal.isValid())
        key.SetBinary(QStringLiteral("WinRect"), PackRect(normal));
    key.SetInt(QStringLiteral("WinZoom"), isMaximized() ? 1 : 0);
}

// --- Closing ---

bool CMainFrame::PrepareSessionEnd()
{
    // A file being read or written is finished first; its end may be this window's own
    // close (the save its closing steps asked for), or let a close that waited for it go on.
    m_wndView->Document().Jobs().FinishJob();
    if (m_bClosed)
        return true;
    if (m_bClosing || !m_wndView->Document().PrepareSessionEnd())
        return false;
    StorePlacement();
    m_bSessionAnswered = true;
    m_nSessionChangeCount = m_wndView->GetChangeCount();
    return true;
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (m_bClosed) {
        event->accept();
        return;
    }
    if (m_bClosing || m_bCloseAfterJob)
        return; // the closing steps under way end it (or keep the window) themselves
    if (m_wndView->Document().Jobs().IsBusy()) {
        // A file is being read or written: the close comes back once that has ended.
        m_bCloseAfterJob = true;
        m_wndView->Document().Jobs().WhenIdle([this] {
            m_bCloseAfterJob = false;
            close();
        });
        return;
    }
    if (m_bSessionAnswered && m_nSessionChangeCount == m_wndView->GetChangeCount()) {
        // The end of the session was agreed to and nothing changed since: the answers hold.
        DeleteFolderTree(GetWorkFolder(), true);
        m_bClosed = true;
        event->accept();
        return;
    }
    m_bClosing = true;
    m_bInCloseEvent = true;
    m_wndView->Document().PrepareClose([this](bool bClose) {
        m_bClosing = false;
        if (!bClose)
            return;
        StorePlacement();
        m_bClosed = true;
        // After a save the close comes again; without one the event is still here.
        if (!m_bInCloseEvent)
            close();
    });
    m_bInCloseEvent = false;
    if (m_bClosed)
        event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    m_wndView->HandleDragEnter(event);
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    m_wndView->HandleDrop(event, m_wndView->mapFrom(this, event->position().toPoint()));
}

// --- Toolbar and status bar ---

void CMainFrame::OnViewToolBar()
{
    m_wndToolBar->setVisible(m_wndToolBar->isHidden());
}

void CMainFrame::OnUpdateViewToolBar(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(m_wndToolBar && !m_wndToolBar->isHidden());
}

void CMainFrame::OnViewStatusBar()
{
    statusBar()->setVisible(statusBar()->isHidden());
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(!statusBar()->isHidden());
}
