/*
 * Drives the find and replace dialogs with simulated clicks and keys, and checks both what they
 * ask of their target and what they store. A fake target copies the search out of the dialog at
 * each call, so later presses can be compared with earlier ones. The settings side is checked by
 * reading stored values back, or by comparing file ids from before and after a press. Order
 * matters: a history has to be stored before the dialog is built, because the dialog fills its
 * lists on construction, and text and options have to be set before the press that uses them.
 */
#include "dialogs/finddialog.h"
#include "dialogs/findtarget.h"
#include "dialogs/replacedialog.h"
#include "dialogtestutil.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records every call with the search the dialog held at that moment.
class CFakeFindTarget : public CFindTarget
{
public:
    // Holds copies and not a pointer to the dialog, because the dialog's members change with the
    // next press.
    struct Call
    {
        bool bReplace;
        bool bFlag; // bForward for a find, bAll for a replace
        QString strFind;
        int nColumns;
        bool bIgnoreCase;
        bool bWholeWord;
        QString strReplace;
    };
    QList<Call> m_calls;
    // Null until the first call; used only to compare identity.
    const CFindDialog *m_pLastDialog = nullptr;

    void FindFromDialog(CFindDialog *pDialog, bool bForward) override
    {
        m_pLastDialog = pDialog;
        // A find carries no replacement, so that field stays empty.
        m_calls.append({false, bForward, pDialog->m_strFind, pDialog->m_nColumns,
                        pDialog->m_bIgnoreCase, pDialog->m_bWholeWord, QString()});
    }
    void ReplaceFromDialog(CReplaceDialog *pDialog, bool bAll) override
    {
        m_pLastDialog = pDialog;
        m_calls.append({true, bAll, pDialog->m_strFind, pDialog->m_nColumns, pDialog->m_bIgnoreCase,
                        pDialog->m_bWholeWord, pDialog->m_strReplace});
    }
};

// Reads the drop-down entries in order; the text being edited is not among them unless it is also
// an entry.
QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// Performs one whole search as a user would: fill in the text, then press Find Next. The click
// works on a dialog that was never shown, so callers need no show().
void Search(CFindDialog &dlg, const QString &text)
{
    dlg.SetFindText(text);
    QTest::mouseClick(dlg.m_btnFindNext, Qt::LeftButton);
}

class FindDialogTest : public DialogTest
{
protected:
    // As a fixture member it outlives the dialogs, which are locals of the test bodies and hold a
    // pointer to it.
    CFakeFindTarget m_target;
};

} // namespace

TEST_F(FindDialogTest, AnEmptyFindTextMakesEveryButtonAndF3DoNothing)
{
    CReplaceDialog dlg(&m_target);
    const auto idBefore = SettingsFileId(); // reading the histories may create their keys
    dlg.m_cbReplace->setEditText(QStringLiteral("x"));
    for (QPushButton *button :
         {dlg.m_btnFindNext, dlg.m_btnFindPrev, dlg.m_btnReplace, dlg.m_btnReplaceAll})
        QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(dlg.m_cbFind->lineEdit(), Qt::Key_F3);
    EXPECT_TRUE(m_target.m_calls.isEmpty());
    EXPECT_EQ(SettingsFileId(), idBefore) << "nothing may be stored";
    // The box holds "x", yet the member is still empty: a press without a find text stops before
    // the replacement is taken over.
    EXPECT_TRUE(dlg.m_strReplace.isEmpty());
}

