/*
 * Builds a toolbar from actions made on demand and checks the order, size, pictures and states of
 * its buttons, and checks the pale disabled picture pixel by pixel. The fixture first points the
 * process-wide icon theme settings at an empty temporary folder, where a case may put a theme of
 * its own. Build then hands the action maker to the toolbar. The maker keeps one action per
 * command number, so a case and the toolbar work on the same object, and a state set on the action
 * can be read at its button.
 */
#include "app/toolbar32.h"
#include "platform/resource.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <memory>

namespace {

// The toolbar's commands in order; 0 is a separator.
const int kExpectedOrder[CToolBar32::kPositionCount] = {
    ID_FILE_NEW,
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    0,
    ID_EDIT_CUT,
    ID_EDIT_COPY,
    ID_EDIT_PASTE,
    0,
    ID_EDIT_NEW_LINE,
    ID_EDIT_DELETE_LINE,
    0,
    ID_EDIT_UNDO,
    ID_EDIT_REDO,
    0,
    ID_EDIT_FIND,
    ID_FIND_PREV,
    ID_FIND_NEXT,
    0,
    ID_VIEW_HTML,
};

// Each command's own picture, by its name under :/icons/toolbar/.
const std::pair<int, const char *> kOwnPictures[] = {
    {ID_FILE_NEW, "new"},         {ID_FILE_OPEN, "open"},
    {ID_FILE_SAVE, "save"},       {ID_EDIT_CUT, "cut"},
    {ID_EDIT_COPY, "copy"},       {ID_EDIT_PASTE, "paste"},
    {ID_EDIT_NEW_LINE, "newline"}, {ID_EDIT_DELETE_LINE, "deleteline"},
    {ID_EDIT_UNDO, "undo"},       {ID_EDIT_REDO, "redo"},
    {ID_EDIT_FIND, "find"},       {ID_FIND_PREV, "findprev"},
    {ID_FIND_NEXT, "findnext"},   {ID_VIEW_HTML, "htmlview"},
};

// QImage's comparison takes images of different formats as different even where they look the
// same, so both sides of a comparison are brought to one format first.
QImage Premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Asks the action's icon for the picture of the given mode. The mode is chosen by the caller and
// does not follow the action's enabled state.
QImage Picture(const QAction *action, QIcon::Mode mode = QIcon::Normal)
{
    return Premultiplied(action->icon().pixmap(QSize(32, 32), mode).toImage());
}

// Actions as the command table makes them: one per number, HTML View checkable.
class CommandActions
{
public:
    QAction *operator()(int nCommand)
    {
        // The first use of a number puts an empty slot into the map, which is filled below; later
        // uses find the same action. Button() relies on this to look up the very action that the
        // toolbar was given.
        auto &slot = m_actions[nCommand];
        if (!slot) {
            slot = std::make_unique<QAction>(QStringLiteral("command %1").arg(nCommand));
            // The number is kept in the action, so that the order of the toolbar can be read back
            // from its actions.
            slot->setData(nCommand);
            slot->setCheckable(nCommand == ID_VIEW_HTML);
        }
        return slot.get();
    }

private:
    std::map<int, std::unique_ptr<QAction>> m_actions;
};

// The tests run without an icon theme unless one chooses a theme; the process-wide theme
// settings are put back afterwards.
class ToolBar32Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old settings are read before the first one is changed, or TearDown would put the
        // test's own values back.
        m_savedTheme = QIcon::themeName();
        m_savedFallbackTheme = QIcon::fallbackThemeName();
        m_savedSearchPaths = QIcon::themeSearchPaths();
        m_savedFallbackPaths = QIcon::fallbackSearchPaths();
        ASSERT_TRUE(m_themeRoot.isValid());
        // Theme names alone are not enough: with the desktop's search paths left in place, Qt
        // could still find installed pictures. Both path lists are replaced, and both names refer
        // to a theme that does not exist in the temporary folder.
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeSearchPaths({m_themeRoot.path()});
        QIcon::setFallbackThemeName(QStringLiteral("tovarel-test-none"));
        QIcon::setThemeName(QStringLiteral("tovarel-test-none"));
    }

    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_savedSearchPaths);
        QIcon::setFallbackSearchPaths(m_savedFallbackPaths);
        QIcon::setFallbackThemeName(m_savedFallbackTheme);
        QIcon::setThemeName(m_savedTheme);
    }

    // A theme in the temporary search path holding only document-new, a magenta square.
    void UseThemeWithDocumentNew()
    {
        QDir root(m_themeRoot.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("tovareltest/32x32/actions")));
        QFile index(root.filePath(QStringLiteral("tovareltest/index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // The picture's folder has to be listed under Directories and described in a section of
        // the same name, or the theme lookup does not find the picture.
        index.write("[Icon Theme]\nName=tovareltest\nDirectories=32x32/actions\n\n"
                    "[32x32/actions]\nSize=32\nType=Fixed\nContext=Actions\n");
        // Closed so that the text is on disk, and not still in the buffer, when the theme is read.
        index.close();
        QImage square(32, 32, QImage::Format_ARGB32);
        square.fill(QColor(255, 0, 255));
        ASSERT_TRUE(square.save(
            root.filePath(QStringLiteral("tovareltest/32x32/actions/document-new.png"))));
        // Chosen last, when the index and the picture are both in place for Qt to find.
        QIcon::setThemeName(QStringLiteral("tovareltest"));
    }

    // std::ref keeps the toolbar on the fixture's own maker. It could not be copied anyway, since
    // its map holds unique pointers.
    void Build() { m_toolbar.SetUpButtons(std::ref(m_actions)); }

    QToolButton *Button(int nCommand)
    {
        // Null when the toolbar has no button for the command, even though the lookup then makes
        // an action for it; the cases check the result before they use it.
        return qobject_cast<QToolButton *>(m_toolbar.widgetForAction(m_actions(nCommand)));
    }

    QTemporaryDir m_themeRoot;
    // Declared before the toolbar, so the toolbar is destroyed first, while the actions on it
    // still exist.
    CommandActions m_actions;
    CToolBar32 m_toolbar;

private:
    QString m_savedTheme;
    QString m_savedFallbackTheme;
    QStringList m_savedSearchPaths;
    QStringList m_savedFallbackPaths;
};

} // namespace

