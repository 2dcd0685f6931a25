// The Export and Import dialogs: what they offer for each kind of file, the choices they
// remember, and what they refuse.
#include "dialogs/columnorderlist.h"
#include "dialogs/exportdialog.h"
#include "dialogs/folderrow.h"
#include "dialogs/importdialog.h"
#include "dialogtestutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Columns = std::vector<int>;

// Inherits the removal of the settings file around each test, without which choices remembered by
// one test would become the defaults of the next.
class ExchangeDialogTest : public DialogTest
{
};

TEST_F(ExchangeDialogTest, EachKindOfFileStartsWithItsOwnDefaults)
{
    struct Case
    {
        const char *file;
        bool flashcards;
        bool escapeFormulas;
    };
    // No dialog is accepted in this loop, so each one shows the defaults of its own extension and
    // not the choices of the dialog before it.
    for (const Case &c : {Case{"/tmp/deck.txt", true, false}, Case{"/tmp/deck.tsv", false, false},
                          Case{"/tmp/deck.csv", false, true}}) {
        SCOPED_TRACE(c.file);
        CExportDialog dialog(QString::fromLatin1(c.file));
        EXPECT_EQ(dialog.m_chkFlashcards->isChecked(), c.flashcards);
        EXPECT_EQ(dialog.m_chkEscapeFormulas->isChecked(), c.escapeFormulas);
        EXPECT_FALSE(dialog.m_chkKeepEmpty->isChecked());
        EXPECT_FALSE(dialog.m_pMedia->IsUsed());
        const CExportRequest request = dialog.GetRequest();
        EXPECT_EQ(request.m_arrColumn, (Columns{0, 1, 2, 3}));
        EXPECT_TRUE(request.m_strMediaFolder.isEmpty());
    }
    CImportDialog import(QStringLiteral("/tmp/deck.csv"));
    EXPECT_FALSE(import.m_chkSkipFirstRow->isChecked());
    EXPECT_EQ(import.GetRequest().m_arrColumn, (Columns{0, 1, 2, 3}));
}

TEST_F(ExchangeDialogTest, OkRemembersTheChoicesAndCancelDoesNot)
{
    {
        CExportDialog dialog(QStringLiteral("/tmp/deck.csv"));
        // Sets both the selection and its order: column 3 comes first, column 0 second, and
        // columns 1 and 2 are left out.
        dialog.m_pColumns->SetColumns({3, 0});
        dialog.m_chkEscapeFormulas->setChecked(false);
        dialog.m_chkKeepEmpty->setChecked(true);
        dialog.m_pMedia->SetFolder(true, QStringLiteral("/tmp/media"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        // Another path with the same extension must bring the choices back, so they are not tied
        // to a single file.
        CExportDialog dialog(QStringLiteral("/tmp/other.csv"));
        EXPECT_EQ(dialog.m_pColumns->GetColumns(), (Columns{3, 0}));
        EXPECT_FALSE(dialog.m_chkEscapeFormulas->isChecked());
        EXPECT_TRUE(dialog.m_chkKeepEmpty->isChecked());
        EXPECT_EQ(dialog.GetRequest().m_strMediaFolder, QStringLiteral("/tmp/media"));
        // The guard turned off for CSV does not turn flash-card headers off for .txt.
        CExportDialog text(QStringLiteral("/tmp/deck.txt"));
        EXPECT_TRUE(text.m_chkFlashcards->isChecked());
        // Changes a choice that was stored as true and then cancels, so a reject that stored
        // anything would show up as false in the next dialog.
        dialog.m_chkKeepEmpty->setChecked(false);
        dialog.reject();
    }
    CExportDialog again(QStringLiteral("/tmp/deck.csv"));
    EXPECT_TRUE(again.m_chkKeepEmpty->isChecked()) << "Cancel stores nothing";

    {
        CImportDialog dialog(QStringLiteral("/tmp/deck.tsv"));
        dialog.m_pColumns->SetColumns({1, 0, 2});
        dialog.m_chkSkipFirstRow->setChecked(true);
        dialog.accept();
    }
    CImportDialog import(QStringLiteral("/tmp/deck.tsv"));
    EXPECT_EQ(import.GetRequest().m_arrColumn, (Columns{1, 0, 2}));
    EXPECT_TRUE(import.GetRequest().m_bSkipFirstRow);
}

TEST_F(ExchangeDialogTest, NoColumnOrNoMediaFolderIsRefusedWithAMessage)
{
    struct Case
    {
        const char *name;
        std::function<void(CExportDialog &)> spoil;
    };
    const Case cases[] = {
        {"no column",
         [](CExportDialog &dialog) {
             // The rows stay in the list and only lose their ticks, which leaves no column
             // selected.
             for (int i = 0; i < dialog.m_pColumns->m_pList->count(); ++i)
                 dialog.m_pColumns->m_pList->item(i)->setCheckState(Qt::Unchecked);
         }},
        {"no folder", [](CExportDialog &dialog) { dialog.m_pMedia->SetFolder(true, {}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CExportDialog dialog(QStringLiteral("/tmp/deck.tsv"));
        c.spoil(dialog);
        QString shown;
        // The message box blocks inside accept() in its own event loop. The timer is therefore
        // queued first: it fires within that loop, notes the text and closes the box. Without it
        // the test would hang at the box.
        QTimer::singleShot(0, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        dialog.accept();
        EXPECT_FALSE(shown.isEmpty());
        // A refused accept() must leave the dialog unaccepted, so the user can correct the choice.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // The fixture removed the file beforehand, so its absence shows that neither building the
        // dialog nor the refused accept wrote it.
        EXPECT_FALSE(QFile::exists(GetSettingsFilePath())) << "nothing is stored";
    }
}

TEST_F(ExchangeDialogTest, ColumnsMoveUpAndDownAndOnlyTickedOnesCount)
{
    CColumnOrderList list(QStringLiteral("Columns"));
    // Ticks column 2 only; the other columns stay in the list unticked, which is why four rows are
    // expected below.
    list.SetColumns({2});
    EXPECT_EQ(list.GetColumns(), Columns{2});
    ASSERT_EQ(list.m_pList->count(), 4);
    list.m_pList->item(3)->setCheckState(Qt::Checked); // Supplement, last in the list
    list.m_pList->setCurrentRow(3);
    // Each call moves the current row up by one and keeps it current, so three calls take column 3
    // from row 3 to row 0. It then stands before column 2, giving {3, 2}.
    list.MoveCurrent(-1);
    list.MoveCurrent(-1);
    list.MoveCurrent(-1);
    EXPECT_EQ(list.GetColumns(), (Columns{3, 2}));
    EXPECT_FALSE(list.m_pUp->isEnabled());
    list.MoveCurrent(-1); // at the top already
    EXPECT_EQ(list.GetColumns(), (Columns{3, 2}));

    EXPECT_EQ(ParseColumnList(QStringLiteral("2,0")), (Columns{2, 0}));
    // One bad part rejects the whole list: "1,x" gives nothing, not {1}. The others are an empty
    // text, a repeated column, a number above the last column 3, and a negative one.
    for (const char *bad : {"", "0,0", "4", "1,x", "-1"})
        EXPECT_TRUE(ParseColumnList(QString::fromLatin1(bad)).empty()) << bad;
    EXPECT_EQ(FormatColumnList({3, 1}), QStringLiteral("3,1"));
}

} // namespace
