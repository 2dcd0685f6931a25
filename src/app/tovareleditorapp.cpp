#include "app/tovareleditorapp.h"

#include "app/mainframe.h"
#include "app/windowactivation.h"
#include "dialogs/aboutdlg.h"
#include "document/workbookdocument.h"
#include "platform/instancelink.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/toolcommands.h"
#include "view/mainview.h"
#include "workbook/workfolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the pipe through which a caught signal reaches the event loop.
int g_signalFd = -1;

void OnSignal(int nSignal)
{
    // The interrupted code may read errno right after this returns. The socket does not
    // block: with its buffer full a signal is already on its way, and the handler must
    // never hang the thread it interrupted.
    const int savedErrno = errno;
    const char byte = char(nSignal);
    if (g_signalFd >= 0) [[maybe_unused]]
        auto written = ::write(g_signalFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

CTovarelEditorApp::CTovarelEditorApp()
{
    QApplication::setAttribute(Qt::AA_DontShowIconsInMenus);
}

CTovarelEditorApp::~CTovarelEditorApp()
{
    // However the editor ends, its extracted zip files do not stay behind; a job still
    // running (only when the event loop was left during one) may be packing them.
    if (m_pMainFrame && m_pMainFrame->GetView())
        m_pMainFrame->GetView()->Document().Jobs().WaitForJob();
    DeleteFolderTree(GetWorkFolder(), true);
}

bool CTovarelEditorApp::InitInstance(const QStringList &files)
{
    RemoveStaleWorkFolders();
    InstallSignalHandlers();

    m_pMainFrame = std::make_unique<CMainFrame>();
    if (!m_pMainFrame->Create())
        return false;
    CCommandManager *commands = m_pMainFrame->GetCommands();
    commands->Bind(ID_APP_EXIT, this, &CTovarelEditorApp::OnAppExit);
    commands->Bind(ID_APP_ABOUT, this, &CTovarelEditorApp::OnAppAbout);

    // The other running editors find this one, and Next Window finds them.
    m_pInstanceLink = new CInstanceLink(this);
    m_pInstanceLink->Listen();
    CMainFrame *frame = m_pMainFrame.get();
    // Once the menu that gave the command has closed: on Wayland Qt then asks to activate this
    // window again, which must come before the next editor is asked to come forward.
    frame->GetView()->Tools().m_fnActivateNextWindow = [link = m_pInstanceLink] {
        QTimer::singleShot(0, link, [link] { link->ActivateNext(); });
    };
    connect(frame, &CMainFrame::activated, m_pInstanceLink, &CInstanceLink::NoteActivated);
    // The editor asked comes forward with the permission this one gets from the desktop.
    m_pInstanceLink->SetActivationTokenSource([frame] { return RequestActivationToken(frame); });
    const auto comeForward = [frame](const QByteArray &token) {
        // During a job the window comes forward once the job has ended.
        frame->GetView()->Document().Jobs().WhenIdle([frame, token] { BringWindowForward(frame, token); });
    };
    connect(m_pInstanceLink, &CInstanceLink::activateRequested, frame, comeForward);
    // Opening a file another editor has open brings that editor forward instead.
    frame->GetView()->Document().m_fnActivateHolderOf = [link = m_pInstanceLink](const QString &path) {
        return link->ActivateHolderOf(path);
    };
    m_pInstanceLink->SetFileHolder([view = frame->GetView()](quint64 nDevice, quint64 nInode) {
        return view->Document().HoldsFile(nDevice, nInode);
    });
    connect(m_pInstanceLink, &CInstanceLink::heldFileRequested, frame,
            [frame, comeForward](const QByteArray &token) {
                frame->GetView()->Document().NoteHeldFileRequested();
                comeForward(token);
            });

    // Logging off or shutting down asks the same question as closing, after a file being read
    // or written has been finished (the session manager asks only once); Cancel refuses it.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (manager.allowsInteraction() && !m_pMainFrame->PrepareSessionEnd())
            manager.cancel();
    });

    if (GetWinZoom() != 0)
        m_pMainFrame->showMaximized();
    else
        m_pMainFrame->show();

    // Unsaved work of editors that ended without saving it is offered first; a file named
    // on the command line opens after that question is answered.
    const QString path = files.isEmpty() ? QString() : files.first();
    CMainView *view = m_pMainFrame->GetView();
    // Both wait until the window is on the screen: the file may be open in another editor,
    // which then comes forward and must stay in front of this window.
    WhenWindowShown(m_pMainFrame.get(), [view, path] {
        view->Document().OfferRecovery([view, path] {
            if (!path.isEmpty())
                view->Document().OpenDroppedFile(path);
        });
    });
    return true;
}

void CTovarelEditorApp::OnAppExit()
{
    m_pMainFrame->close();
}

void CTovarelEditorApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainFrame.get());
    dialog.exec();
}

void CTovarelEditorApp::InstallSignalHandlers()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    g_signalFd = fds[0];
    auto *notifier = new QSocketNotifier(fds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, fd = fds[1]] {
        char byte = 0;
        if (::read(fd, &byte, 1) != 1)
            return;
        // The session is ending or someone asked the editor to stop: nobody can answer a
        // question now. A file being read or written is finished first (the work folder
        // may be what an archive is packed from); then the extracted files go and the
        // editor leaves.
        const int code = 128 + byte;
        // The recovery journal is written to its end and kept: its changes were never
        // saved, and the next start offers them back.
        auto leave = [this, code] {
            if (m_pMainFrame && m_pMainFrame->GetView())
                m_pMainFrame->GetView()->Document().FlushJournal();
            DeleteFolderTree(GetWorkFolder(), true);
            QCoreApplication::exit(code);
        };
        if (m_pMainFrame && m_pMainFrame->GetView())
            m_pMainFrame->GetView()->Document().Jobs().WhenIdle(leave);
        else
            leave();
    });
    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