// The expected values follow from grey = 30% red + 59% green + 11% blue, and then (2 * face +
// grey) / 3 for each channel, in whole numbers. Pure red under face 240 gives grey 76 and (480 +
// 76) / 3 = 185. A channel whose face is darker than the grey gets 246, which is also the upper
// limit.
TEST(DisabledImage, BlendsGreyTowardsTheFaceAndKeepsAlpha)
{
    const struct
    {
        QColor face;
        QRgb pixel; // straight ARGB
        // The alpha equals that of the source pixel in every row; only the colour changes. In the
        // last row the colour is worked out although the alpha is 0: grey 3 + 11 + 3 = 17 and (480
        // + 17) / 3 = 165.
        QRgb expected;
    } cases[] = {
        // The button face of the common light theme: black, white (grey 254) and pure red
        // (grey 76).
        {QColor(240, 240, 240), qRgba(0, 0, 0, 255), qRgba(160, 160, 160, 255)},
        {QColor(240, 240, 240), qRgba(255, 255, 255, 200), qRgba(246, 246, 246, 200)},
        {QColor(240, 240, 240), qRgba(255, 0, 0, 17), qRgba(185, 185, 185, 17)},
        // Each channel blends towards its own face channel; grey above it gives 246.
        {QColor(100, 200, 50), qRgba(150, 150, 150, 255), qRgba(246, 183, 246, 255)},
        // Grey 254 under a white face would blend to 254: capped at 246.
        {QColor(255, 255, 255), qRgba(255, 255, 255, 255), qRgba(246, 246, 246, 255)},
        // The three quotients truncate one by one: (59*1)/100 + (30*1)/100 + (11*1)/100 = 0.
        {QColor(0, 3, 9), qRgba(1, 1, 1, 255), qRgba(0, 2, 6, 255)},
        // A fully transparent pixel stays transparent.
        {QColor(240, 240, 240), qRgba(10, 20, 30, 0), qRgba(165, 165, 165, 0)},
    };
    for (const auto &c : cases) {
        // A straight ARGB format keeps the colour exact at a low alpha. Premultiplied storage
        // would round the red of the pixel with alpha 17.
        QImage src(1, 1, QImage::Format_ARGB32);
        src.setPixel(0, 0, c.pixel);
        const QImage out = MakeDisabledImage(src, c.face);
        ASSERT_EQ(out.size(), QSize(1, 1));
        // The result is converted first, so that the comparison does not depend on the format in
        // which the function returns it.
        const QRgb got = out.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
        EXPECT_EQ(got, c.expected) << "face " << c.face.name().toStdString() << " pixel "
                                   << std::hex << c.pixel << " got " << got;
    }
}

