// Misspelled words underlined in the painted table: a red wave under the word's pixels only,
// gone once the word is ignored, and nothing checked for rows that are not painted.
#include "tablefixture.h"

#include "spelling/spellchecker.h"
#include "spelling/spellnotifier.h"
#include "spelling/spellsettings.h"

#include <QImage>

namespace {

class SpellMarksTest : public TableTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetActiveSpellChecker(), nullptr) << "no en_US dictionary is installed";
    }

    QImage Render()
    {
        QImage image(m_table->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        m_table->render(&image);
        return image;
    }

    // Pixels in rect that are clearly red (the wave), not the black text or the grey grid.
    static int RedPixels(const QImage &image, const QRect &rect)
    {
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    ++count;
            }
        }
        return count;
    }

    // The cell's rectangle in the table's pixels.
    QRect CellRect(int nRow, int nCol)
    {
        QRect rect;
        for (int y = 0; y < m_table->height() && rect.isNull(); ++y) {
            for (int x = 0; x < m_table->width(); ++x) {
                int row = -1, col = -1;
                if (m_table->HitTestCell(x, y, row, col) && row == nRow && col == nCol) {
                    rect = QRect(x, y, 1, 1);
                    break;
                }
            }
        }
        int right = rect.left(), bottom = rect.top();
        int row = -1, col = -1;
        while (m_table->HitTestCell(right + 1, rect.top(), row, col) && row == nRow && col == nCol)
            ++right;
        while (m_table->HitTestCell(rect.left(), bottom + 1, row, col) && row == nRow &&
               col == nCol)
            ++bottom;
        return QRect(rect.topLeft(), QPoint(right, bottom));
    }
};

} // namespace

TEST_F(SpellMarksTest, MisspelledWordsOfPaintedCellsGetARedWave)
{
    Make({{QStringLiteral("The qiuck fox"), QStringLiteral("all right")},
          {QStringLiteral("<b>wrods</b>"), QStringLiteral("日本語")}});
    const QImage image = Render();
    const QRect misspelled = CellRect(0, 0);
    ASSERT_FALSE(misspelled.isNull());
    EXPECT_GT(RedPixels(image, misspelled), 10);
    EXPECT_GT(RedPixels(image, CellRect(1, 0)), 10);
    EXPECT_EQ(RedPixels(image, CellRect(0, 1)), 0);
    EXPECT_EQ(RedPixels(image, CellRect(1, 1)), 0);
    // Only under the word: the left part of the cell ("The ") has none.
    const QFontMetrics metrics(TestFont());
    const QRect before(misspelled.left(), misspelled.top(),
                       4 + metrics.horizontalAdvance(QStringLiteral("The")), misspelled.height());
    EXPECT_EQ(RedPixels(image, before), 0);

    // Ignored, the word loses its wave at the next paint.
    CSpellChecker::IgnoreAll(QStringLiteral("qiuck"));
    CSpellNotifier::NotifyChanged();
    const QImage after = Render();
    EXPECT_EQ(RedPixels(after, misspelled), 0);
    EXPECT_GT(RedPixels(after, CellRect(1, 0)), 10);
}

TEST_F(SpellMarksTest, RowsThatAreNotPaintedAreNotChecked)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < 2000; ++i)
        rows.push_back({QStringLiteral("row%1 wrods").arg(i)});
    Make(rows, QSize(900, 300));
    Render();
    const qsizetype nChecked = m_table->GetSpellMarks().GetTextCount();
    EXPECT_GT(nChecked, 0);
    EXPECT_LT(nChecked, 40);
}

TEST_F(SpellMarksTest, RepaintsAndANewFontDrawTheWavesAsAFirstPaintDoes)
{
    const std::vector<QStringList> rows = {
        {QStringLiteral("The qiuck fox jumsp"), QStringLiteral("a <i>wrods</i> b")},
        {QStringLiteral("Two lines\r\nwith a mistaek"), QStringLiteral("teh")}};
    Make(rows);
    const QImage first = Render();
    ASSERT_GT(RedPixels(first, CellRect(0, 0)), 10);
    ASSERT_GT(RedPixels(first, CellRect(1, 0)), 10);
    // A repaint draws the waves from the cache, where the first paint drew them.
    EXPECT_EQ(Render(), first);

    // In a larger font the waves move with their words: as in a table that had that font
    // from its first paint.
    QFont large = TestFont();
    large.setPixelSize(21);
    m_table->SetFont(large, false);
    const QImage relaid = Render();
    EXPECT_NE(relaid, first);
    Make(rows);
    m_table->SetFont(large, false);
    EXPECT_EQ(Render(), relaid);
}
