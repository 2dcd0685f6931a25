// The editor's window as a screen reader and a keyboard user meet it: the edit pane says
// which cell it edits, the toolbar's picture buttons have names, the status bar's position
// is read, and every command is reached without a mouse.
#include "mainframefixture.h"
#include "support/accessibility.h"

#include "app/toolbar32.h"
#include "view/commandtable.h"

#include <QAccessible>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

class AccessibilityTest : public MainFrameTest
{
protected:
    void MoveTo(int nRow, int nCol)
    {
        Table()->MoveToCell(nRow, nCol);
        Settle();
    }
    QString ReadName(QObject *object) const
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
        return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
    }

    CAccessibilityOn m_on;
};

TEST_F(AccessibilityTest, EditPaneIsNamedAfterTheCellItEdits)
{
    MoveTo(2, 0);
    EXPECT_EQ(ReadName(Edit()), QStringLiteral("Question, row 3"));
    CAccessibilityOn::Take();
    MoveTo(0, 3);
    EXPECT_EQ(ReadName(Edit()), QStringLiteral("Supplement, row 1"));
    // The reader hears of the new name.
    bool bNameChanged = false;
    for (const auto &event : CAccessibilityOn::Events()) {
        bNameChanged = bNameChanged || (event.m_type == QAccessible::NameChanged &&
                                        event.m_strName == QStringLiteral("Supplement, row 1"));
    }
    EXPECT_TRUE(bNameChanged);
}

class JapaneseAccessibilityTest : public AccessibilityTest
{
protected:
    void SetUp() override
    {
        SetUiLanguage(UiLanguage::Japanese);
        AccessibilityTest::SetUp();
    }
    void TearDown() override
    {
        AccessibilityTest::TearDown();
        SetUiLanguage(UiLanguage::English);
    }
};

TEST_F(JapaneseAccessibilityTest, EditPaneIsNamedInJapanese)
{
    MoveTo(2, 1);
    EXPECT_EQ(ReadName(Edit()), QStringLiteral("答え、3 行目"));
    EXPECT_EQ(ReadName(Table()), QStringLiteral("問題セット"));
}

TEST_F(AccessibilityTest, ToolbarButtonsAreNamedByTheirTooltips)
{
    auto *toolbar = Frame()->findChild<CToolBar32 *>();
    ASSERT_NE(toolbar, nullptr);
    int nButtons = 0;
    for (QAction *action : toolbar->actions()) {
        if (action->isSeparator())
            continue;
        QWidget *button = toolbar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        ++nButtons;
        EXPECT_FALSE(action->toolTip().isEmpty());
        EXPECT_EQ(ReadName(button), action->toolTip()) << action->data().toInt();
    }
    EXPECT_EQ(nButtons, 14);
    const int nUndo = ID_EDIT_UNDO;
    EXPECT_EQ(ReadName(toolbar->widgetForAction(Commands()->Action(nUndo))),
              GetCommandTooltip(nUndo));
}

TEST_F(AccessibilityTest, PositionPaneIsReadAndItsChangesAreReported)
{
    QLabel *position = Frame()->GetPositionPane();
    MoveTo(2, 1);
    const QString expected =
        QStringLiteral("Line[ 3 / %1 ], Column[ 2 ]").arg(View()->Document().GetWorkbook().GetCount());
    EXPECT_EQ(ReadName(position), expected);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(position);
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Position"));
    // Where a reader's "read the status bar" looks for it.
    ASSERT_NE(iface->parent(), nullptr);
    EXPECT_EQ(iface->parent()->role(), QAccessible::StatusBar);
    CAccessibilityOn::Take();
    MoveTo(3, 1);
    bool bReported = false;
    for (const auto &event : CAccessibilityOn::Events()) {
        bReported = bReported || (event.m_type == QAccessible::NameChanged &&
                                  event.m_strName.startsWith(QStringLiteral("Line[ 4 /")));
    }
    EXPECT_TRUE(bReported);
}

// Every command is in the menu bar, whose menus open from the keyboard by their mnemonic
// (Alt and the underlined letter), or has a key of its own.
TEST_F(AccessibilityTest, EveryCommandIsReachedFromTheKeyboard)
{
    QSet<QAction *> inMenus;
    std::function<void(QMenu *)> collect = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            inMenus.insert(action);
            if (action->menu())
                collect(action->menu());
        }
    };
    for (QAction *top : Frame()->menuBar()->actions()) {
        EXPECT_TRUE(top->text().contains(u'&')) << top->text().toStdString();
        ASSERT_NE(top->menu(), nullptr);
        collect(top->menu());
    }
    for (const CCommandInfo &info : GetCommandTable()) {
        // The recent files' entries exist only while the list has them.
        if (info.m_nID >= ID_FILE_MRU_FIRST && info.m_nID <= ID_FILE_MRU_LAST)
            continue;
        QAction *action = Commands()->Action(info.m_nID);
        ASSERT_NE(action, nullptr);
        // The tag and special character ranges hold numbers that carry no tag (nothing to
        // reach); the tags themselves are in the HTML Tag and Special Char submenus.
        if (info.m_nID >= TagCommand::First && info.m_nID <= TagCommand::LastSpecialChar &&
            action->text().isEmpty())
            continue;
        EXPECT_TRUE(inMenus.contains(action) || !info.m_key.isEmpty())
            << "command " << info.m_nID << " has neither a menu item nor a key";
    }
}

} // namespace
