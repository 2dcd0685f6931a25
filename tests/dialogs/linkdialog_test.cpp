/*
 * Checks a dialog that asks for a link or image address, with a separate stored history for each
 * of the two modes. Most tests write a history to the settings, build the dialog, end it by OK or
 * Cancel and read the settings back. Others replace the file chooser by a function, press the
 * browse button and compare the path passed in with the text that ends up in the field. The
 * settings are shared state, so a test that depends on a history stores it before it builds the
 * dialog.
 */
#include "dialogs/linkdialog.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT here marks the test as failed but returns only from this helper; the calling
// test goes on.
void StoreHistory(const QString &section, const QStringList &list)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open(section));
    ASSERT_TRUE(key.SetStringList(list));
}

// Reads back at most kHistoryMax entries. A section that cannot be opened gives an empty list, the
// same result as an empty history.
QStringList StoredHistory(const QString &section)
{
    QStringList list;
    CSettingsKey key;
    if (key.Open(section))
        key.GetStringList(kHistoryMax, list);
    return list;
}

QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// Presses "..." with a file dialog stand-in that records what it was given and answers
// with chosen.
struct Browse
{
    QString initial;
    QString filter;
    int calls = 0;

    // The function left in the dialog captures this, so the Browse object must live as long as the
    // button can be pressed. The button is found by its text, as the dialog is searched for its
    // children. A second Run replaces the function and overwrites initial and filter, while calls
    // keeps counting.
    void Run(CLinkDialog &dlg, const QString &chosen)
    {
        dlg.m_fnChooseFile = [this, chosen](QWidget *, const QString &path, const QString &f) {
            initial = path;
            filter = f;
            ++calls;
            return chosen;
        };
        QPushButton *browse = nullptr;
        for (QPushButton *button : dlg.findChildren<QPushButton *>()) {
            if (button->text() == u"...")
                browse = button;
        }
        ASSERT_NE(browse, nullptr);
        QTest::mouseClick(browse, Qt::LeftButton);
    }
};

} // namespace

TEST(LinkDialog, CaptionIsTheModesPartOfTheResourceCaption)
{
    EXPECT_EQ(CLinkDialog::ModeCaption(QStringLiteral("Hyperlink/Image"), true),
              QStringLiteral("Hyperlink"));
    EXPECT_EQ(CLinkDialog::ModeCaption(QStringLiteral("Hyperlink/Image"), false),
              QStringLiteral("Image"));
    // The split is at the first slash: link mode takes what stands before it, image mode all the
    // rest, hence "b/c". Without a slash link mode gets nothing and image mode the whole text.
    EXPECT_EQ(CLinkDialog::ModeCaption(QStringLiteral("a/b/c"), false), QStringLiteral("b/c"));
    EXPECT_EQ(CLinkDialog::ModeCaption(QStringLiteral("Link"), true), QString());
    EXPECT_EQ(CLinkDialog::ModeCaption(QStringLiteral("Link"), false), QStringLiteral("Link"));

    CLinkDialog anchor(QString(), true, nullptr);
    EXPECT_EQ(anchor.windowTitle(), QStringLiteral("Hyperlink"));
    CLinkDialog image(QString(), false, nullptr);
    EXPECT_EQ(image.windowTitle(), QStringLiteral("Image"));

    SetUiLanguage(UiLanguage::Japanese);
    CLinkDialog anchorJa(QString(), true, nullptr);
    CLinkDialog imageJa(QString(), false, nullptr);
    SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(anchorJa.windowTitle(), QStringLiteral("リンク"));
    EXPECT_EQ(imageJa.windowTitle(), QStringLiteral("画像"));
    QStringList labels;
    for (const QLabel *label : anchorJa.findChildren<QLabel *>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(QStringLiteral("URL / パス(&U)")));
}

