// The slow part of the fault and hostile-file tests (ctest label "slow"): a 300 MB file of
// one line with the peak memory its reading takes, more question sets than the format can
// hold, and many kills of an editor in the middle of its save.
#include "support/childrun.h"
#include "workbook/killsave.h"
#include "workbook/workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The peak resident memory of this process in KiB (VmHWM), 0 when unknown.
qint64 PeakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

// The file is read in a child, whose peak is set back to its current size first, so that
// the figure is the reading's own.
TEST(HostileLarge, FileOfOneLineOf300MegabytesLoadsAsOneCellWithinBoundedMemory)
{
    constexpr qint64 kSize = 300 * 1024 * 1024;
    const QByteArray piece = QByteArray("<b>word</b>,").repeated(1024 * 1024 / 4); // 3 MiB
    QTemporaryDir dir;
    const QString path = dir.path() + "/line.html";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (qint64 written = 0; written < kSize; written += piece.size())
            ASSERT_EQ(file.write(piece), piece.size());
    }
    ASSERT_EQ(QFileInfo(path).size(), kSize);

    const std::string result = RunInChild([&]() -> std::string {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5"); // resets VmHWM to the current resident size
        clear.close();
        const qint64 before = PeakResidentKiB();
        CWorkbook book;
        book.SetPath(path);
        QString error;
        if (!book.Load(error))
            return "load failed: " + error.toStdString();
        if (book.GetCount() != 1 || book.GetQSet(0).m_strQuestion.size() != kSize ||
            !book.GetQSet(0).m_strQuestion.endsWith(QLatin1String("<b>word</b>,")))
            return "the line did not become one whole cell";
        return "peak " + std::to_string(PeakResidentKiB()) + " before " + std::to_string(before);
    });
    ASSERT_EQ(result.rfind("peak ", 0), 0u) << result;
    qint64 peak = 0, before = 0;
    std::sscanf(result.c_str(), "peak %lld before %lld", &peak, &before);
    std::cout << "[ memory ] reading a 300 MB file of one line: peak resident " << peak / 1024
              << " MiB (" << before / 1024 << " MiB before reading)\n";
    ::testing::Test::RecordProperty("PeakResidentMiB", int(peak / 1024));
    // Bounded: the bytes, their text and the cell are a few copies of the file; a reading
    // that grew without bound would pass twenty.
    EXPECT_LT(peak * 1024, 20 * kSize);
}

TEST(HostileLarge, SixHundredThousandSetsStopAtTheLargestNumberAndSaveAgain)
{
    QByteArray bytes;
    bytes.reserve(600000 * 20);
    for (int i = 0; i < 600000; ++i)
        bytes += "Q" + QByteArray::number(i) + "\nA" + QByteArray::number(i) + "\n\n";
    QTemporaryDir dir;
    CWorkbook book;
    book.SetPath(dir.path() + "/many.html");
    {
        QFile file(book.GetPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString error;
    ASSERT_TRUE(book.Load(error));
    ASSERT_EQ(book.GetCount(), kMaxQSetCount);
    EXPECT_EQ(book.GetQSet(kMaxQSetCount - 1).m_strQuestion, "Q524286");
    EXPECT_EQ(book.GetQSet(kMaxQSetCount - 1).m_strAnswer, "A524286");

    CChangedInfoArray changed[kColumnCount];
    book.SetPath(dir.path() + "/saved.html");
    ASSERT_TRUE(book.Save(changed[0], changed[1], changed[2], changed[3], error, PlainOptions()));
    CWorkbook copy;
    copy.SetPath(book.GetPath());
    ASSERT_TRUE(copy.Load(error));
    ASSERT_EQ(copy.GetCount(), kMaxQSetCount);
    EXPECT_EQ(copy.GetQSet(kMaxQSetCount - 1).m_strAnswer, "A524286");
}

TEST(HostileLarge, EditorKilledTwoHundredTimesDuringItsSaveLeavesTheOldOrTheNewFile)
{
    QTemporaryDir dir;
    ExpectOldOrNewFileAfterKills(dir.path() + "/book.html", 200);
}
