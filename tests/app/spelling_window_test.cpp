// Spelling in the editor's main window as a user meets it, with the English and the Japanese
// interface: a misspelled word typed into the edit pane gets the red spell-check line (read
// from the pane's format ranges and seen in its pixels), and F7 finds it. Under Xvfb (the
// RealX run of this program) the window is a real X window; with TOVAREL_SCREENSHOT_DIR set
// the screen is saved there as spelling-<language>.png.
#include "app/mainframefixture.h"
#include "dialogs/spellcheckdialog.h"
#include "edit/panespelling.h"
#include "view/spellcontroller.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

struct CInterface
{
    UiLanguage m_language;
    const char *m_name;
    const char16_t *m_dialogTitle;
    const char16_t *m_position;
};

class SpellingWindowTest : public MainFrameTest, public ::testing::WithParamInterface<CInterface>
{
protected:
    void SetUp() override
    {
        SetUiLanguage(GetParam().m_language);
        MainFrameTest::SetUp();
    }
    void TearDown() override
    {
        MainFrameTest::TearDown();
        SetUiLanguage(UiLanguage::English);
    }

    static bool WaitFor(const std::function<bool()> &condition)
    {
        QDeadlineTimer deadline(5000);
        while (!condition() && !deadline.hasExpired())
            QTest::qWait(20);
        return condition();
    }

    // Red pixels of image (the wave, drawn smoothed over white; the text is black).
    static int RedPixels(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.red() - c.green() > 80 && c.red() - c.blue() > 80)
                    ++count;
            }
        }
        return count;
    }

    void SaveScreen(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TOVAREL_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QScreen *screen = Frame()->screen();
        QPixmap shot = screen->grabWindow(0);
        // The offscreen platform has no screen to grab: the window's own picture then.
        if (shot.isNull() || shot.toImage().allGray())
            shot = Frame()->grab();
        EXPECT_TRUE(shot.save(folder + u'/' + name)) << name.toStdString();
    }
};

} // namespace

TEST_P(SpellingWindowTest, TypedMisspellingIsUnderlinedAndF7FindsIt)
{
    Frame()->resize(900, 600);
    FocusPane(Table());
    QTest::keyClick(Table(), Qt::Key_Return); // into the pane, as a user starts typing
    Settle();
    ASSERT_TRUE(Edit()->hasFocus());
    QTest::keyClicks(Edit(), QStringLiteral("The qiuck brown fox"));
    // The pane's format ranges: one spell-check line under "qiuck", red.
    ASSERT_TRUE(WaitFor([&] { return Edit()->GetSpelling()->GetMarks().size() == 1; }));
    EXPECT_EQ(Edit()->GetSpelling()->GetMarks().first(), qMakePair(4, 9));
    const QList<QTextEdit::ExtraSelection> ranges = Edit()->extraSelections();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
    EXPECT_EQ(ranges[0].format.underlineColor(), QColor(Qt::red));
    // ...and in the pixels of the pane: under the word, not under "The".
    QTest::qWait(50);
    const QImage pane = Edit()->viewport()->grab().toImage();
    QTextCursor word(Edit()->document());
    word.setPosition(4);
    const int wordLeft = Edit()->cursorRect(word).left();
    EXPECT_GT(RedPixels(pane.copy(wordLeft, 0, pane.width() - wordLeft, pane.height())), 5);
    EXPECT_EQ(RedPixels(pane.copy(0, 0, wordLeft - 2, pane.height())), 0);
    SaveScreen(QStringLiteral("spelling-pane-%1.png").arg(QLatin1StringView(GetParam().m_name)));

    // F7 from the pane: the text is committed and the dialog stands at the word.
    QTest::keyClick(Edit(), Qt::Key_F7);
    Settle();
    CSpellCheckDialog *dialog = View()->Spelling().GetDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf16(GetParam().m_dialogTitle));
    EXPECT_EQ(dialog->GetFinding().m_strWord, QStringLiteral("qiuck"));
    EXPECT_EQ(dialog->m_labPosition->text(), QString::fromUtf16(GetParam().m_position));
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0),
              QStringLiteral("The qiuck brown fox"));
    QTest::qWait(100);
    SaveScreen(QStringLiteral("spelling-dialog-%1.png").arg(QLatin1StringView(GetParam().m_name)));
    dialog->m_btnChange->click();
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0),
              QStringLiteral("The quick brown fox"));
    EXPECT_TRUE(dialog->IsAtEnd());
    dialog->reject();
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, SpellingWindowTest,
    ::testing::Values(CInterface{UiLanguage::English, "en", u"Check Spelling", u"Row 1, Question"},
                      CInterface{UiLanguage::Japanese, "ja", u"スペルチェック", u"1 行目、問題"}),
    [](const ::testing::TestParamInfo<CInterface> &info) {
        return std::string(info.param.m_name);
    });