TEST(LinkDialog, FiltersBecomeFileDialogFilters)
{
    EXPECT_EQ(CLinkDialog::ToDialogFilter(LoadString(5000)),
              QStringLiteral("HTML files (*.html *.htm);;All files (*)"));
    EXPECT_EQ(CLinkDialog::ToDialogFilter(LoadString(5002)),
              QStringLiteral("Image files (*.jpg *.jpeg *.png *.gif);;All files (*)"));
    EXPECT_EQ(CLinkDialog::ToDialogFilter(LoadString(5002, UiLanguage::Japanese)),
              QStringLiteral("画像ファイル (*.jpg *.jpeg *.png *.gif);;全ファイル (*)"));
}

TEST(LinkDialog, EachModeShowsItsOwnHistoryAndStartsWithTheInitialValue)
{
    StoreHistory(SettingsKey::AnchorUrl, {QStringLiteral("a.html"), QStringLiteral("b.html")});
    StoreHistory(SettingsKey::ImageUrl, {QStringLiteral("p.png")});
    CLinkDialog anchor(QStringLiteral("start.html"), true, nullptr);
    EXPECT_EQ(Items(anchor.m_cbUrl), (QStringList{"a.html", "b.html"}));
    EXPECT_EQ(anchor.m_cbUrl->currentText(), QStringLiteral("start.html"));
    EXPECT_EQ(anchor.m_cbUrl->lineEdit()->maxLength(), 1024);
    CLinkDialog image(QString(), false, nullptr);
    EXPECT_EQ(Items(image.m_cbUrl), (QStringList{"p.png"}));
    EXPECT_TRUE(image.m_cbUrl->currentText().isEmpty());
}

TEST(LinkDialog, OkTurnsBackslashesIntoSlashesAndPutsTheValueFirstInTheHistory)
{
    StoreHistory(SettingsKey::ImageUrl, {QStringLiteral("p.png"), QStringLiteral("img/a.png")});
    CLinkDialog dlg(QString(), false, nullptr);
    dlg.show();
    dlg.m_cbUrl->lineEdit()->setFocus();
    // Another window adds a value while this dialog is open; it must not be lost.
    StoreHistory(SettingsKey::ImageUrl,
                 {QStringLiteral("q.png"), QStringLiteral("p.png"), QStringLiteral("img/a.png")});
    QTest::keyClicks(dlg.m_cbUrl->lineEdit(), QStringLiteral("img\\a.png"));
    QTest::keyClick(dlg.m_cbUrl->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strUrl, QStringLiteral("img/a.png"));
    // The typed value, with its backslash turned, equals a stored entry, so it moves to the front
    // instead of appearing twice. q.png survives because OK merges into the list as stored at that
    // moment, not the one read when the dialog opened.
    EXPECT_EQ(StoredHistory(SettingsKey::ImageUrl), (QStringList{"img/a.png", "q.png", "p.png"}));
}

TEST(LinkDialog, EmptyValueIsAcceptedAndLeavesTheHistoryAlone)
{
    StoreHistory(SettingsKey::AnchorUrl, {QStringLiteral("a.html")});
    CLinkDialog dlg(QString(), true, nullptr);
    // An empty address is a valid answer, but it must not become a blank row in the history.
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.m_strUrl.isEmpty());
    EXPECT_EQ(StoredHistory(SettingsKey::AnchorUrl), QStringList{"a.html"});
}

TEST(LinkDialog, CancelLeavesTheHistoryAlone)
{
    StoreHistory(SettingsKey::AnchorUrl, {QStringLiteral("a.html")});
    CLinkDialog dlg(QStringLiteral("new.html"), true, nullptr);
    dlg.reject();
    EXPECT_EQ(StoredHistory(SettingsKey::AnchorUrl), QStringList{"a.html"});
}