TEST_F(FindDialogTest, ButtonsAndKeysCallTheTargetWithTheDirection)
{
    CFindDialog dlg(&m_target);
    dlg.show();
    dlg.SetFindText(QStringLiteral("abc"));
    dlg.SetFindOptions(0b0101, true, false);

    QTest::mouseClick(dlg.m_btnFindNext, Qt::LeftButton);
    QTest::mouseClick(dlg.m_btnFindPrev, Qt::LeftButton);
    // Return in the text box counts as Find Next, and F3 must work from any control, so the next
    // two keys go to check boxes instead.
    QTest::keyClick(dlg.m_cbFind->lineEdit(), Qt::Key_Return);
    QTest::keyClick(dlg.m_chkWholeWord, Qt::Key_F3);
    QTest::keyClick(dlg.m_chkColumns[1], Qt::Key_F3, Qt::ShiftModifier);

    ASSERT_EQ(m_target.m_calls.size(), 5);
    // One entry per press above, in order: Find Next, Find Previous, Return, F3, Shift+F3.
    const bool expected[] = {true, false, true, true, false};
    for (int i = 0; i < 5; ++i) {
        const auto &call = m_target.m_calls[i];
        EXPECT_FALSE(call.bReplace);
        EXPECT_EQ(call.bFlag, expected[i]) << "call " << i;
        EXPECT_EQ(call.strFind, QStringLiteral("abc"));
        EXPECT_EQ(call.nColumns, 0b0101);
        EXPECT_TRUE(call.bIgnoreCase);
        EXPECT_FALSE(call.bWholeWord);
    }
    EXPECT_EQ(m_target.m_pLastDialog, &dlg);
    EXPECT_TRUE(dlg.isVisible()) << "searching keeps the dialog open";
}

TEST_F(FindDialogTest, SetFindOptionsTicksTheBoxesByTheMaskBits)
{
    CFindDialog dlg(&m_target);
    const auto idBefore = SettingsFileId();
    // Bit n of the mask stands for column n, so 0b0101 ticks columns 0 and 2. In -1 every bit is
    // set, which ticks all four.
    const struct
    {
        int nColumns;
        bool ticked[4];
    } cases[] = {
        {-1, {true, true, true, true}},
        {0, {false, false, false, false}},
        {0b0101, {true, false, true, false}},
        {0b1010, {false, true, false, true}},
    };
    for (const auto &c : cases) {
        // The two options always get opposite values and swap when the mask is 0, so mixed-up
        // boxes would be noticed, and each box is seen both set and cleared.
        dlg.SetFindOptions(c.nColumns, c.nColumns == 0, c.nColumns != 0);
        for (int nCol = 0; nCol < 4; ++nCol)
            EXPECT_EQ(dlg.m_chkColumns[nCol]->isChecked(), c.ticked[nCol])
                << "mask " << c.nColumns << " column " << nCol;
        EXPECT_EQ(dlg.m_chkIgnoreCase->isChecked(), c.nColumns == 0);
        EXPECT_EQ(dlg.m_chkWholeWord->isChecked(), c.nColumns != 0);
    }
    EXPECT_EQ(SettingsFileId(), idBefore) << "setting the boxes stores nothing";
}

TEST_F(FindDialogTest, TheSameTextTwiceWritesTheSettingsOnlyOnce)
{
    CFindDialog dlg(&m_target);
    dlg.SetFindOptions(-1, false, false);
    Search(dlg, QStringLiteral("abc"));
    const auto idAfterFirst = SettingsFileId();
    // Id 0 means there is no file. Without this check the comparison below could pass with nothing
    // ever written.
    ASSERT_NE(idAfterFirst, 0u);
    EXPECT_EQ(StoredList(SettingsKey::FindText), QStringList{"abc"});

    Search(dlg, QStringLiteral("abc"));
    EXPECT_EQ(SettingsFileId(), idAfterFirst) << "neither history nor options changed";
    EXPECT_EQ(m_target.m_calls.size(), 2);
}

