// New Window and Next Window between running editors, in real windows (platform xcb under
// Xvfb, driven by keys through xdotool, or inside tests/xproc/wayland_session.sh on Wayland,
// through swaymsg and wtype) as a user would: the Tool menu's New Window in one
// editor starts a second one; Next Window switches to the other editor and, repeated there,
// back; an editor with no other editor following it in the window order does nothing, also
// when the other one was killed and left its socket behind.
//
// Usage: instances_peer EDITOR [ARGUMENTS]  drives the check against EDITOR (the built editor)
//        instances_peer --stand-in          runs as a minimal editor window with the same Tool
//                                           commands, so that the driver and the instance link
//                                           can be checked without the editor:
//                                           instances_peer path/to/instances_peer --stand-in
#include "platform/instancelink.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <signal.h>
#include <sys/stat.h>

namespace {

// ---- the stand-in editor ------------------------------------------------------------------

class CStandInFrame : public QMainWindow
{
public:
    CStandInFrame()
    {
        setWindowTitle(QStringLiteral("Untitled - Tovarel stand-in"));
        resize(400, 300);
        QMenu *pTool = menuBar()->addMenu(QStringLiteral("&Tool"));
        pTool->addAction(QStringLiteral("New &Window"), this, [] {
            QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                    {QStringLiteral("--stand-in")});
        });
        pTool->addAction(QStringLiteral("&Next Window"), this, [this] { m_link.ActivateNext(); });
        connect(&m_link, &CInstanceLink::activateRequested, this, [this](const QByteArray &) {
            raise();
            activateWindow();
        });
        m_link.Listen();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::ActivationChange && isActiveWindow())
            m_link.NoteActivated();
        QMainWindow::changeEvent(event);
    }

private:
    CInstanceLink m_link;
};

// ---- the driver ---------------------------------------------------------------------------

int g_nFailures = 0;
// Whether a window manager runs, which brings windows forward when asked. Without one an
// editor asked to come forward cannot take the focus (X refuses the focus to a client that
// has not seen the latest input), so only the window order is checked then.
bool g_bWindowManager = false;
// Inside a Wayland session of sway (TOVAREL_TEST_DESKTOP=wayland) instead of an X display.
const bool g_bWayland = qgetenv("TOVAREL_TEST_DESKTOP") == "wayland";

void Fail(const QString &what)
{
    std::printf("FAIL: %s\n", qPrintable(what));
    std::fflush(stdout);
    ++g_nFailures;
}

// Runs a tool of the desktop; its whole output, or nothing when it failed or took too long.
std::optional<QString> RunTool(const QString &program, const QStringList &args, int timeoutMs = 5000)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

std::optional<QString> Xdo(const QStringList &args, int timeoutMs = 5000)
{
    return RunTool(QStringLiteral("xdotool"), args, timeoutMs);
}

// The windows of the sway session, each with its "id", "pid", "name" and "focused".
QList<QJsonObject> SwayWindows()
{
    QList<QJsonObject> windows;
    const auto tree = RunTool(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!tree)
        return windows;
    QList<QJsonObject> pending{QJsonDocument::fromJson(tree->toUtf8()).object()};
    while (!pending.isEmpty()) {
        const QJsonObject node = pending.takeLast();
        if (node.contains(QStringLiteral("pid")) && node.value(QStringLiteral("name")).isString())
            windows.append(node);
        for (const char *children : {"nodes", "floating_nodes"}) {
            for (const QJsonValue &child : node.value(QLatin1String(children)).toArray())
                pending.append(child.toObject());
        }
    }
    return windows;
}

QString SwayId(const QJsonObject &window)
{
    return QString::number(window.value(QStringLiteral("id")).toInteger());
}

