// The editor's main window as the tests drive it: a fresh window per test on a fresh
// settings file, message boxes answered by the test, and small file helpers.
#pragma once

#include "support/qstringprinter.h"

#include "app/mainframe.h"
#include "app/tovareleditorapp.h"
#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "platform/recentfiles.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "recovery/journalfolder.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/findcontroller.h"
#include "view/mainview.h"
#include "view/mainviewhost.h"
#include "view/printcontroller.h"
#include "workbook/workfolder.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Answers the next message box with button and keeps its text; "" while none came.
class CMessageBoxAnswer
{
public:
    explicit CMessageBoxAnswer(QMessageBox::StandardButton button)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_texts.append(box->text());
            // A box without that button (an error with only OK) is answered with its own.
            QAbstractButton *answer = box->button(button);
            if (!answer)
                answer = box->buttons().value(0);
            answer->click();
            if (--m_nLeft == 0)
                m_timer.stop();
        });
        m_timer.start();
    }
    // Answers count boxes in a row with the same button; 0 answers every box that comes (a
    // guard that keeps an unexpected question from blocking the test, which then checks
    // m_texts).
    CMessageBoxAnswer(QMessageBox::StandardButton button, int count) : CMessageBoxAnswer(button)
    {
        m_nLeft = count;
    }
    QStringList m_texts;

private:
    QTimer m_timer;
    int m_nLeft = 1;
};

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file dragged over target and dropped there. The drop goes where Qt sends it: to the
// widget that accepted the drag (target or one of its parents).
inline void DropFile(QWidget *target, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

inline QStringList CollectRecentPaths()
{
    CMRUFileList list;
    LoadRecentFiles(list);
    QStringList paths;
    for (const CMRUFileInfo &info : std::as_const(list))
        paths.append(info.m_strPath);
    return paths;
}

class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(GetSettingsFilePath());
        // Journals left by an earlier test of this program would be offered at the start.
        for (const CJournalInfo &info : ListJournals())
            RemoveJournalFolder(info.m_strFolder);
        Start();
    }
    void TearDown() override
    {
        if (m_app && m_app->GetMainFrame()) {
            // Whatever the test left unsaved is not saved.
            CMessageBoxAnswer no(QMessageBox::No, 0);
            m_app->GetMainFrame()->close();
        }
        m_app.reset();
        QFile(m_dir.path() + QStringLiteral("/ro.html"))
            .setPermissions(QFile::WriteOwner | QFile::ReadOwner);
    }
    void Start()
    {
        m_app = std::make_unique<CTovarelEditorApp>();
        ASSERT_TRUE(m_app->InitInstance({}));
        QApplication::processEvents();
        // The journals of unsaved work are read by a job at start.
        WaitIdle();
    }
    CMainFrame *Frame() const { return m_app->GetMainFrame(); }
    CMainView *View() const { return Frame()->GetView(); }
    CTableCtrl *Table() const { return View()->GetTable(); }
    CCellEdit *Edit() const { return View()->GetEdit(); }
    CCommandManager *Commands() const { return Frame()->GetCommands(); }
    QString Path(const QString &name) const { return m_dir.path() + u'/' + name; }
    // Lets the posted notifications of the table arrive.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Focus moves as a click would move it; offscreen windows need activation first.
    void FocusPane(QWidget *pane)
    {
        ActivateFrame();
        pane->setFocus(Qt::MouseFocusReason);
        Settle();
    }
    // Accelerators act in the active window only.
    void ActivateFrame()
    {
        if (QApplication::activeWindow() != Frame()) {
            Frame()->activateWindow();
            // The offscreen platform does not always hand the activation back from a
            // dialog that was active; a window manager would.
            if (!QTest::qWaitForWindowActive(Frame(), 500))
                QApplication::setActiveWindow(Frame());
        }
    }
    QString Title() const { return Frame()->windowTitle(); }
    QString AppTitle() const { return LoadString(IDS_APP_TITLE); }
    void OpenFile(const QString &path)
    {
        View()->Document().OpenDroppedFile(path);
        WaitIdle();
    }
    // Lets a job (reading or writing a file) end and what follows it run.
    void WaitIdle()
    {
        QDeadlineTimer deadline(120000);
        while (View()->Document().Jobs().IsBusy() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(View()->Document().Jobs().IsBusy()) << "the job did not end";
        Settle();
    }
    // Runs a command that may start a job, and waits for that job.
    bool ExecuteAndWait(int nID)
    {
        const bool ran = Commands()->Execute(nID);
        WaitIdle();
        return ran;
    }

    std::unique_ptr<CTovarelEditorApp> m_app;
    QTemporaryDir m_dir;
};
