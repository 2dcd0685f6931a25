// Colours of the painted table: text runs, fills, selection tint, focus frame, read-only.
#include "tablefixture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

using TC = CTableCtrl::TextClass;
using Runs = std::vector<CTableCtrl::CTextRun>;

// Returns the runs of one line in a fresh list, so each comparison sees that line alone. start and
// end are offsets into the whole text, with end exclusive. inTag goes in and out by reference: the
// caller hands the state left by one line to the next. With the default arguments there are no
// matches and no current match.
Runs Classify(const QString &text, int start, int end, bool &inTag,
              const std::vector<unsigned> *matches = nullptr, int current = -1)
{
    Runs runs;
    CTableCtrl::ClassifyLine(text, start, end, inTag, matches, current, runs);
    return runs;
}

TEST(TextRuns, TagsAreColouredFromLessThanToGreaterThan)
{
    bool inTag = false;
    const QString text = QStringLiteral("a<b>c</b>d");
    // Runs are half-open and adjoin, so together they cover the line. The '<' at 1 opens the first
    // tag and the '>' at 3 belongs to it, which gives {1, 4}.
    EXPECT_EQ(Classify(text, 0, text.size(), inTag), (Runs{{0, 1, TC::Normal},
                                                           {1, 4, TC::Tag},
                                                           {4, 5, TC::Normal},
                                                           {5, 9, TC::Tag},
                                                           {9, 10, TC::Normal}}));
    EXPECT_FALSE(inTag);
}

TEST(TextRuns, ATagOpenOnOneLineIsColouredOnTheNext)
{
    const QString text = QStringLiteral("x<span\r\nclass>y>z");
    bool inTag = false;
    // The first line is [0, 6). The line break at 6 and 7 belongs to neither call, so no run
    // covers it, and the open tag reaches the second line only through inTag.
    EXPECT_EQ(Classify(text, 0, 6, inTag), (Runs{{0, 1, TC::Normal}, {1, 6, TC::Tag}}));
    EXPECT_TRUE(inTag);
    // The tag closes with the '>' at 13, so its run ends at 14. The second '>' at 15 finds no open
    // tag and stays in the normal run up to 17.
    EXPECT_EQ(Classify(text, 8, 17, inTag), (Runs{{8, 14, TC::Tag}, {14, 17, TC::Normal}}))
        << "a '>' outside a tag is ordinary text";
    EXPECT_FALSE(inTag);
}

TEST(TextRuns, MatchesOverrideTagsAndTheCurrentOneIsMarked)
{
    const QString text = QStringLiteral("a<b>c</b>d");
    // Matches are a flat list of start and end offsets, here [2, 3) and [7, 8). The current index
    // counts pairs, not elements, so 1 means the match at 7.
    const std::vector<unsigned> matches = {2, 3, 7, 8};
    bool inTag = false;
    EXPECT_EQ(Classify(text, 0, text.size(), inTag, &matches, 1), (Runs{{0, 1, TC::Normal},
                                                                        {1, 2, TC::Tag},
                                                                        {2, 3, TC::Match},
                                                                        {3, 4, TC::Tag},
                                                                        {4, 5, TC::Normal},
                                                                        {5, 7, TC::Tag},
                                                                        {7, 8, TC::CurrentMatch},
                                                                        {8, 9, TC::Tag},
                                                                        {9, 10, TC::Normal}}));
}

TEST(TextRuns, AMatchCrossingALineBreakColoursItsPartInEachLine)
{
    const QString text = QStringLiteral("abcdefghij");
    // The pairs are [1, 2) and [3, 7). Of the second, only [5, 7) lies in the line that starts at
    // 5. The current match is pair 0, which ends before this line, so the visible part takes the
    // plain match colour.
    const std::vector<unsigned> matches = {1, 2, 3, 7};
    bool inTag = false;
    // The second line starts inside the second match.
    EXPECT_EQ(Classify(text, 5, 10, inTag, &matches, 0),
              (Runs{{5, 7, TC::Match}, {7, 10, TC::Normal}}));
}