TEST_F(FindDialogTest, HistoryFollowsTheRulesOfTheStoredLists)
{
    const struct
    {
        const char *name;
        QStringList before;
        QString text;
        QStringList after;
    } cases[] = {
        {"an earlier entry moves to the front", {"b", "a"}, "a", {"a", "b"}},
        {"letter case makes another entry", {"abc"}, "ABC", {"ABC", "abc"}},
        {"the first entry stays alone", {"a", "b"}, "a", {"a", "b"}},
    };
    // Each round overwrites the stored list and then builds a new dialog, so the cases do not
    // build on each other.
    for (const auto &c : cases) {
        StoreList(SettingsKey::FindText, c.before);
        CFindDialog dlg(&m_target);
        EXPECT_EQ(Items(dlg.m_cbFind), c.before) << c.name;
        Search(dlg, c.text);
        EXPECT_EQ(StoredList(SettingsKey::FindText), c.after) << c.name;
        // The store, the dialog's own copy and the drop-down list must agree after a search.
        EXPECT_EQ(dlg.m_arFindHistory, c.after) << c.name;
        EXPECT_EQ(Items(dlg.m_cbFind), c.after) << c.name;
        // Refilling the drop-down list must not disturb the text in the edit box.
        EXPECT_EQ(dlg.m_cbFind->currentText(), c.text) << c.name;
    }
}

TEST_F(FindDialogTest, ASeventeenthTextPushesTheOldestOut)
{
    // Sixteen entries fill the history exactly. Adding t17 at the front pushes t1 off the end and
    // leaves t17 down to t2.
    QStringList sixteen;
    for (int i = 16; i >= 1; --i)
        sixteen.append(QStringLiteral("t%1").arg(i)); // newest first: t16 ... t1
    StoreList(SettingsKey::FindText, sixteen);
    CFindDialog dlg(&m_target);
    Search(dlg, QStringLiteral("t17"));
    const QStringList stored = StoredList(SettingsKey::FindText);
    ASSERT_EQ(stored.size(), 16);
    EXPECT_EQ(stored.first(), QStringLiteral("t17"));
    EXPECT_EQ(stored.last(), QStringLiteral("t2"));
    EXPECT_FALSE(stored.contains(QStringLiteral("t1")));
}

TEST_F(FindDialogTest, TextsAnotherWindowStoredMeanwhileStayInTheHistory)
{
    CFindDialog dlg(&m_target);
    Search(dlg, QStringLiteral("mine"));
    // Stands in for another window's write. This dialog last knew only "mine"; if it stored its
    // own copy plus the new text, the result would be {again, mine} and "theirs" would be lost.
    // The history therefore has to be read again at each press.
    StoreList(SettingsKey::FindText, {QStringLiteral("theirs"), QStringLiteral("mine")});
    Search(dlg, QStringLiteral("again"));
    EXPECT_EQ(StoredList(SettingsKey::FindText), (QStringList{"again", "theirs", "mine"}));
}

TEST_F(FindDialogTest, OptionsAreStoredOnTheFirstPressAndThenOnlyWhenTheyChange)
{
    CFindDialog dlg(&m_target);
    dlg.SetFindOptions(-1, true, false);
    Search(dlg, QStringLiteral("x"));
    // The mask went in as -1 but is stored as 15, the sum of the four column bits 1, 2, 4 and 8.
    EXPECT_EQ(StoredInt(SettingsKey::Root, QStringLiteral("FindColumn")), 15);
    EXPECT_EQ(StoredInt(SettingsKey::Root, QStringLiteral("IgnoreCase")), 1);
    EXPECT_EQ(StoredInt(SettingsKey::Root, QStringLiteral("WholeWord")), 0);

    // Unchanged options are not written again, whatever the store holds now.
    StoreInt(SettingsKey::Root, QStringLiteral("FindColumn"), 7);
    // The new text does change the history, but the options are the same as at the last press. The
    // 7 planted above survives only if they are left alone; a rewrite would put 15 back.
    Search(dlg, QStringLiteral("y"));
    EXPECT_EQ(StoredInt(SettingsKey::Root, QStringLiteral("FindColumn")), 7);

    // Unticking every column stores the mask 0 together with the other two.
    dlg.SetFindOptions(0, true, true);
    Search(dlg, QStringLiteral("y"));
    EXPECT_EQ(StoredInt(SettingsKey::Root, QStringLiteral("FindColumn")), 0);
    EXPECT_EQ(StoredInt(SettingsKey::Root, QStringLiteral("IgnoreCase")), 1);
    EXPECT_EQ(StoredInt(SettingsKey::Root, QStringLiteral("WholeWord")), 1);
    ASSERT_EQ(m_target.m_calls.size(), 3);
    EXPECT_EQ(m_target.m_calls.last().nColumns, 0);

    // A new dialog has stored nothing yet, so its first press writes.
    StoreInt(SettingsKey::Root, QStringLiteral("FindColumn"), 7);
    // Its options equal those the first dialog stored last, yet the planted 7 must become 0: what
    // counts as unchanged is remembered per dialog, not shared.
    CFindDialog second(&m_target);
    second.SetFindOptions(0, true, true);
    Search(second, QStringLiteral("y"));
    EXPECT_EQ(StoredInt(SettingsKey::Root, QStringLiteral("FindColumn")), 0);
}

