/*
 * Builds each dialog in turn from a table of factories and checks its window flags, without
 * showing it. A row's name serves only to label failures. Its lambda returns an owning pointer, so
 * a dialog lives for one pass of the loop. The checks are non-fatal, so one wrong flag does not
 * hide the rest.
 */
#include "dialogs/aboutdlg.h"
#include "dialogs/checkblankdialog.h"
#include "dialogs/checkdupdialog.h"
#include "dialogs/finddialog.h"
#include "dialogs/fontcolordialog.h"
#include "dialogs/linkdialog.h"
#include "dialogs/newlinesdialog.h"
#include "dialogs/optiondialog.h"
#include "dialogs/replacedialog.h"
#include "dialogs/sortdialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every dialog of the program offers closing and nothing to minimize or maximize, so that
// no window manager lets a modal dialog vanish while it blocks its owner.
TEST(DialogFrame, EveryDialogHasATitleAndACloseButtonOnly)
{
    // Dialogs that take a target get null here, since the test presses nothing. A new dialog is
    // covered only once it has a row.
    const std::pair<const char *, std::function<std::unique_ptr<QDialog>()>> makers[] = {
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
        {"check blank", [] { return std::make_unique<CCheckBlankDialog>(nullptr); }},
        {"check duplicates", [] { return std::make_unique<CCheckDupDialog>(nullptr); }},
        {"find", [] { return std::make_unique<CFindDialog>(nullptr); }},
        {"replace", [] { return std::make_unique<CReplaceDialog>(nullptr); }},
        {"font color", [] { return std::make_unique<CFontColorDialog>(QString()); }},
        {"link", [] { return std::make_unique<CLinkDialog>(QString(), true, nullptr); }},
        {"new lines", [] { return std::make_unique<CNewLinesDialog>(); }},
        {"option", [] { return std::make_unique<COptionDialog>(); }},
        {"sort", [] { return std::make_unique<CSortDialog>(); }},
    };
    for (const auto &[name, make] : makers) {
        const std::unique_ptr<QDialog> dialog = make();
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << name;
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << name;
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << name;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << name;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << name;
        // The type is compared as a whole: testing for the Qt::Dialog bits alone would also accept
        // Qt::Tool, which contains them.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << name;
    }
}

} // namespace