TEST(BlendColor, MovesEachChannelAPartOfTheWayTruncatingTowardZero)
{
    const QColor white(255, 255, 255);
    const QColor blue(0, 120, 215);
    // Each channel moves by the difference divided by the last argument. For red, (0 - 255) / 12
    // is -21.25, which truncates to -21 and gives 234; rounding down would give 233.
    EXPECT_EQ(CTableCtrl::BlendColor(white, blue, 12), QColor(234, 244, 252));
    EXPECT_EQ(CTableCtrl::BlendColor(white, blue, 2), QColor(128, 188, 235));
    // Going upwards the fraction is dropped too: 25 / 12 gives 2, 250 / 12 gives 20, and 7 / 12
    // leaves blue at 0.
    EXPECT_EQ(CTableCtrl::BlendColor(QColor(0, 0, 0), QColor(25, 250, 7), 12), QColor(2, 20, 0));
}

TEST(ColorRef, HoldsRedInTheLowByte)
{
    // The value reads blue, green, red from the high byte down: D5 is blue, EA green and FF red.
    EXPECT_EQ(ColorFromColorRef(0xD5EAFF), QColor(0xFF, 0xEA, 0xD5));
    EXPECT_EQ(ColorFromColorRef(0x808000), QColor(0x00, 0x80, 0x80));
    EXPECT_EQ(ColorRefFromColor(QColor(0xFF, 0x00, 0xFF)), 0xFF00FFu);
}

// Fixes the palette, text colour and font of the table, so that tests can compare exact pixel
// colours whatever the desktop theme is.
class TablePaintTest : public TableTest
{
protected:
    void MakePainted(const std::vector<QStringList> &rows)
    {
        Make(rows, QSize(900, 300));
        QPalette palette = m_table->palette();
        palette.setColor(QPalette::Base, QColor(255, 255, 255));
        palette.setColor(QPalette::Button, QColor(240, 240, 240));
        palette.setColor(QPalette::Text, QColor(0, 0, 0));
        palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
        palette.setColor(QPalette::Mid, QColor(160, 160, 160));
        m_table->setPalette(palette);
        // The text colour is a member of its own, and the tests count pixels of this member, so it
        // is set besides the palette's text colour.
        m_table->m_crText = QColor(0, 0, 0);
        // Without antialiasing every text pixel has exactly its run's colour.
        QFont font = TestFont();
        // A size in pixels keeps the glyphs the same size whatever the screen's resolution.
        font.setPixelSize(20);
        font.setStyleStrategy(QFont::NoAntialias);
        m_table->SetFont(font, false);
    }

    // Renders the whole widget into an image of the same size, so rectangles in widget
    // coordinates, such as those of GetCellRect, index the image directly.
    QImage Paint()
    {
        QImage image(m_table->size(), QImage::Format_RGB32);
        // A pixel that painting leaves out stays green and cannot pass for the white or grey a
        // test expects.
        image.fill(Qt::green);
        m_table->render(&image);
        return image;
    }

    // Pixels of one colour inside a rectangle.
    static int Count(const QImage &image, const QRect &rect, const QColor &color)
    {
        int n = 0;
        // QRect::bottom() and right() are the last pixels inside the rectangle, hence the <= in
        // both loops.
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += image.pixelColor(x, y) == color;
        }
        return n;
    }
};

TEST_F(TablePaintTest, TagsAreDrawnInTheTagColourAndTextInTheTextColour)
{
    MakePainted({{"a<b>c</b>d"}});
    m_table->DeselectAll(false);
    // Clearing the selection and making the neighbour current keeps the selection tint and the
    // focus frame out of the cell under test.
    m_table->SetCurrentCell(0, 1, false);
    const QImage image = Paint();
    const QFontMetrics metrics(m_table->GetFont());
    const QRect cell = m_table->GetCellRect(0, 0, 0, 0);
    // The text starts 4 pixels right of and below the cell's corner. The boxes below depend on
    // this offset.
    const int top = cell.top() + 4;
    const int height = metrics.height();
    int x = cell.left() + 4;
    const struct
    {
        const char *part;
        bool tag;
    } parts[] = {{"a", false}, {"<b>", true}, {"c", false}, {"</b>", true}, {"d", false}};
    // Walks along the line, with x moving on by the width of each part, so every box encloses one
    // run. A run must show its own colour and not a single pixel of the other.
    for (const auto &part : parts) {
        const int width = metrics.horizontalAdvance(QString::fromLatin1(part.part));
        const QRect box(x, top, width, height);
        const int tagPixels = Count(image, box, m_table->m_crTag);
        const int textPixels = Count(image, box, m_table->m_crText);
        if (part.tag) {
            EXPECT_GT(tagPixels, 0) << part.part;
            EXPECT_EQ(textPixels, 0) << part.part;
        } else {
            EXPECT_GT(textPixels, 0) << part.part;
            EXPECT_EQ(tagPixels, 0) << part.part;
        }
        x += width;
    }
}

