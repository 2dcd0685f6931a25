// Every dialog as a screen reader and a keyboard user meet it: each control they can reach
// has a name to read (its own text, or the label tied to it), and each control a mouse can
// use is reached by Tab as well.
#include "dialogtestutil.h"

#include "dialogs/aboutdlg.h"
#include "dialogs/checkblankdialog.h"
#include "dialogs/checkdupdialog.h"
#include "dialogs/checktarget.h"
#include "dialogs/finddialog.h"
#include "dialogs/findtarget.h"
#include "dialogs/fontcolordialog.h"
#include "dialogs/linkdialog.h"
#include "dialogs/newlinesdialog.h"
#include "dialogs/optiondialog.h"
#include "dialogs/replacedialog.h"
#include "dialogs/sortdialog.h"
#include "support/accessibility.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

class CNoTarget : public CCheckTarget, public CFindTarget
{
public:
    bool CheckBlank(const bool *, int, bool) override { return false; }
    bool CheckDuplicateText(int, bool, QString &) override { return false; }
    bool CheckDuplicateItem(int, bool, const QString &) override { return false; }
    void FindFromDialog(CFindDialog *, bool) override {}
    void ReplaceFromDialog(CReplaceDialog *, bool) override {}
};

struct CDialogCase
{
    const char *m_pszName;
    std::function<std::unique_ptr<QDialog>(CNoTarget *)> m_make;
};

void PrintTo(const CDialogCase &dialog, std::ostream *os)
{
    *os << dialog.m_pszName;
}

const std::vector<CDialogCase> &Dialogs()
{
    static const std::vector<CDialogCase> dialogs = {
        {"About", [](CNoTarget *) { return std::make_unique<CAboutDlg>(); }},
        {"CheckBlank", [](CNoTarget *t) { return std::make_unique<CCheckBlankDialog>(t); }},
        {"CheckDuplicate", [](CNoTarget *t) { return std::make_unique<CCheckDupDialog>(t); }},
        {"Find", [](CNoTarget *t) { return std::make_unique<CFindDialog>(t); }},
        {"Replace", [](CNoTarget *t) { return std::make_unique<CReplaceDialog>(t); }},
        {"FontColor",
         [](CNoTarget *) { return std::make_unique<CFontColorDialog>(QStringLiteral("red")); }},
        {"Hyperlink",
         [](CNoTarget *) {
             return std::make_unique<CLinkDialog>(QStringLiteral("a.html"), true, nullptr);
         }},
        {"Image",
         [](CNoTarget *) {
             return std::make_unique<CLinkDialog>(QStringLiteral("a.png"), false, nullptr);
         }},
        {"NewLines", [](CNoTarget *) { return std::make_unique<CNewLinesDialog>(); }},
        {"Option", [](CNoTarget *) { return std::make_unique<COptionDialog>(); }},
        {"Sort", [](CNoTarget *) { return std::make_unique<CSortDialog>(); }},
    };
    return dialogs;
}

// Controls a person operates: typed into, chosen from, pressed or slid.
bool IsControl(const QWidget *widget)
{
    // The line edit inside an editable combo box is the combo box's.
    if (qobject_cast<const QLineEdit *>(widget) &&
        (qobject_cast<const QComboBox *>(widget->parentWidget()) ||
         qobject_cast<const QAbstractSpinBox *>(widget->parentWidget())))
        return false;
    return qobject_cast<const QAbstractButton *>(widget) ||
           qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QAbstractSlider *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

// The name a screen reader reads for the control: its accessible name, its own caption, or
// the text of the label tied to it. (Qt's fallback of a combo box to its current item is no
// name: it says what is chosen, not what is chosen there.)
QString ReadName(const QWidget *dialog, QWidget *widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text().remove(u'&');
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->buddy() == widget)
            return label->text().remove(u'&');
    }
    return {};
}

class DialogAccessibleTest : public DialogTest, public ::testing::WithParamInterface<CDialogCase>
{
protected:
    CAccessibilityOn m_on;
    CNoTarget m_target;
};

TEST_P(DialogAccessibleTest, EveryControlHasANameAndIsReachedByTab)
{
    std::unique_ptr<QDialog> dialog = GetParam().m_make(&m_target);
    dialog->show();
    int nControls = 0;
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (!IsControl(widget) || !widget->isVisibleTo(dialog.get()))
            continue;
        ++nControls;
        const QString what = QString::fromLatin1(widget->metaObject()->className()) +
                             QStringLiteral(" ") + widget->objectName();
        const QString name = ReadName(dialog.get(), widget);
        EXPECT_FALSE(name.trimmed().isEmpty())
            << what.toStdString() << " has no name a screen reader could read";
        // And the reader finds it: as the control's name, or (AT-SPI's way for the fields,
        // whose name is their text) as the label it is labelled by.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(iface, nullptr) << what.toStdString();
        bool bFound = iface->text(QAccessible::Name) == name;
        for (const auto &[label, relation] : iface->relations(QAccessible::Label))
            bFound = bFound || label->text(QAccessible::Name).remove(u'&') == name;
        EXPECT_TRUE(bFound) << what.toStdString() << " is not read as " << name.toStdString();
        EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus)
            << what.toStdString() << " is not reached by Tab";
    }
    EXPECT_GT(nControls, 0);
    dialog->close();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogAccessibleTest, ::testing::ValuesIn(Dialogs()),
                         [](const ::testing::TestParamInfo<CDialogCase> &info) {
                             return std::string(info.param.m_pszName);
                         });

} // namespace
