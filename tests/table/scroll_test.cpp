// Scrolling moves the pixels already painted and repaints only what they leave behind; what
// the window then shows must be what a full repaint would show.
#include "tablefixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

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

// Every way of scrolling up, from a position where the lowest text line ends exactly at
// the bottom edge of the client area: any upward step moves that fully drawn line down
// into the strip where a full repaint leaves lines out, so the strip has to be repainted.
TEST_F(TableTest, ScrollingUpLeavesNoLineInTheCutBottomStrip)
{
    // Tall cells of several lines, so that text lines follow each other at the bottom edge,
    // and rows of different heights, so that no step repeats the same picture.
    std::vector<QStringList> rows;
    for (int i = 0; i < 60; ++i) {
        QStringList lines;
        for (int k = 0; k < 5 + i % 4; ++k)
            lines << QString::number(k + 1);
        const QString text = lines.join(u'\n');
        rows.push_back({text, text, text});
    }
    Make(rows, QSize(700, 400));
    m_table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_table.get()));
    CTableCtrl &table = *m_table;
    const int nLine = table.GetLineHeight();
    const QRect area = table.GetCellAreaRect();
    // Row 20's fifth and last line ends at the client bottom (text starts 4 pixels into the cell).
    const int nBase = table.GetRowTop(20) + 4 + 5 * nLine - area.height();

    auto wheelUp = [&] {
        const QPointF pos = area.center();
        QWheelEvent wheel(pos, table.mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&table, &wheel);
    };
    auto ctrlUp = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
        QCoreApplication::sendEvent(&table, &key);
    };
    auto barLineUp = [&] {
        table.GetVertScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    };
    auto restoreTopRowLower = [&] {
        int nOffset = 0;
        const int nTop = table.TopRow(nOffset);
        table.RestoreTopRow(nTop, nOffset + 5);
    };
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"1 pixel", [&] { table.ScrollVert(-1); }},
        {"3 pixels", [&] { table.ScrollVert(-3); }},
        {"half a line", [&] { table.ScrollVert(-(nLine / 2)); }},
        {"a line and a half", [&] { table.ScrollVert(-(nLine + nLine / 2)); }},
        {"two lines and a bit", [&] { table.ScrollVert(-(2 * nLine + 3)); }},
        {"an auto-scroll step", [&] { table.ScrollVert(-40); }},
        {"wheel", wheelUp},
        {"Ctrl+Up", ctrlUp},
        {"scroll bar line", barLineUp},
        {"restored top row", restoreTopRowLower},
    };
    for (const auto &[name, scrollUp] : cases) {
        table.ScrollVert(nBase - table.m_nScrollY);
        ASSERT_EQ(table.m_nScrollY, nBase);
        table.repaint();
        QTest::qWait(20);
        scrollUp();
        ASSERT_LT(table.m_nScrollY, nBase) << name;
        QTest::qWait(20);
        const QImage fresh = table.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(DifferingPixels(OnScreen(&table), fresh), 0) << "scrolled up by " << name;
    }
}

} // namespace