TEST_F(TablePaintTest, FindMatchesInsideTagsTakeTheFindColourAndTheCurrentOneIsInverted)
{
    MakePainted({{"a<b>c</b>d"}});
    m_table->DeselectAll(false);
    m_table->SetCurrentCell(0, 1, false);
    // The search state is set directly in the members, without running a search. Matches in the
    // cell count from 0: the "b" at offset 2 is match 0 and the one at offset 7 is match 1.
    m_table->m_strFind = QStringLiteral("b");
    m_table->m_nFoundRow = 0;
    m_table->m_nFoundCol = 0;
    m_table->m_nFoundMatch = 1; // the "b" of "</b>"
    const QImage image = Paint();
    const QFontMetrics metrics(m_table->GetFont());
    const QRect cell = m_table->GetCellRect(0, 0, 0, 0);
    // Gives the pixel box of a piece of the text: the width of the text before it sets the left
    // edge. For the current match that is the width of "a<b>c</".
    auto box = [&](int start, int length) {
        const QString text = QStringLiteral("a<b>c</b>d");
        return QRect(cell.left() + 4 + metrics.horizontalAdvance(text.left(start)), cell.top() + 4,
                     metrics.horizontalAdvance(text.mid(start, length)), metrics.height());
    };
    const QColor window(255, 255, 255);
    // The "b" of "<b>": find colour on the cell's background, no tag colour.
    EXPECT_GT(Count(image, box(2, 1), m_table->m_crFind), 0);
    EXPECT_EQ(Count(image, box(2, 1), m_table->m_crTag), 0);
    EXPECT_GT(Count(image, box(1, 1), m_table->m_crTag), 0) << "the '<' stays a tag";
    // The current match: window-coloured text on a find-coloured background.
    const QRect current = box(7, 1);
    const int area = current.width() * current.height();
    const int background = Count(image, current, m_table->m_crFind);
    const int text = Count(image, current, window);
    // A thin glyph covers less than half of its box, so a find-coloured majority shows that the
    // background was filled and not just the letter drawn.
    EXPECT_GT(background, area / 2);
    EXPECT_GT(text, 0);
    // The two colours together account for every pixel, so no tag or text colour is left in the
    // box.
    EXPECT_EQ(background + text, area);
}

TEST_F(TablePaintTest, FillsShowBookmarkSelectionAndTheCurrentCellFrame)
{
    // Empty cells leave only fills at their centres, where the colours are read.
    MakePainted({{"", ""}, {"", ""}, {"", ""}});
    // The bookmark belongs to row 1, and only one of its two cells is selected below, so the row
    // shows both the bookmark colour and what overrides it.
    m_workbook->GetQSet(1).m_bBookmark = true;
    m_table->DeselectAll(false);
    m_table->SelectRange(2, 0, 2, 0, 0, false);
    m_table->SelectRange(1, 1, 1, 1, 0, false);
    m_table->SetCurrentCell(0, 1, false);
    const QImage image = Paint();
    const QColor white(255, 255, 255);
    // Unfocused: the selection is a fifteenth of the way to the text colour.
    const QColor selection = CTableCtrl::BlendColor(white, QColor(0, 0, 0), 15);
    // Half of 255 truncates to 127, so the frame is the grey 128, distinct from the grid's 160.
    const QColor frame = CTableCtrl::BlendColor(white, QColor(0, 0, 0), 2);
    auto centre = [&](int row, int col) {
        return image.pixelColor(m_table->GetCellRect(row, col, row, col).center());
    };
    EXPECT_EQ(centre(0, 0), white);
    EXPECT_EQ(centre(1, 0), m_table->m_crBookmark);
    EXPECT_EQ(centre(1, 1), selection) << "selection wins over the bookmark";
    EXPECT_EQ(centre(2, 0), selection);

    const QRect current = m_table->GetCellRect(0, 1, 0, 1);
    EXPECT_EQ(image.pixelColor(current.topLeft()), frame);
    // The last pixel column and row of a cell rectangle hold the grid lines, so on the right and
    // at the bottom the frame lies one pixel further in, at width - 2 and height - 2.
    EXPECT_EQ(image.pixelColor(current.left() + current.width() - 2, current.center().y()), frame);
    EXPECT_EQ(image.pixelColor(current.center().x(), current.top() + current.height() - 2), frame);
    const QColor grid(160, 160, 160);
    EXPECT_EQ(image.pixelColor(current.left() + current.width() - 1, current.center().y()), grid);
    EXPECT_EQ(image.pixelColor(current.center().x(), current.top() + current.height() - 1), grid);
    // The frame is one pixel thick: the next pixel inwards on the diagonal is already the cell's
    // background.
    EXPECT_EQ(image.pixelColor(current.left() + 1, current.top() + 1), white);
}