QStringList EditorWindows()
{
    if (g_bWayland) {
        QStringList ids;
        for (const QJsonObject &window : SwayWindows()) {
            if (window.value(QStringLiteral("name")).toString().contains(QStringLiteral("Tovarel")))
                ids.append(SwayId(window));
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    const auto output = Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--name"), QStringLiteral("Tovarel")});
    return output ? output->split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

qint64 WindowPid(const QString &window)
{
    if (g_bWayland) {
        for (const QJsonObject &candidate : SwayWindows()) {
            if (SwayId(candidate) == window)
                return candidate.value(QStringLiteral("pid")).toInteger();
        }
        return 0;
    }
    const auto output = Xdo({QStringLiteral("getwindowpid"), window});
    return output ? output->toLongLong() : 0;
}

QString FocusedWindow()
{
    if (g_bWayland) {
        for (const QJsonObject &window : SwayWindows()) {
            if (window.value(QStringLiteral("focused")).toBool())
                return SwayId(window);
        }
        return QString();
    }
    return Xdo({QStringLiteral("getwindowfocus")}).value_or(QString());
}

void Pause(int ms)
{
    QThread::msleep(ulong(ms));
}

template <typename Condition> bool WaitFor(Condition condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        Pause(100);
    }
    return true;
}

// The two keys of a Tool menu command, typed into the window that has the focus: Alt with
// the menu's letter, then the item's letter.
void MenuCommand(const QString &item)
{
    if (g_bWayland) {
        // A keyboard sends Alt's own press and release besides its state.
        RunTool(QStringLiteral("wtype"), {QStringLiteral("-M"), QStringLiteral("alt"), QStringLiteral("-P"),
                                          QStringLiteral("Alt_L"), QStringLiteral("-k"), QStringLiteral("t"),
                                          QStringLiteral("-p"), QStringLiteral("Alt_L"), QStringLiteral("-m"),
                                          QStringLiteral("alt")});
        Pause(400);
        RunTool(QStringLiteral("wtype"), {QStringLiteral("-k"), item});
        Pause(400);
        return;
    }
    Xdo({QStringLiteral("key"), QStringLiteral("alt+t")});
    Pause(400);
    Xdo({QStringLiteral("key"), item});
    Pause(400);
}

void Focus(const QString &window)
{
    if (g_bWayland)
        RunTool(QStringLiteral("swaymsg"), {QStringLiteral("[con_id=%1] focus").arg(window)}, 3000);
    else if (g_bWindowManager)
        Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}, 3000);
    else
        Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, 3000);
    Pause(400);
}

// Starts a small window manager on the display when one is installed (openbox), unless
// INSTANCES_PEER_NO_WM is set; waits until it manages the screen.
void StartWindowManager(QProcess &manager)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty() || qEnvironmentVariableIsSet("INSTANCES_PEER_NO_WM"))
        return;
    manager.start(program, {QStringLiteral("--sm-disable")});
    if (!manager.waitForStarted(5000))
        return;
    g_bWindowManager = WaitFor(
        [] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return xprop.waitForFinished(2000) &&
                   xprop.readAllStandardOutput().contains("window id");
        },
        10000);
}

// The editors' places in the window order as they report them: the activation stamp of each
// editor, by process number.
QMap<qint64, qint64> Stamps(const QString &socketFolder)
{
    QMap<qint64, qint64> stamps;
    const QStringList names = QDir(socketFolder).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.section(u'-', 0, 0).toLongLong(&ok, 16);
        if (!ok)
            continue;
        QLocalSocket socket;
        socket.connectToServer(socketFolder + name);
        if (!socket.waitForConnected(500))
            continue;
        socket.write("query\n");
        socket.waitForBytesWritten(500);
        QByteArray answer;
        while (!answer.contains('\n') && socket.waitForReadyRead(500))
            answer += socket.readAll();
        const qint64 stamp = answer.trimmed().toLongLong(&ok);
        if (ok)
            stamps[pid] = stamp;
    }
    return stamps;
}

bool HasSocket(const QString &socketFolder, qint64 pid)
{
    const QString prefix = QString::number(pid, 16) + u'-';
    const QStringList names = QDir(socketFolder).entryList(QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(names.begin(), names.end(),
                       [&](const QString &name) { return name.startsWith(prefix); });
}

// pid heads the window order of the editors that answer.
bool Heads(const QString &socketFolder, qint64 pid)
{
    const QMap<qint64, qint64> stamps = Stamps(socketFolder);
    if (!stamps.contains(pid))
        return false;
    for (auto it = stamps.begin(); it != stamps.end(); ++it) {
        if (it.key() != pid && it.value() >= stamps[pid])
            return false;
    }
    return true;
}

void EndProcess(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), SIGTERM) != 0)
        return;
    if (!WaitFor([pid] { return ::kill(pid_t(pid), 0) != 0; }, 5000))
        ::kill(pid_t(pid), SIGKILL);
}

