// The picture tooltip of a table cell: resting the pointer on a cell that links a local
// picture shows it scaled with its name; a missing file shows its name and "not found";
// the tip goes when the pointer moves to another cell.
#include "tablefixture.h"

#include "platform/resource.h"
#include "platform/strings.h"
#include "table/picturetip.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

class PictureTipTest : public TableTest
{
protected:
    // Rests the pointer on the cell and waits for the tip (the picture is scaled on a
    // worker); null when none shows.
    CPictureTip *RestOn(int row, int col, int nWaitMs = 10000)
    {
        const QPoint at = m_table->GetCellRect(row, col, row, col).center();
        QHelpEvent help(QEvent::ToolTip, at, m_table->mapToGlobal(at));
        QApplication::sendEvent(m_table.get(), &help);
        QDeadlineTimer deadline(nWaitMs);
        CPictureTip *tip = nullptr;
        while (!deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            tip = m_table->findChild<CPictureTip *>(QStringLiteral("pictureTip"));
            if (tip && tip->isVisible())
                return tip;
        }
        return nullptr;
    }
    QTemporaryDir m_dir;
};

TEST_F(PictureTipTest, ShowsTheFirstPictureScaledOrSaysItIsMissing)
{
    QImage wide(800, 400, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(m_dir.path() + QStringLiteral("/map 1.png")));
    Make({{QStringLiteral("see <img src=\"map%201.png\"> and <img src=\"other.png\">"),
           QStringLiteral("<img src=\"gone.png\">"), QStringLiteral("no picture")}});
    m_workbook->SetPath(m_dir.path() + QStringLiteral("/book.html"));
    m_table->show();

    CPictureTip *tip = RestOn(0, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetCaption(), QStringLiteral("map 1.png"));
    const QPixmap picture = tip->GetPicture();
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(320, 160));
    EXPECT_EQ(picture.toImage().pixelColor(10, 10), QColor(Qt::blue));

    // Moving to another cell takes the tip away.
    const QPoint next = m_table->GetCellRect(0, 2, 0, 2).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(next), QPointF(m_table->mapToGlobal(next)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_table.get(), &move);
    EXPECT_FALSE(tip->isVisible());

    tip = RestOn(0, 1);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetCaption(), QStringLiteral("gone.png \u2014 ") + LoadString(IDS_PICTURE_NOT_FOUND));
    EXPECT_TRUE(tip->GetPicture().isNull());

    // A cell without a picture shows no tip.
    tip->Hide();
    EXPECT_EQ(RestOn(0, 2, 300), nullptr);
}

} // namespace