TEST_F(FindDialogTest, CloseAndEscHideTheDialogAndKeepWhatItHolds)
{
    CFindDialog dlg(&m_target);
    const auto idBefore = SettingsFileId();
    dlg.show();
    dlg.SetFindText(QStringLiteral("kept"));
    dlg.SetFindOptions(0b0010, false, true);
    QTest::mouseClick(dlg.m_btnClose, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());

    // The same object is shown again, so the text and ticks must have survived hiding.
    dlg.show();
    EXPECT_EQ(dlg.m_cbFind->currentText(), QStringLiteral("kept"));
    EXPECT_TRUE(dlg.m_chkColumns[1]->isChecked());
    EXPECT_FALSE(dlg.m_chkColumns[0]->isChecked());
    EXPECT_TRUE(dlg.m_chkWholeWord->isChecked());

    QTest::keyClick(dlg.m_cbFind->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(m_target.m_calls.isEmpty());
    // Options and text that were changed but never searched with are not stored by closing.
    EXPECT_EQ(SettingsFileId(), idBefore);
}

TEST_F(FindDialogTest, ReplaceButtonsCallTheTargetWithTheReplacement)
{
    CReplaceDialog dlg(&m_target);
    dlg.SetFindOptions(-1, false, false);
    dlg.SetFindText(QStringLiteral("cat"));
    dlg.m_cbReplace->setEditText(QStringLiteral("dog"));
    QTest::mouseClick(dlg.m_btnReplace, Qt::LeftButton);
    QTest::mouseClick(dlg.m_btnReplaceAll, Qt::LeftButton);

    ASSERT_EQ(m_target.m_calls.size(), 2);
    EXPECT_TRUE(m_target.m_calls[0].bReplace);
    // For a replace the flag means all: false for the first press, Replace, and true for the
    // second, Replace All.
    EXPECT_FALSE(m_target.m_calls[0].bFlag);
    EXPECT_TRUE(m_target.m_calls[1].bFlag);
    for (const auto &call : m_target.m_calls) {
        EXPECT_EQ(call.strFind, QStringLiteral("cat"));
        EXPECT_EQ(call.strReplace, QStringLiteral("dog"));
        EXPECT_EQ(call.nColumns, 15);
    }
    // A replace press records the find text in its history too, just as a search does.
    EXPECT_EQ(StoredList(SettingsKey::FindText), QStringList{"cat"});
    EXPECT_EQ(StoredList(SettingsKey::ReplaceText), QStringList{"dog"});
    // The replacement's list is refreshed only when a new dialog is made.
    EXPECT_TRUE(Items(dlg.m_cbReplace).isEmpty());
    CReplaceDialog next(&m_target);
    EXPECT_EQ(Items(next.m_cbReplace), QStringList{"dog"});
    EXPECT_EQ(Items(next.m_cbFind), QStringList{"cat"});
}

TEST_F(FindDialogTest, ReplaceAllWithAnEmptyReplacementRunsAndStoresNoReplacement)
{
    // Seeds the list so that an empty entry added in front, or a cleared list, would be noticed.
    StoreList(SettingsKey::ReplaceText, {QStringLiteral("old")});
    CReplaceDialog dlg(&m_target);
    dlg.SetFindText(QStringLiteral("cat"));
    QTest::mouseClick(dlg.m_btnReplaceAll, Qt::LeftButton);
    ASSERT_EQ(m_target.m_calls.size(), 1);
    EXPECT_TRUE(m_target.m_calls[0].bReplace);
    // An empty replacement is a valid request, unlike an empty find text, so the call must go
    // through.
    EXPECT_TRUE(m_target.m_calls[0].strReplace.isEmpty());
    EXPECT_EQ(StoredList(SettingsKey::ReplaceText), QStringList{"old"});
}

TEST_F(FindDialogTest, FindKeysInTheReplaceDialogLeaveTheReplacementAlone)
{
    CReplaceDialog dlg(&m_target);
    dlg.show();
    dlg.SetFindText(QStringLiteral("cat"));
    dlg.m_cbReplace->setEditText(QStringLiteral("dog"));
    // Both keys are sent to the replacement box, where they must still start a find and not a
    // replace.
    QTest::keyClick(dlg.m_cbReplace->lineEdit(), Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(dlg.m_cbReplace->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(m_target.m_calls.size(), 2);
    EXPECT_FALSE(m_target.m_calls[0].bReplace);
    EXPECT_FALSE(m_target.m_calls[0].bFlag) << "Shift+F3 searches backward";
    EXPECT_FALSE(m_target.m_calls[1].bReplace);
    EXPECT_TRUE(m_target.m_calls[1].bFlag) << "Enter is Find Next";
    // Only the replace buttons take the box's text over into this member, so "dog" stays in the
    // box alone.
    EXPECT_TRUE(dlg.m_strReplace.isEmpty());
    EXPECT_TRUE(StoredList(SettingsKey::ReplaceText).isEmpty());
}

TEST_F(FindDialogTest, DialogsShowTheirJapaneseTexts)
{
    SetUiLanguage(UiLanguage::Japanese);
    CFindDialog find(&m_target);
    CReplaceDialog replace(&m_target);
    // The language is shared by the whole process, so it is set back at once to keep later tests
    // in English. The dialogs stay Japanese because they take their texts while being built.
    SetUiLanguage(UiLanguage::English);
    const QStringList findTexts = VisibleTexts(&find);
    for (const char *text : {"検索", "検索文字列(&F)", "表での検索対象", "問題(&Q)", "答え(&A)",
                             "ヒント(&H)", "補足(&S)", "大文字小文字を区別しない(&I)",
                             "単語検索(&W)", "前を検索(&P)", "次を検索(&N)", "閉じる"})
        EXPECT_TRUE(findTexts.contains(QString::fromUtf8(text))) << text;
    const QStringList replaceTexts = VisibleTexts(&replace);
    for (const char *text : {"置換", "置換文字列(&E)", "置換(&R)", "すべて置換", "次を検索(&N)"})
        EXPECT_TRUE(replaceTexts.contains(QString::fromUtf8(text))) << text;
    // The plain find dialog must not show the Replace button.
    EXPECT_FALSE(findTexts.contains(QStringLiteral("置換(&R)")));
}

TEST_F(FindDialogTest, TextBoxesHoldAtMost1024Characters)
{
    CReplaceDialog dlg(&m_target);
    // The limit is read from the inner line edits, as QComboBox has no maximum length of its own.
    EXPECT_EQ(dlg.m_cbFind->lineEdit()->maxLength(), 1024);
    EXPECT_EQ(dlg.m_cbReplace->lineEdit()->maxLength(), 1024);
}