int RunDriver(const QString &editor, const QStringList &editorArgs)
{
    QTemporaryDir root;
    const QString runtime = root.path() + QStringLiteral("/runtime");
    QDir().mkpath(root.path() + QStringLiteral("/config"));
    QDir().mkpath(root.path() + QStringLiteral("/tmp"));
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    const QString socketFolder = runtime + QStringLiteral("/tovarel/");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
    // Recovery journals of their own: none of the user's is offered to these editors.
    env.insert(QStringLiteral("XDG_STATE_HOME"), root.path() + QStringLiteral("/state"));
    env.insert(QStringLiteral("TMPDIR"), root.path() + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), g_bWayland ? QStringLiteral("wayland") : QStringLiteral("xcb"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    if (!env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));

    QProcess manager;
    // sway is the window manager of a Wayland session: it brings a window forward when its
    // program shows the compositor's permission.
    if (g_bWayland)
        g_bWindowManager = true;
    else
        StartWindowManager(manager);
    std::printf("%s\n", g_bWindowManager ? "with a window manager" : "without a window manager");

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(editor, editorArgs);
    if (!first.waitForStarted(10000)) {
        Fail(QStringLiteral("the editor %1 did not start").arg(editor));
        return 1;
    }
    const qint64 pid1 = first.processId();
    qint64 pid2 = 0;
    auto finish = [&] {
        EndProcess(pid2);
        if (first.state() != QProcess::NotRunning) {
            first.terminate();
            if (!first.waitForFinished(5000))
                first.kill();
            first.waitForFinished(2000);
        }
        if (manager.state() != QProcess::NotRunning) {
            manager.terminate();
            if (!manager.waitForFinished(3000))
                manager.kill();
        }
        std::printf("%d failed\n", g_nFailures);
        return g_nFailures == 0 ? 0 : 1;
    };

    if (!WaitFor([] { return EditorWindows().size() == 1; }, 60000)) {
        Fail(QStringLiteral("the editor's window did not appear"));
        return finish();
    }
    const QString window1 = EditorWindows().first();
    // New Window is still checked when the editor cannot be reached; Next Window is not.
    const bool bReachable = WaitFor([&] { return HasSocket(socketFolder, pid1); }, 10000);
    if (!bReachable)
        Fail(QStringLiteral("the editor is not reachable through %1").arg(socketFolder));
    Focus(window1);
    if (FocusedWindow() != window1)
        Fail(QStringLiteral("the first editor's window did not take the focus"));

    // Alone, Next Window does nothing.
    MenuCommand(QStringLiteral("n"));
    Pause(600);
    if (EditorWindows() != QStringList{window1} || first.state() != QProcess::Running)
        Fail(QStringLiteral("Next Window in the only editor did something"));

    // New Window starts a second editor with a window of its own.
    MenuCommand(QStringLiteral("w"));
    if (!WaitFor([] { return EditorWindows().size() == 2; }, 60000)) {
        Fail(QStringLiteral("New Window did not open a second editor"));
        return finish();
    }
    QStringList windows = EditorWindows();
    windows.removeAll(window1);
    const QString window2 = windows.value(0);
    pid2 = WindowPid(window2);
    if (pid2 <= 0 || pid2 == pid1) {
        Fail(QStringLiteral("the second window is not another process (%1)").arg(pid2));
        pid2 = 0;
        return finish();
    }
    if (!bReachable)
        return finish();
    if (!WaitFor([&] { return HasSocket(socketFolder, pid2); }, 10000)) {
        Fail(QStringLiteral("the second editor is not reachable"));
        return finish();
    }

    // The editor in front heads the order; Next Window in it brings the other forward.
    Focus(window2);
    if (!Heads(socketFolder, pid2))
        Fail(QStringLiteral("the focused second editor does not head the window order"));
    MenuCommand(QStringLiteral("n"));
    if (g_bWindowManager && !WaitFor([&] { return FocusedWindow() == window1; }, 3000))
        Fail(QStringLiteral("Next Window in the second editor did not bring the first forward"));
    if (!Heads(socketFolder, pid1))
        Fail(QStringLiteral("after Next Window the first editor does not head the order"));

    // Repeated in the editor now in front, it switches back.
    if (!g_bWindowManager)
        Focus(window1);
    if (FocusedWindow() != window1)
        Fail(QStringLiteral("the first editor's window does not have the focus"));
    MenuCommand(QStringLiteral("n"));
    if (g_bWindowManager && !WaitFor([&] { return FocusedWindow() == window2; }, 3000))
        Fail(QStringLiteral("Next Window repeated did not switch back to the second editor"));
    if (!Heads(socketFolder, pid2))
        Fail(QStringLiteral("after switching back the second editor does not head the order"));

    // The first editor dies without cleaning up: its socket stays behind. The second one is
    // now the last in the order, so Next Window does nothing, and the dead socket goes.
    first.kill();
    first.waitForFinished(5000);
    if (!HasSocket(socketFolder, pid1))
        std::printf("note: the killed editor left no socket behind\n");
    Focus(window2);
    MenuCommand(QStringLiteral("n"));
    Pause(600);
    if (FocusedWindow() != window2 || ::kill(pid_t(pid2), 0) != 0)
        Fail(QStringLiteral("Next Window in the last editor did something"));
    if (HasSocket(socketFolder, pid1))
        Fail(QStringLiteral("the killed editor's socket was not removed"));

    if (g_nFailures == 0)
        std::printf("New Window started a second editor; Next Window switched to it and back; "
                    "the last one did nothing.\n");
    return finish();
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--stand-in")) {
        QApplication app(argc, argv);
        CStandInFrame frame;
        frame.show();
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::printf("usage: instances_peer EDITOR [ARGUMENTS]\n");
        return 2;
    }
    return RunDriver(args.at(1), args.mid(2));
}
