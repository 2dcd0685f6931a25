/*
 * Operates the check, sort and add-lines dialogs through their widgets and watches what they hand
 * on. The two check dialogs call a CCheckTarget, here a fake that records the calls and gives
 * prepared answers, while the other two leave their result in members. The dialogs remember their
 * last choice in static members, which therefore live on from one test to the next. The fixture
 * puts the starting values back before a test, so the tests can run in any order.
 */
#include "dialogs/checkblankdialog.h"
#include "dialogs/checkdupdialog.h"
#include "dialogs/checktarget.h"
#include "dialogs/newlinesdialog.h"
#include "dialogs/sortdialog.h"
#include "dialogtestutil.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace {

// The class-static memory as the program starts, taken before any test changes it.
const std::array<bool, 4> kStartBlankColumns = {
    CCheckBlankDialog::s_bBlankColumns[0], CCheckBlankDialog::s_bBlankColumns[1],
    CCheckBlankDialog::s_bBlankColumns[2], CCheckBlankDialog::s_bBlankColumns[3]};
const int kStartDupColumn = CCheckDupDialog::s_nDupColumn;
const int kStartSortColumn = CSortDialog::s_nSortColumn;
const int kStartNewLines = CNewLinesDialog::s_nNewLines;

// Records every call; the answers to give are set by the test.
class CFakeCheckTarget : public CCheckTarget
{
public:
    // One record serves the three kinds of call. Fields that a call does not use keep neutral
    // values, such as column -1 for a blank check.
    struct Call
    {
        QString strWhat;
        QList<bool> columns; // CheckBlank
        int nCol = -1;       // the duplicate checks
        bool bNext = false;
        QString strText; // CheckDuplicateItem
    };
    QList<Call> m_calls;
    bool m_bFound = true;
    QString m_strDuplicate;

    // Copies the flags into a list, as the pointer need not stay valid after the call, while the
    // tests read the records later.
    bool CheckBlank(const bool *pColumns, int nCount, bool bNext) override
    {
        m_calls.append({QStringLiteral("blank"), QList<bool>(pColumns, pColumns + nCount), -1,
                        bNext, QString()});
        return m_bFound;
    }
    bool CheckDuplicateText(int nCol, bool bNext, QString &strText) override
    {
        m_calls.append({QStringLiteral("text"), {}, nCol, bNext, QString()});
        // strText is written only on success, so a dialog that showed it after a failed check
        // would be caught by the tests.
        if (m_bFound)
            strText = m_strDuplicate;
        return m_bFound;
    }
    bool CheckDuplicateItem(int nCol, bool bNext, const QString &strText) override
    {
        m_calls.append({QStringLiteral("item"), {}, nCol, bNext, strText});
        return m_bFound;
    }
};

QList<bool> Ticked(const QList<QCheckBox *> &boxes)
{
    QList<bool> ticked;
    for (const QCheckBox *box : boxes)
        ticked.append(box->isChecked());
    return ticked;
}

// Gives the index of the ticked button, or -1 when none is ticked. Two ticked buttons are reported
// as a failure, which would point to buttons that do not share one group.
int CheckedRadio(const QList<QRadioButton *> &radios)
{
    int nChecked = -1;
    for (int i = 0; i < radios.size(); ++i) {
        if (radios[i]->isChecked()) {
            EXPECT_EQ(nChecked, -1) << "more than one radio button ticked";
            nChecked = i;
        }
    }
    return nChecked;
}

class CheckDialogsTest : public DialogTest
{
protected:
    void SetUp() override
    {
        // The base class is set up first; then the remembered choices return to their values at
        // program start, undoing what an earlier test stored by closing a dialog.
        DialogTest::SetUp();
        std::copy(kStartBlankColumns.begin(), kStartBlankColumns.end(),
                  CCheckBlankDialog::s_bBlankColumns);
        CCheckDupDialog::s_nDupColumn = kStartDupColumn;
        CSortDialog::s_nSortColumn = kStartSortColumn;
        CNewLinesDialog::s_nNewLines = kStartNewLines;
    }

    CFakeCheckTarget m_target;
};

} // namespace