TEST(DisabledImage, ReadsPremultipliedPicturesByTheirStraightColours)
{
    // Half-transparent black: premultiplied storage must not be taken for a darker colour.
    QImage src(2, 1, QImage::Format_ARGB32_Premultiplied);
    src.setPixelColor(0, 0, QColor(0, 0, 0, 128));
    // This pixel tells the two readings apart: it is stored as 128 in each channel. Taken for a
    // straight colour it would be grey 127 and give (480 + 127) / 3 = 202, where white has to give
    // 246. Black is stored as 0 either way.
    src.setPixelColor(1, 0, QColor(255, 255, 255, 128));
    const QImage out =
        MakeDisabledImage(src, QColor(240, 240, 240)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(out.pixel(0, 0), qRgba(160, 160, 160, 128));
    EXPECT_EQ(out.pixel(1, 0), qRgba(246, 246, 246, 128));
}

TEST_F(ToolBar32Test, ButtonsAndSeparatorsFollowTheTable)
{
    Build();
    const QList<QAction *> actions = m_toolbar.actions();
    // Stops the case on a wrong count, because the loop below uses the position as an index into
    // both lists.
    ASSERT_EQ(actions.size(), CToolBar32::kPositionCount);
    for (int i = 0; i < CToolBar32::kPositionCount; ++i) {
        if (kExpectedOrder[i] == 0) {
            EXPECT_TRUE(actions[i]->isSeparator()) << "position " << i;
        } else {
            EXPECT_FALSE(actions[i]->isSeparator()) << "position " << i;
            EXPECT_EQ(actions[i]->data().toInt(), kExpectedOrder[i]) << "position " << i;
        }
    }
}

TEST_F(ToolBar32Test, ButtonsAre43SquareWith32PicturesHiddenInMenus)
{
    Build();
    // The buttons get their final size from the layout, which is worked out when the toolbar is
    // shown.
    m_toolbar.show();
    EXPECT_EQ(m_toolbar.iconSize(), QSize(32, 32));
    for (int nCommand : kExpectedOrder) {
        if (nCommand == 0)
            continue;
        QToolButton *button = Button(nCommand);
        ASSERT_NE(button, nullptr) << nCommand;
        EXPECT_EQ(button->size(), QSize(43, 43)) << nCommand;
        EXPECT_EQ(button->iconSize(), QSize(32, 32)) << nCommand;
        const QImage picture = Picture(m_actions(nCommand));
        EXPECT_EQ(picture.size(), QSize(32, 32)) << nCommand;
        // The actions are shared with the menus, so the toolbar's large picture must not appear
        // there as well.
        EXPECT_FALSE(m_actions(nCommand)->isIconVisibleInMenu()) << nCommand;
    }
}

TEST_F(ToolBar32Test, EveryButtonShowsItsOwnDistinctPicture)
{
    Build();
    QList<QImage> seen;
    for (const auto &[nCommand, name] : kOwnPictures) {
        const QImage picture = Picture(m_actions(nCommand));
        // Compared with the picture file itself, so that two commands with exchanged pictures are
        // noticed, which the check for repeats would miss.
        EXPECT_EQ(picture, Premultiplied(QImage(QStringLiteral(":/icons/toolbar/32/%1.png")
                                                    .arg(QLatin1String(name)))))
            << name;
        // Counts fully opaque pixels. An empty picture would equal an equally empty file, so the
        // comparison above does not rule it out.
        int nOpaque = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                nOpaque += qAlpha(picture.pixel(x, y)) == 255;
        EXPECT_GT(nOpaque, 100) << name << " has hardly any picture";
        EXPECT_FALSE(seen.contains(picture)) << name << " repeats a picture";
        seen.append(picture);
    }
    // The 19 positions less the 5 separators.
    EXPECT_EQ(seen.size(), 14);
}

// One style on every desktop: a theme that has pictures for some of the commands does not
// put them beside the program's own.
TEST_F(ToolBar32Test, AnIconThemeDoesNotChangeTheToolbarsPictures)
{
    // The theme has to be active before Build, so that the toolbar has the chance to take its
    // picture.
    UseThemeWithDocumentNew();
    // Proves that the theme was really found. Without this the checks below would also pass with a
    // broken theme, and would show nothing.
    ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("document-new")));
    Build();
    EXPECT_EQ(Picture(m_actions(ID_FILE_NEW)),
              Premultiplied(QImage(QStringLiteral(":/icons/toolbar/32/new.png"))));
    // The disabled picture is compared too, for it must be made from the program's own picture and
    // not from the theme's magenta square.
    EXPECT_EQ(Picture(m_actions(ID_FILE_NEW), QIcon::Disabled),
              Premultiplied(MakeDisabledImage(Picture(m_actions(ID_FILE_NEW)),
                                              m_toolbar.palette().color(QPalette::Button))));
}

