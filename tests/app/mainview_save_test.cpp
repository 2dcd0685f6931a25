#include "mainframefixture.h"

#include <cstdio>

namespace {

// Another editor's save: a new file renamed over the old one.
void SaveFromElsewhere(const QString &path, const QByteArray &bytes)
{
    WriteFile(path + QStringLiteral(".other"), bytes);
    ASSERT_EQ(std::rename(QFile::encodeName(path + QStringLiteral(".other")).constData(),
                          QFile::encodeName(path).constData()),
              0);
}

class SaveOverOtherTest : public MainFrameTest
{
protected:
    // The question comes once the check has run in its job; waits for it to be answered
    // and for what the answer started.
    void SaveAndAnswer(int nID, CMessageBoxAnswer &answer)
    {
        ExecuteAndWait(nID);
        QDeadlineTimer deadline(30000);
        while (answer.m_texts.isEmpty() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        WaitIdle();
    }
};

// Saving again and again in one window asks nothing; a save over a file that someone else
// wrote after this window read it asks first, and each answer does what it says.
TEST_F(SaveOverOtherTest, SavingOverAFileSomeoneElseWroteAsksFirst)
{
    const QString copy = Path(QStringLiteral("copy.html"));
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) { return copy; };
    struct CCase
    {
        QMessageBox::StandardButton m_answer;
        QByteArray m_bookAfter; // what book.html holds after the save
        bool m_bCopyWritten;
    };
    const CCase cases[] = {
        {QMessageBox::Cancel, "theirs", false},
        {QMessageBox::Yes, "mine", false},   // Overwrite
        {QMessageBox::Save, "theirs", true}, // Save As...
    };
    for (const CCase &test : cases) {
        SCOPED_TRACE(int(test.m_answer));
        const QString name = QStringLiteral("book%1.html").arg(int(test.m_answer));
        const QString book = Path(name);
        QFile::remove(copy);
        WriteFile(book, "first\n");
        OpenFile(book);
        ASSERT_EQ(View()->Document().GetWorkbook().GetPath(), book);

        // This window's own saves, one right after the other, ask nothing.
        {
            CMessageBoxAnswer none(QMessageBox::Cancel, 0);
            for (const char *text : {"one", "two"}) {
                View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QString::fromLatin1(text));
                View()->Document().GetWorkbook().SetModified(true);
                ExecuteAndWait(ID_FILE_SAVE);
            }
            EXPECT_TRUE(none.m_texts.isEmpty()) << none.m_texts.join(u'|').toStdString();
            EXPECT_TRUE(ReadFile(book).contains("two"));
        }

        // The recovery journal has taken its copy of the file saved; another program's
        // write during that copy would be a failure of the journal's, told in a box.
        View()->Document().FlushJournal();
        SaveFromElsewhere(book, "theirs\n");
        View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("mine"));
        View()->Document().GetWorkbook().SetModified(true);
        CMessageBoxAnswer answer(test.m_answer);
        SaveAndAnswer(ID_FILE_SAVE, answer);
        ASSERT_EQ(answer.m_texts.size(), 1);
        EXPECT_TRUE(answer.m_texts[0].startsWith(
            u'"' + name + QStringLiteral("\" was changed by another program or window")))
            << answer.m_texts[0].toStdString();
        EXPECT_TRUE(ReadFile(book).contains(test.m_bookAfter)) << ReadFile(book).toStdString();
        EXPECT_EQ(QFile::exists(copy), test.m_bCopyWritten);
        if (test.m_bCopyWritten) {
            EXPECT_TRUE(ReadFile(copy).contains("mine"));
        }
        // Cancel keeps the work unsaved.
        EXPECT_EQ(View()->Document().GetWorkbook().IsModified(), test.m_answer == QMessageBox::Cancel);
        View()->Document().GetWorkbook().SetModified(false);
    }
}

// Save As onto the file this window has open is the same save; Save As onto another file
// is the file dialog's business.
TEST_F(SaveOverOtherTest, SaveAsOntoTheSameFileAlsoAsksWhenSomeoneElseWroteIt)
{
    const QString book = Path(QStringLiteral("book.html"));
    WriteFile(book, "first\n");
    OpenFile(book);
    View()->Document().FlushJournal();
    SaveFromElsewhere(book, "theirs\n");
    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("mine"));
    View()->Document().GetWorkbook().SetModified(true);
    // Through a link to it, as a file dialog may hand it back.
    const QString link = Path(QStringLiteral("link.html"));
    ASSERT_TRUE(QFile::link(book, link));
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) { return link; };
    {
        CMessageBoxAnswer cancel(QMessageBox::Cancel);
        SaveAndAnswer(ID_FILE_SAVE_AS, cancel);
        EXPECT_EQ(cancel.m_texts.size(), 1);
        EXPECT_EQ(ReadFile(book), "theirs\n");
    }
    const QString other = Path(QStringLiteral("other.html"));
    WriteFile(other, "an older file\n");
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) { return other; };
    CMessageBoxAnswer none(QMessageBox::Cancel, 0);
    ExecuteAndWait(ID_FILE_SAVE_AS);
    EXPECT_TRUE(none.m_texts.isEmpty()) << none.m_texts.join(u'|').toStdString();
    EXPECT_TRUE(ReadFile(other).contains("mine"));
}

} // namespace