TEST_F(CheckDialogsTest, ARunStartsWithQuestionAndAnswerAndTheFirstColumnAndOneLine)
{
    // Compares the copies taken at program start. The static members themselves would prove
    // nothing here, since SetUp has just assigned them.
    EXPECT_EQ(kStartBlankColumns, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_EQ(kStartDupColumn, 0);
    EXPECT_EQ(kStartSortColumn, 0);
    EXPECT_EQ(kStartNewLines, 1);

    CCheckBlankDialog blank(&m_target);
    EXPECT_EQ(Ticked(blank.m_chkColumns), (QList<bool>{true, true, false, false}));
    CCheckDupDialog dup(&m_target);
    EXPECT_EQ(CheckedRadio(dup.m_rdoColumns), 0);
    CSortDialog sort;
    EXPECT_EQ(CheckedRadio(sort.m_rdoColumns), 0);
    CNewLinesDialog lines;
    EXPECT_EQ(lines.m_edtLines->text(), QStringLiteral("1"));
}

TEST_F(CheckDialogsTest, CheckBlankPassesTheTickedColumnsAndTheDirection)
{
    CCheckBlankDialog dlg(&m_target);
    dlg.show();
    // From the starting choice of columns 0 and 1, this leaves 0 and 3 ticked, the list {true,
    // false, false, true} expected below.
    dlg.m_chkColumns[1]->setChecked(false);
    dlg.m_chkColumns[3]->setChecked(true);
    QTest::mouseClick(dlg.m_btnCheckNext, Qt::LeftButton);
    QTest::mouseClick(dlg.m_btnCheckPrev, Qt::LeftButton);
    // Return on a check box does not toggle it but presses the dialog's default button, so this
    // makes the third call.
    QTest::keyClick(dlg.m_chkColumns[0], Qt::Key_Return);
    for (QCheckBox *box : dlg.m_chkColumns)
        box->setChecked(false);
    // The last call is answered with "not found", and the dialog must stay open after that as
    // well.
    m_target.m_bFound = false;
    QTest::mouseClick(dlg.m_btnCheckNext, Qt::LeftButton);

    ASSERT_EQ(m_target.m_calls.size(), 4);
    const QList<bool> chosen{true, false, false, true};
    EXPECT_EQ(m_target.m_calls[0].columns, chosen);
    EXPECT_TRUE(m_target.m_calls[0].bNext);
    EXPECT_EQ(m_target.m_calls[1].columns, chosen);
    EXPECT_FALSE(m_target.m_calls[1].bNext);
    EXPECT_TRUE(m_target.m_calls[2].bNext) << "Enter checks forward";
    EXPECT_EQ(m_target.m_calls[3].columns, (QList<bool>{false, false, false, false}))
        << "no column ticked is passed on as it is";
    EXPECT_TRUE(dlg.isVisible()) << "checking keeps the dialog open";
}

TEST_F(CheckDialogsTest, ClosingCheckBlankCarriesItsColumnsIntoTheNextDialog)
{
    {
        CCheckBlankDialog dlg(&m_target);
        dlg.show();
        // Adds column 2 to the starting pair, so the next dialog should open with 0, 1 and 2
        // ticked.
        dlg.m_chkColumns[2]->setChecked(true);
        QTest::mouseClick(dlg.m_btnClose, Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
    }
    CCheckBlankDialog next(&m_target);
    EXPECT_EQ(Ticked(next.m_chkColumns), (QList<bool>{true, true, true, false}));

    // Esc and an owner's hiding (reject) remember the columns too; a dialog that is
    // simply destroyed does not.
    next.show();
    // Leaves columns 1 and 2, which Escape must store just as the close button does.
    next.m_chkColumns[0]->setChecked(false);
    QTest::keyClick(next.m_chkColumns[1], Qt::Key_Escape);
    EXPECT_FALSE(next.isVisible());
    {
        CCheckBlankDialog unused(&m_target);
        EXPECT_EQ(Ticked(unused.m_chkColumns), (QList<bool>{false, true, true, false}));
        // Ticked and then dropped with the dialog at the end of the block. If the destructor
        // stored its choice, the last dialog would show column 3 too.
        unused.m_chkColumns[3]->setChecked(true);
    }
    CCheckBlankDialog last(&m_target);
    EXPECT_EQ(Ticked(last.m_chkColumns), (QList<bool>{false, true, true, false}));
}

TEST_F(CheckDialogsTest, CheckDuplicateShowsTheTextFoundAndFindsItsItems)
{
    CCheckDupDialog dlg(&m_target);
    dlg.show();
    // Nothing has been found yet, so there is no text to search for and the lower half of the
    // dialog is off.
    EXPECT_FALSE(dlg.m_edtDuplicate->isEnabled());
    EXPECT_FALSE(dlg.m_btnFindPrev->isEnabled());
    EXPECT_FALSE(dlg.m_btnFindNext->isEnabled());
    EXPECT_TRUE(dlg.m_edtDuplicate->toPlainText().isEmpty());

    dlg.m_rdoColumns[2]->setChecked(true);
    // The CR LF matters: the text box turns it into its own line break, so a dialog that read the
    // text back from the box would pass on a different string.
    m_target.m_strDuplicate = QStringLiteral("two\r\nlines");
    QTest::mouseClick(dlg.m_btnCheckNext, Qt::LeftButton);
    EXPECT_TRUE(dlg.m_edtDuplicate->isEnabled());
    EXPECT_TRUE(dlg.m_btnFindPrev->isEnabled());
    EXPECT_TRUE(dlg.m_btnFindNext->isEnabled());
    // Compares just the first line, because the box does not give back the line break in its
    // original form.
    EXPECT_TRUE(dlg.m_edtDuplicate->toPlainText().startsWith(QStringLiteral("two")));

    QTest::mouseClick(dlg.m_btnFindNext, Qt::LeftButton);
    QTest::mouseClick(dlg.m_btnFindPrev, Qt::LeftButton);

    // A failed check leaves the earlier text usable.
    m_target.m_bFound = false;
    // Must never reach the dialog, as the fake withholds it when nothing is found; the next search
    // has to use the earlier text.
    m_target.m_strDuplicate = QStringLiteral("other");
    QTest::mouseClick(dlg.m_btnCheckPrev, Qt::LeftButton);
    EXPECT_TRUE(dlg.m_btnFindNext->isEnabled());
    QTest::mouseClick(dlg.m_btnFindNext, Qt::LeftButton);

    ASSERT_EQ(m_target.m_calls.size(), 5);
    // The expected order of the five clicks: check forward, find forward, find backward, the
    // failed check backward, find forward again.
    const struct
    {
        const char *what;
        bool bNext;
    } expected[] = {
        {"text", true}, {"item", true}, {"item", false}, {"text", false}, {"item", true}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m_target.m_calls[i].strWhat, QString::fromLatin1(expected[i].what)) << i;
        EXPECT_EQ(m_target.m_calls[i].bNext, expected[i].bNext) << i;
        EXPECT_EQ(m_target.m_calls[i].nCol, 2) << i;
    }
    // Calls 1, 2 and 4 are the item searches; the text checks at 0 and 3 carry no text.
    for (int i : {1, 2, 4})
        EXPECT_EQ(m_target.m_calls[i].strText, QStringLiteral("two\r\nlines"))
            << "the text is passed exactly as found";
}

TEST_F(CheckDialogsTest, ResetDuplicateEmptiesAndDisablesTheTextAndItsButtons)
{
    CCheckDupDialog dlg(&m_target);
    m_target.m_strDuplicate = QStringLiteral("dup");
    QTest::mouseClick(dlg.m_btnCheckNext, Qt::LeftButton);
    // The state must really have been switched on by a find, or the checks after the reset would
    // hold without it doing anything.
    ASSERT_TRUE(dlg.m_btnFindNext->isEnabled());
    dlg.ResetDuplicate();
    EXPECT_TRUE(dlg.m_edtDuplicate->toPlainText().isEmpty());
    EXPECT_FALSE(dlg.m_edtDuplicate->isEnabled());
    EXPECT_FALSE(dlg.m_btnFindPrev->isEnabled());
    EXPECT_FALSE(dlg.m_btnFindNext->isEnabled());
    // Being read-only is separate from being enabled and has to survive the reset.
    EXPECT_TRUE(dlg.m_edtDuplicate->isReadOnly());
}

TEST_F(CheckDialogsTest, ClosingCheckDuplicateCarriesItsColumnIntoTheNextDialog)
{
    {
        CCheckDupDialog dlg(&m_target);
        dlg.show();
        dlg.m_rdoColumns[3]->setChecked(true);
        dlg.reject(); // what the owner does when it opens another dialog
    }
    CCheckDupDialog next(&m_target);
    EXPECT_EQ(CheckedRadio(next.m_rdoColumns), 3);
    EXPECT_EQ(next.GetColumn(), 3);

    // The window's close box does the same.
    next.show();
    next.m_rdoColumns[1]->setChecked(true);
    // QDialog treats a close of its window as reject(), so this takes the same storing path as the
    // call above.
    next.close();
    EXPECT_FALSE(next.isVisible());
    EXPECT_EQ(CCheckDupDialog::s_nDupColumn, 1);
}

TEST_F(CheckDialogsTest, SortReturnsColumnAndOrderAndTheNextDialogStartsThere)
{
    {
        CSortDialog dlg;
        dlg.m_rdoColumns[1]->setChecked(true);
        // The two order buttons also accept the dialog: one click sets the direction, stores the
        // column and closes it.
        QTest::mouseClick(dlg.m_btnDescending, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_nColumn, 1);
        EXPECT_FALSE(dlg.m_bAscending);
    }
    CSortDialog next;
    EXPECT_EQ(CheckedRadio(next.m_rdoColumns), 1);
    next.show();
    // The previous dialog sorted in descending order, yet Enter gives ascending here: the column
    // is remembered but the direction is not.
    QTest::keyClick(next.m_rdoColumns[1], Qt::Key_Return);
    EXPECT_EQ(next.result(), QDialog::Accepted);
    EXPECT_EQ(next.m_nColumn, 1);
    EXPECT_TRUE(next.m_bAscending) << "Enter sorts A-Z";
}

TEST_F(CheckDialogsTest, SortCancelStoresNothing)
{
    CSortDialog dlg;
    // Column 3 differs from the starting column 0, so a cancel that stored the choice would show
    // up in both checks below.
    dlg.m_rdoColumns[3]->setChecked(true);
    QTest::mouseClick(dlg.m_btnCancel, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(CSortDialog::s_nSortColumn, 0);
    CSortDialog next;
    EXPECT_EQ(CheckedRadio(next.m_rdoColumns), 0);
}

TEST_F(CheckDialogsTest, NewLinesKeepsTheCountBetweenOneAnd32000)
{
    // Out-of-range input is pulled to the nearer limit, so 0 and -3 give 1 and 40000 gives 32000.
    // Text without a number gives 1. The last value is too large for a 32-bit int and must still
    // end at the upper limit instead of being taken for unreadable text.
    const struct
    {
        QString typed;
        int nLines;
    } cases[] = {
        {"0", 1}, {"40000", 32000}, {"", 1},    {"32000", 32000},
        {"7", 7}, {"-3", 1},        {"abc", 1}, {"99999999999", 32000},
    };
    for (const auto &c : cases) {
        CNewLinesDialog dlg;
        // setText puts in even what the keyboard filter would refuse, which is how "abc" and "-3"
        // get as far as accept().
        dlg.m_edtLines->setText(c.typed);
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.typed.toStdString();
        EXPECT_EQ(dlg.m_nLines, c.nLines) << c.typed.toStdString();
        CNewLinesDialog next;
        EXPECT_EQ(next.m_edtLines->text(), QString::number(c.nLines))
            << "the next dialog shows the last result";
    }
}

TEST_F(CheckDialogsTest, NewLinesTakesOnlyDigitsAndCancelKeepsTheLastCount)
{
    CNewLinesDialog::s_nNewLines = 12;
    CNewLinesDialog dlg;
    dlg.show();
    // The box opens with the remembered 12, which would otherwise stand before the typed digits.
    dlg.m_edtLines->clear();
    // Sent key by key, so the filter sees each character: x and the minus sign are dropped and 45
    // remains.
    QTest::keyClicks(dlg.m_edtLines, QStringLiteral("4x-5"));
    EXPECT_EQ(dlg.m_edtLines->text(), QStringLiteral("45"));
    // The box holds 45 at this point, so an unchanged 12 shows that reject() does not store it.
    dlg.reject();
    EXPECT_EQ(CNewLinesDialog::s_nNewLines, 12);
}

TEST_F(CheckDialogsTest, DialogsShowTheirJapaneseTexts)
{
    // Set before the dialogs are built, because they fetch their texts in the constructor and keep
    // them.
    SetUiLanguage(UiLanguage::Japanese);
    CCheckBlankDialog blank(&m_target);
    CCheckDupDialog dup(&m_target);
    CSortDialog sort;
    CNewLinesDialog lines;
    // English returns before the first check, so a failure below cannot leave Japanese behind for
    // later tests.
    SetUiLanguage(UiLanguage::English);
    // The lists need not be complete, as each text is merely looked up among those shown. The "&"
    // marks the shortcut letter and belongs to the text.
    const struct
    {
        const QWidget *dialog;
        QList<const char *> texts;
    } cases[] = {
        {&blank,
         {"空欄チェック", "チェック項目", "問題(&Q)", "答え(&A)", "ヒント(&H)", "補足(&S)",
          "前をチェック(&P)", "次をチェック(&N)", "閉じる"}},
        {&dup,
         {"重複チェック", "チェック項目", "補足(&S)", "前をチェック(&P)", "次をチェック(&N)",
          "閉じる", "重複文字列(&D)", "前を検索", "次を検索"}},
        {&sort, {"ソート", "ソート項目", "問題(&Q)", "昇順", "降順", "キャンセル"}},
        {&lines, {"複数行追加", "行", "OK", "キャンセル"}},
    };
    for (const auto &c : cases) {
        const QStringList shown = VisibleTexts(c.dialog);
        for (const char *text : c.texts)
            EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    }
}