TEST_F(TablePaintTest, ReadOnlyPaintsTheCellAreaInTheButtonFace)
{
    MakePainted({{""}, {""}});
    m_table->DeselectAll(false);
    // The current cell is in another row and column, so its frame stays away from the pixels read
    // below.
    m_table->SetCurrentCell(1, 3, false);
    const QColor face(240, 240, 240);
    m_table->SetReadOnly(true);
    QImage image = Paint();
    // The image already holds the read-only state, so switching back here prepares the second
    // Paint without affecting the checks on the first.
    m_table->SetReadOnly(false);
    EXPECT_EQ(image.pixelColor(m_table->GetCellRect(0, 0, 0, 0).center()), face);
    const QRect area = m_table->GetCellAreaRect();
    // Two short rows leave the lower part of the area empty, and that part has to change colour
    // with the cells.
    EXPECT_EQ(image.pixelColor(area.center().x(), area.bottom() - 2), face) << "below the rows";
    image = Paint();
    EXPECT_EQ(image.pixelColor(m_table->GetCellRect(0, 0, 0, 0).center()), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(area.center().x(), area.bottom() - 2), QColor(255, 255, 255));
}

TEST_F(TablePaintTest, HeadersShowTitlesAndRowNumbersOnTheButtonFace)
{
    MakePainted({{""}, {""}});
    const QImage image = Paint();
    const QColor face(240, 240, 240);
    EXPECT_EQ(image.pixelColor(2, 2), face) << "corner";
    const int hh = m_table->m_nHeaderHeight;
    const int rw = m_table->m_nRowHeaderWidth;
    // The headers end in a grid line: the last pixel column of the row header and the last pixel
    // row of the column header.
    EXPECT_EQ(image.pixelColor(rw - 1, 2), QColor(160, 160, 160));
    EXPECT_EQ(image.pixelColor(2, hh - 1), QColor(160, 160, 160));
    // MakePainted leaves this colour alone, so it is read from the palette rather than assumed.
    const QColor buttonText = m_table->palette().color(QPalette::ButtonText);
    EXPECT_GT(Count(image, QRect(rw, 0, 200, hh), buttonText), 0) << "column title";
    EXPECT_GT(Count(image, QRect(0, hh, rw, m_table->GetRowHeight(0)), buttonText), 0)
        << "row number";
    // The row header's strip goes on below the last row, where it takes the white base colour
    // instead of the button face.
    const int below = hh + m_table->GetTotalHeight() + 5;
    EXPECT_EQ(image.pixelColor(2, below), QColor(255, 255, 255)) << "no row numbers below rows";
}

TEST_F(TablePaintTest, ATallCellShowsOnlyTheLinesThatFitCompletely)
{
    QString text;
    for (int i = 1; i <= 30; ++i)
        text += QString::number(i % 10) + u'\n';
    MakePainted({{text}});
    m_table->DeselectAll(false);
    m_table->SetCurrentCell(0, 3, false);
    const int line = m_table->GetLineHeight();
    const int textTop = m_table->m_nHeaderHeight + 4;
    // Ten lines fit, and most of an eleventh would be in view.
    m_table->resize(900, textTop + 10 * line + line - 3);
    const QImage image = Paint();
    // bottom() is the last pixel inside, so adding 1 gives the exclusive edge needed for the
    // height of the strip below.
    const int clientBottom = m_table->GetClientRect().bottom() + 1;
    const int left = m_table->GetCellAreaRect().left() + 4;
    const QColor black(0, 0, 0);
    // The tenth line, at index 9, is the last that fits and must be drawn. The strip after it, up
    // to the client edge, must hold no text pixel.
    EXPECT_GT(Count(image, QRect(left, textTop + 9 * line, 40, line), black), 0);
    EXPECT_EQ(Count(image, QRect(left, textTop + 10 * line, 40, clientBottom - textTop - 10 * line),
                    black),
              0);
}

} // namespace
