// A sort that runs out of memory: the user is told, and the rows and the undo list stay as
// they were. The allocation failure is real: this test program's operator new fails the
// first large allocation once it is armed.
#include "tablefixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// While non-zero, the next allocation of at least this many bytes fails (once).
std::atomic<std::size_t> g_nFailNextFrom{0};
} // namespace

void *operator new(std::size_t nSize)
{
    std::size_t nFrom = g_nFailNextFrom.load(std::memory_order_relaxed);
    if (nFrom != 0 && nSize >= nFrom &&
        g_nFailNextFrom.compare_exchange_strong(nFrom, 0, std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void *p = std::malloc(nSize ? nSize : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST_F(TableTest, ASortThatRunsOutOfMemorySaysSoAndLeavesTheRowsAndTheUndoListAsTheyWere)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < 60000; ++i)
        rows.push_back({QStringLiteral("q%1").arg(59999 - i)});
    Make(rows);
    m_table->SetCurrentCell(5, 0, false);

    QStringList texts;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->buttons().value(0)->click();
        }
    });
    answer.start();
    // The order of 60000 rows needs far more than this; the table itself is made already.
    g_nFailNextFrom = 64 * 1024;
    m_table->Sort(0, true);
    g_nFailNextFrom = 0;
    answer.stop();

    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("The rows could not be sorted."))) << texts[0].toStdString();
    EXPECT_EQ(Text(0, 0), QStringLiteral("q59999"));
    EXPECT_EQ(Text(59999, 0), QStringLiteral("q0"));
    EXPECT_FALSE(m_table->CanUndo());
    EXPECT_FALSE(m_workbook->IsModified());

    // With memory again the same sort works.
    m_table->Sort(0, true);
    EXPECT_EQ(Text(0, 0), QStringLiteral("q0"));
    EXPECT_TRUE(m_table->CanUndo());
}

} // namespace