TEST(LinkDialog, BrowsingInsideAZipWorkbooksFolderGivesARelativePath)
{
    StoreHistory(SettingsKey::ImageUrl, {QStringLiteral("kept.png")});
    CWorkbook zip;
    // An untitled zip workbook: its base folder is its own in the work folder.
    zip.SetUntitledZip(true);
    // The file name is appended to the base without a separator, so the base has to end with a
    // slash for the result to lie inside the folder and come out as "img/a.png".
    const QString base = zip.GetBaseFolder();
    ASSERT_TRUE(base.startsWith(GetWorkFolder()));
    CLinkDialog dlg(QString(), false, &zip);
    Browse browse;
    browse.Run(dlg, base + QStringLiteral("img/a.png"));
    EXPECT_EQ(dlg.m_cbUrl->currentText(), QStringLiteral("img/a.png"));
    EXPECT_EQ(browse.filter, CLinkDialog::ToDialogFilter(LoadString(5002)));

    // A file elsewhere keeps its full path.
    browse.Run(dlg, QStringLiteral("/elsewhere/b.png"));
    EXPECT_EQ(dlg.m_cbUrl->currentText(), QStringLiteral("/elsewhere/b.png"));
    // The history is touched only by OK.
    EXPECT_EQ(StoredHistory(SettingsKey::ImageUrl), QStringList{"kept.png"});
}

TEST(LinkDialog, BrowsingInAnHtmlWorkbookKeepsTheFullPath)
{
    CWorkbook html;
    html.SetPath(QStringLiteral("/T/w/book.html"));
    CLinkDialog dlg(QString(), true, &html);
    Browse browse;
    browse.Run(dlg, QStringLiteral("/T/w/img/a.png"));
    // The path stays absolute even though /T/w, the workbook's folder, contains the file; only the
    // zip workbook above gets relative paths.
    EXPECT_EQ(dlg.m_cbUrl->currentText(), QStringLiteral("/T/w/img/a.png"));
    EXPECT_EQ(browse.filter, CLinkDialog::ToDialogFilter(LoadString(5000)));
}

TEST(LinkDialog, FileDialogStartsFromTheFieldMadeAbsolute)
{
    CWorkbook html;
    html.SetPath(QStringLiteral("/T/w/book.html"));
    CWorkbook untitled;
    // A relative field is joined to the workbook's folder and then cleaned: "../up/../a.png" from
    // /T/w gives /T/up/../a.png and so /T/a.png. A web address gives no start path, and without a
    // base folder the field is passed on as it stands.
    const struct
    {
        const CWorkbook *workbook;
        const char *field;
        const char *initial;
    } cases[] = {
        {&html, "file:///x/y.png", "/x/y.png"},
        {&html, "img/a.png", "/T/w/img/a.png"},
        {&html, "../up/../a.png", "/T/a.png"},
        {&html, "/abs/a.png", "/abs/a.png"},
        {&html, "http://example.com/a.png", ""},
        {&untitled, "img/a.png", "img/a.png"}, // no base folder
        {nullptr, "img/a.png", "img/a.png"},
    };
    for (const auto &c : cases) {
        CLinkDialog dlg(QString::fromUtf8(c.field), false, c.workbook);
        Browse browse;
        // The empty answer must leave the field as it was, including a text that was made absolute
        // only for the file dialog.
        browse.Run(dlg, QString()); // Cancel in the file dialog
        EXPECT_EQ(browse.calls, 1);
        EXPECT_EQ(browse.initial, QString::fromUtf8(c.initial)) << c.field;
        EXPECT_EQ(dlg.m_cbUrl->currentText(), QString::fromUtf8(c.field)) << c.field;
    }
}

TEST(LinkDialog, HistoryHoldsSixteenEntriesAtMost)
{
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many.append(QStringLiteral("u%1.html").arg(i));
    StoreHistory(SettingsKey::AnchorUrl, many);
    CLinkDialog dlg(QString(), true, nullptr);
    // Of the twenty stored entries the list shows u0 to u15.
    EXPECT_EQ(Items(dlg.m_cbUrl), many.mid(0, 16));
    dlg.m_cbUrl->setEditText(QStringLiteral("new.html"));
    dlg.accept();
    const QStringList stored = StoredHistory(SettingsKey::AnchorUrl);
    ASSERT_EQ(stored.size(), 16);
    EXPECT_EQ(stored.first(), QStringLiteral("new.html"));
    // The new value takes the first place and u0 to u14 fill the other fifteen, so u15 drops out.
    EXPECT_EQ(stored.last(), QStringLiteral("u14.html"));
}