TEST_F(ToolBar32Test, DisabledButtonShowsThePicturePaledTowardsTheButtonFace)
{
    // A face far from the usual grey shows that the toolbar's own face colour is the one used.
    QPalette palette = m_toolbar.palette();
    // The palette is set before Build, so that the colour is already there when the pictures are
    // made. With unequal channels, a mix-up of red, green and blue would show as well.
    palette.setColor(QPalette::Button, QColor(90, 160, 220));
    m_toolbar.setPalette(palette);
    Build();
    m_toolbar.show();

    for (int nCommand : {ID_EDIT_UNDO, ID_FIND_NEXT}) {
        QAction *action = m_actions(nCommand);
        action->setEnabled(false);
        QToolButton *button = Button(nCommand);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        // Asked for by mode, this is still the full picture although the action is now disabled,
        // and it serves as the source for the expected pale one.
        const QImage normal = Picture(action);
        const QImage disabled = Picture(action, QIcon::Disabled);
        EXPECT_NE(disabled, normal);
        EXPECT_EQ(disabled, Premultiplied(MakeDisabledImage(normal, QColor(90, 160, 220))))
            << nCommand;

        // The spy watches the action and not the button, since a command would be run through the
        // action.
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(triggered.count(), 0) << "a disabled button ran its command";
    }
}

TEST_F(ToolBar32Test, HtmlViewButtonIsPressedExactlyWhileItsActionIsChecked)
{
    Build();
    m_toolbar.show();
    QToolButton *button = Button(ID_VIEW_HTML);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isCheckable());
    EXPECT_FALSE(button->isChecked());
    // Set on the action and read at the button, which has to follow in both directions without a
    // click.
    m_actions(ID_VIEW_HTML)->setChecked(true);
    EXPECT_TRUE(button->isChecked());
    m_actions(ID_VIEW_HTML)->setChecked(false);
    EXPECT_FALSE(button->isChecked());
    // The other buttons are plain push buttons.
    EXPECT_FALSE(Button(ID_FILE_SAVE)->isCheckable());
}
