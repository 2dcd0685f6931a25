// Recover Workbooks: the list of journals, Restore by Enter, Discard after one question,
// Later, in English and Japanese.
#include "dialogs/recoverdialog.h"
#include "platform/strings.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The interface language is shared by the whole program. Restoring it in a destructor also covers
// a test that leaves early through a failed ASSERT.
struct LanguageGuard
{
    ~LanguageGuard() { SetUiLanguage(UiLanguage::English); }
};

CJournalInfo Journal(const QString &id, const QString &path, int nChanges, int nMinutesAgo)
{
    CJournalInfo info;
    info.m_strId = id;
    info.m_header.m_strPath = path;
    info.m_nChanges = nChanges;
    // Counts back from now in seconds: 90 minutes ago becomes -5400.
    info.m_lastChange = QDateTime::currentDateTime().addSecs(-60 * nMinutesAgo);
    info.m_bReadable = true;
    return info;
}

// The two differ in what the list shows: one has a path and 12 changes, the other no path and 3,
// which is the untitled case.
std::vector<CJournalInfo> TwoJournals()
{
    // Newest first, as ListJournals gives them.
    return {Journal("new", "/home/u/books/words.html", 12, 1), Journal("old", "", 3, 90)};
}

} // namespace

TEST(RecoverDialog, ListsEachWorkbookWithItsFolderTimeAndChangesAndSelectsTheNewest)
{
    SetUiLanguage(UiLanguage::English);
    CRecoverDialog dialog(TwoJournals());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Recover Workbooks"));
    QTreeWidget *list = dialog.GetList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("words.html (in /home/u/books)"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("12"));
    // The time depends on the clock, so the test asks only that some text is there.
    EXPECT_FALSE(list->topLevelItem(0)->text(1).isEmpty());
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Untitled"));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_TRUE(dialog.GetRestoreButton()->isDefault());
    // The list is named for screen readers by its label.
    bool bBuddy = false;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        bBuddy |= label->buddy() == list;
    EXPECT_TRUE(bBuddy);
}

TEST(RecoverDialog, EnterInTheListRestoresTheSelectedJournal)
{
    CRecoverDialog dialog(TwoJournals());
    dialog.show();
    // Picks the second row because the first is selected from the start; getting "old" back proves
    // that the current row counts.
    dialog.GetList()->setCurrentItem(dialog.GetList()->topLevelItem(1));
    dialog.GetList()->setFocus();
    // exec() does not return until the dialog closes, so the key press is queued first and arrives
    // inside its event loop.
    QTimer::singleShot(0, [&] { QTest::keyClick(dialog.GetList(), Qt::Key_Return); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetChosen().m_strId, QStringLiteral("old"));
}

TEST(RecoverDialog, DiscardAsksOnceAndDeletesOnlyWhenTheAnswerIsYes)
{
    CRecoverDialog dialog(TwoJournals());
    QStringList asked;
    QStringList discarded;
    bool bAnswer = false;
    // Stands in for the question box. It reads bAnswer by reference, so the same dialog can be
    // told No first and Yes later.
    dialog.m_fnConfirmDiscard = [&](const QString &text) {
        asked << text;
        return bAnswer;
    };
    // Only notes the id; the journals here are made up and have nothing on disk to delete.
    dialog.m_fnDiscard = [&](const CJournalInfo &info) { discarded << info.m_strId; };
    dialog.GetDiscardButton()->click();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.value(0).contains("words.html"));
    EXPECT_TRUE(discarded.isEmpty());
    EXPECT_EQ(dialog.GetList()->topLevelItemCount(), 2);

    bAnswer = true;
    dialog.GetDiscardButton()->click();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(discarded, QStringList{"new"});
    // The visible list and the journals behind it must shrink together, or a row would point at
    // the wrong journal. With "new" gone, "old" moves to the front.
    ASSERT_EQ(dialog.GetList()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.GetJournals().front().m_strId, QStringLiteral("old"));
    // Discarding the last one leaves nothing to decide: the dialog closes.
    dialog.show();
    // No row is chosen by hand here, so the selection must have moved to the remaining journal by
    // itself. bAnswer is still true from the step before.
    dialog.GetDiscardButton()->click();
    EXPECT_EQ(discarded, (QStringList{"new", "old"}));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(RecoverDialog, LaterKeepsEveryJournal)
{
    CRecoverDialog dialog(TwoJournals());
    bool bDiscarded = false;
    dialog.m_fnDiscard = [&](const CJournalInfo &) { bDiscarded = true; };
    // Queued before exec() for the same reason as the key press above: the click has to happen
    // while the dialog is running.
    QTimer::singleShot(0, [&] { dialog.GetLaterButton()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(bDiscarded);
    EXPECT_EQ(dialog.GetJournals().size(), 2u);
}

TEST(RecoverDialog, JapaneseTexts)
{
    // Declared before the dialog and therefore destroyed after it, so the language changes back
    // only once the dialog is gone.
    LanguageGuard guard;
    SetUiLanguage(UiLanguage::Japanese);
    CRecoverDialog dialog(TwoJournals());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("問題集の回復"));
    EXPECT_EQ(dialog.GetRestoreButton()->text(), QStringLiteral("回復(&R)"));
    EXPECT_EQ(dialog.GetDiscardButton()->text(), QStringLiteral("破棄(&D)"));
    EXPECT_EQ(dialog.GetLaterButton()->text(), QStringLiteral("後で(&L)"));
    // The second journal has no path, so its row shows the translated name for an untitled
    // workbook, taken from the string table.
    EXPECT_EQ(dialog.GetList()->topLevelItem(1)->text(0), LoadString(5001));
}
