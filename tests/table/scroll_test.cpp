// Scrolling moves the pixels already painted and repaints only what they leave behind; what
// the window then shows must be what a full repaint would show.
#include "tablefixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

namespace {

QImage OnScreen(QWidget *widget)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(widget->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int DifferingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

TEST_F(TableTest, ScrolledPixelsMatchAFullRepaint)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < 300; ++i) {
        rows.push_back({QStringLiteral("row %1 <b>tag</b>").arg(i),
                        i % 3 ? QStringLiteral("a\nb\nc") : QString(),
                        QStringLiteral("hint %1").arg(i)});
    }
    Make(rows, QSize(700, 400));
    m_table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_table.get()));
    QTest::qWait(50);
    // Upwards, downwards, sideways, by less and by more than a line, so that lines cut by
    // the bottom edge move into view.
    for (int step : {37, 50, -13, 200, 21, 21, 21, -90, 7, 5, 5}) {
        m_table->ScrollVert(step);
        m_table->ScrollHorz(step);
        QTest::qWait(20);
        const QImage fresh = m_table->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(DifferingPixels(OnScreen(m_table.get()), fresh), 0) << "after " << step;
    }
}

} // namespace
