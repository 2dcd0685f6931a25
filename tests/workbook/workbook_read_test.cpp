#include "platform/strings.h"
#include "qstringprint.h"
#include "support/randompieces.h"
#include "text/textarena.h"
#include "workbook/workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

struct CExpectedSet
{
    QString q = {}, a = {}, h = {}, s = {};
    bool bookmark = false;
};

class ReadingTest : public ::testing::Test
{
protected:
    QString Write(const QByteArray &bytes, const QString &name = QStringLiteral("book.html"))
    {
        const QString path = m_dir.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Loads bytes and returns whether it succeeded.
    bool LoadBytes(const QByteArray &bytes)
    {
        m_book.SetPath(Write(bytes));
        return m_book.Load(m_strError);
    }

    void ExpectSets(const std::vector<CExpectedSet> &expected)
    {
        ASSERT_EQ(m_book.GetCount(), int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const CQSet &set = m_book.GetQSet(int(i));
            EXPECT_EQ(set.m_strQuestion, expected[i].q) << "set " << i;
            EXPECT_EQ(set.m_strAnswer, expected[i].a) << "set " << i;
            EXPECT_EQ(set.m_strHint, expected[i].h) << "set " << i;
            EXPECT_EQ(set.m_strSupplement, expected[i].s) << "set " << i;
            EXPECT_EQ(set.m_bBookmark, expected[i].bookmark) << "set " << i;
        }
    }

    QTemporaryDir m_dir;
    CWorkbook m_book;
    QString m_strError;
};

} // namespace

TEST_F(ReadingTest, LineFormatCases)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::vector<CExpectedSet> sets;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"no final blank line", "Q1\r\nA1\r\n\r\nQ2\r\nA2", {{"Q1", "A1"}, {"Q2", "A2"}}},
        {"several blank lines are one separator",
         "Q1\nA1\n\n\n\nQ2\nA2",
         {{"Q1", "A1"}, {"Q2", "A2"}}},
        {"one line gives an empty answer", "Q\n", {{"Q", ""}}},
        {"fields past the fourth are dropped", "1\n2\n3\n4\n5\n6\n", {{"1", "2", "3", "4"}}},
        {"-- keeps an empty place", "Q\n--\n--\nS", {{"Q", "", "", "S"}}},
        {"<br> at the end is ignored", "Q<br>\nA<BR>\n", {{"Q", "A"}}},
        {"<br> inside becomes CR LF", "a<br>b<br>\n", {{"a\r\nb", ""}}},
        {"white space before a break goes", "a <br> b\n", {{"a\r\n b", ""}}},
        {"a line of <br> is blank",
         "Q1\nA1\n  <br>  \nQ2\n<br>\nQ3",
         {{"Q1", "A1"}, {"Q2", ""}, {"Q3", ""}}},
        {"a comment inside a line is removed", "Q <!-- x --> R\nA", {{"Q  R", "A"}}},
        {"a comment over three lines joins them", "Q<!--1\n2\n3-->R\nA", {{"QR", "A"}}},
        {"an unclosed comment cuts the text", "Q\nA\n\nQ2 <!-- open\nA2", {{"Q", "A"}, {"Q2", ""}}},
        // Removals near the end join the text from the other side.
        {"comments near the start and the end",
         "Q<!--a-->1\nA1\n\nQ2\nA<!--b\n-->2\n<!--c-->",
         {{"Q1", "A1"}, {"Q2", "A2"}}},
        {"an unclosed comment after a closed one near the end",
         "Q1\nA1\n\nQ2\nA2<!--x-->B<!--",
         {{"Q1", "A1"}, {"Q2", "A2B"}}},
        {"a head block near the end",
         "Q1\nA1\n\nQ2\n<head>x</head>A2\n",
         {{"Q1", "A1"}, {"Q2", "A2"}}},
        {"a head block is removed", "<HEAD>\n<title>x</title>\n</head>Q\nA", {{"Q", "A"}}},
        {"a lone head stays", "<head>\nA", {{"<head>", "A"}}},
        {"only the first head block is removed",
         "<head>x</head>Q\n<head>y</head>\n",
         {{"Q", "<head>y</head>"}}},
        {"trailing white space is dropped", "Q \t\nA\x20\x20\n", {{"Q", "A"}}},
        {"a lone LF before a later CR LF stays in the line", "a\nb\r\nc\r\n", {{"a\nb", "c"}}},
        {"CR line ends read like LF", "Q1\rA1\r\rQ2\rA2\r", {{"Q1", "A1"}, {"Q2", "A2"}}},
        {"a zero byte ends the text", QByteArray("Q\nA\n\nQ2\0\nA2", 12), {{"Q", "A"}, {"Q2", ""}}},
        {"the byte order mark is ignored", "\xEF\xBB\xBFQ\nA", {{"Q", "A"}}},
        {"only the first byte order mark is removed",
         "\xEF\xBB\xBF\xEF\xBB\xBFQ\n\xEF\xBB\xBF"
         "A",
         {{QChar(0xFEFF) + QString("Q"), QChar(0xFEFF) + QString("A")}}},
        {"html and body lines are fields", "<html><body>\nQ\n", {{"<html><body>", "Q"}}},
        {"malformed UTF-8 becomes U+FFFD",
         "Q\xFFx\nA",
         {{QString::fromUtf8("Q\xEF\xBF\xBDx"), "A"}}},
        // Each byte of a cut sequence is one U+FFFD; the bytes after a removed comment or
        // head block do not complete a sequence begun before it.
        {"bytes after a comment do not complete a sequence before it",
         "Q\xE3<!-- x -->\x81\x82\nA\xE3<HEAD></head>\x81\x82",
         {{QString(4, QChar(0xFFFD)).replace(0, 1, "Q"),
           QString(4, QChar(0xFFFD)).replace(0, 1, "A")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(LoadBytes(c.bytes));
        ExpectSets(c.sets);
    }
}

TEST_F(ReadingTest, BookmarkCommentMarksSets)
{
    EXPECT_TRUE(LoadBytes("<!-- bookmark=2,3 -->\nQ1\nA1\n\nQ2\nA2\n\nQ3\nA3\n"));
    ExpectSets({{"Q1", "A1"}, {"Q2", "A2", "", "", true}, {"Q3", "A3", "", "", true}});

    // Empty pieces, signs, white space and numbers beyond the sets are harmless.
    EXPECT_TRUE(LoadBytes("<!-- bookmark=,, +1, 99,-4,x -->\nQ1\n\nQ2\n"));
    ExpectSets({{"Q1", "", "", "", true}, {"Q2", ""}});

    // Only the first bookmark comment counts; the second is just a comment.
    EXPECT_TRUE(LoadBytes("<!-- bookmark=2 -->\n<!-- bookmark=1 -->\nQ1\n\nQ2\n"));
    ExpectSets({{"Q1", ""}, {"Q2", "", "", "", true}});

    // The list counts wherever it stands, inside another comment too, and before or after
    // the sets.
    EXPECT_TRUE(LoadBytes("<!-- note <!-- bookmark=1 -->\nQ1\n\nQ2\n"));
    ExpectSets({{"Q1", "", "", "", true}, {"Q2", ""}});
    EXPECT_TRUE(LoadBytes("<!-- note -->Q1\n\nQ2\n\n<!--x<!-- bookmark=2 --><!-- bookmark=1 -->"));
    ExpectSets({{"Q1", ""}, {"Q2", "", "", "", true}});
}

TEST_F(ReadingTest, BookmarkNumberOfTwentyDigitsIsClampedNotWrapped)
{
    // 2^64 + 2 wraps around to 2 in 64 bits; read like wcstol it is the largest long, which
    // names no set.
    EXPECT_TRUE(LoadBytes("<!-- bookmark=18446744073709551618,-18446744073709551615 -->\n"
                          "Q1\n\nQ2\n"));
    ExpectSets({{"Q1", ""}, {"Q2", ""}});
}

TEST_F(ReadingTest, UnclosedBookmarkCommentGivesNoBookmarksAndDropsTheRest)
{
    EXPECT_TRUE(LoadBytes("Q1\nA1\n\n<!-- bookmark=1\nQ2\nA2\n"));
    ExpectSets({{"Q1", "A1"}});
}

TEST_F(ReadingTest, SavedHeaderAloneGivesNoSets)
{
    QFile header(":/format/description.en.txt");
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    EXPECT_TRUE(LoadBytes(header.readAll()));
    EXPECT_EQ(m_book.GetCount(), 0);
}

TEST_F(ReadingTest, LoadReplacesSetsAndClearsTheModifiedState)
{
    m_book.NewWorkbook(3);
    m_book.GetQSet(0).SetQuestion("edited");
    m_book.ClearPreviewDirty();
    ASSERT_TRUE(m_book.IsModified());
    ASSERT_TRUE(LoadBytes("Q\nA\n"));
    EXPECT_EQ(m_book.GetCount(), 1);
    EXPECT_FALSE(m_book.IsModified());
    EXPECT_TRUE(m_book.IsPreviewDirty());
    EXPECT_TRUE(m_book.GetQSet(0).m_bPreviewDirty);
}

TEST_F(ReadingTest, MissingFileFailsWithTheLoadErrorText)
{
    m_book.NewWorkbook(2);
    m_book.SetPath(m_dir.path() + "/missing.html");
    m_strError = "untouched";
    EXPECT_FALSE(m_book.Load(m_strError));
    EXPECT_EQ(m_strError,
              "Workbook load error\n" + m_book.GetPath() + ": No such file or directory(2)");
    EXPECT_EQ(m_book.GetCount(), 0); // the sets were removed before reading
    EXPECT_EQ(m_book.GetPath(), m_dir.path() + "/missing.html");
}

TEST_F(ReadingTest, FolderInPlaceOfTheFileFailsWithAccessDenied)
{
    m_book.SetPath(m_dir.path() + "/folder.html");
    ASSERT_TRUE(QDir().mkpath(m_book.GetPath()));
    EXPECT_FALSE(m_book.Load(m_strError));
    EXPECT_TRUE(m_strError.startsWith("Workbook load error\n"));
    EXPECT_TRUE(m_strError.endsWith("(5)")) << m_strError.toStdString();
}

TEST_F(ReadingTest, SuccessfulLoadLeavesTheErrorTextAlone)
{
    m_strError = "before";
    EXPECT_TRUE(LoadBytes("Q\n"));
    EXPECT_EQ(m_strError, "before");
}

TEST_F(ReadingTest, ReadingStopsAfterTheLargestNumberOfSets)
{
    QByteArray bytes;
    bytes.reserve(6 * (kMaxQSetCount + 3));
    for (int i = 0; i < kMaxQSetCount + 2; ++i)
        bytes += (i == kMaxQSetCount - 1 ? QByteArray("last") : QByteArray::number(i)) + "\n\n";
    EXPECT_TRUE(LoadBytes(bytes));
    ASSERT_EQ(m_book.GetCount(), kMaxQSetCount);
    EXPECT_EQ(m_book.GetQSet(kMaxQSetCount - 1).m_strQuestion, "last");
}

namespace {

// The sets as comparable text, one line per set.
QStringList Describe(const std::vector<std::unique_ptr<CQSet>> &arrQSet)
{
    QStringList lines;
    for (const auto &set : arrQSet) {
        lines << QStringList{set->m_strQuestion, set->m_strAnswer, set->m_strHint,
                             set->m_strSupplement, set->m_bBookmark ? "*" : ""}
                     .join(u'|');
    }
    return lines;
}

// What the reading steps give when the whole file is first decoded as QString::fromUtf8
// decodes it (the "x" in front keeps it from dropping a byte order mark itself).
QStringList ReadAsDecodedText(const QByteArray &bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray body = zero < 0 ? bytes : bytes.left(zero);
    std::vector<std::unique_ptr<CQSet>> arrQSet;
    ParseWorkbookText(QString::fromUtf8("x" + body).mid(1), arrQSet);
    return Describe(arrQSet);
}

QStringList ReadAsBytes(const QByteArray &bytes)
{
    std::vector<std::unique_ptr<CQSet>> arrQSet;
    ReadWorkbookBytes(bytes, arrQSet);
    return Describe(arrQSet);
}

// Pieces that meet the marks of the format and every kind of UTF-8 sequence: complete ones
// of each length, cut ones, stray continuation bytes, overlong forms, surrogates, bytes
// that never occur, white space beyond ASCII and the byte order mark.
const std::vector<QByteArray> &Pieces()
{
    static const std::vector<QByteArray> pieces = {"Q",
                                                   "a",
                                                   "1",
                                                   ",",
                                                   "--",
                                                   " ",
                                                   "\t",
                                                   "\r\n",
                                                   "\r",
                                                   "\n",
                                                   "\n\n",
                                                   "\r\n\r\n",
                                                   "<br>",
                                                   "<BR>",
                                                   "<!--",
                                                   "-->",
                                                   "<!-- bookmark=",
                                                   "<!-- bookmark=1,3 -->",
                                                   "<head>",
                                                   "</HEAD>",
                                                   "\xC2\x85",
                                                   "\xC2\xA0",
                                                   "\xE3\x80\x80",
                                                   "\xEF\xBB\xBF",
                                                   "\xE3\x81\x82",
                                                   "\xE3",
                                                   "\xE3\x81",
                                                   "\x81",
                                                   "\xBF",
                                                   "\xF0\x9F\x98\x80",
                                                   "\xF0\x9F",
                                                   "\xF0\x9F\x98",
                                                   "\xFF",
                                                   "\xC0\x80",
                                                   "\xED\xA0\x80",
                                                   "\xF4\x90\x80\x80",
                                                   QByteArray("\0", 1)};
    return pieces;
}

} // namespace

TEST(ReadingBytes, ReadsTheSameSetsAsTheDecodedTextForRandomFiles)
{
    std::mt19937 random(20240613);
    const std::vector<QByteArray> &pieces = Pieces();
    for (int round = 0; round < 20000; ++round) {
        const QByteArray bytes = JoinRandomPieces<QByteArray>(random, pieces, 1, 40);
        ASSERT_EQ(ReadAsBytes(bytes), ReadAsDecodedText(bytes)) << bytes.toHex(' ').constData();
    }
}

TEST(ReadingBytes, DecodesEverySequenceAtLineEndsAndRemovalsAsTheWholeText)
{
    // Every short byte string, at the start and end of a line, before and after a comment
    // and a head block, after a byte order mark.
    const QByteArray alphabet("A\x80\x81\xBF\xC2\xC0\xE0\xE3\xED\xEF\xBB\xF0\xF4\xFF", 14);
    std::vector<QByteArray> strings = {QByteArray()};
    for (size_t begin = 0, length = 1; length <= 3; ++length) {
        const size_t end = strings.size();
        for (size_t i = begin; i < end; ++i) {
            for (const char byte : alphabet)
                strings.push_back(strings[i] + byte);
        }
        begin = end;
    }
    for (const QByteArray &s : strings) {
        const QByteArray bytes = "\xEF\xBB\xBF" + s + "\r\n" + s + "<!--c-->" + s + "\n" + s +
                                 "<head>" + s + "</head>" + s + "\r" + s;
        ASSERT_EQ(ReadAsBytes(bytes), ReadAsDecodedText(bytes)) << bytes.toHex(' ').constData();
    }
}

TEST(ReadingBytes, LargeFilesGiveTheSameSetsWithEveryKindOfLineEnd)
{
    // Large enough to be read in parts on several threads, each part starting at a blank line
    // near an equal step through the file; the line ends change at the middle.
    struct Layout
    {
        const char *name;
        QByteArray firstEnd, secondEnd; // line ends before and after the middle
        QByteArray inner;               // a break that stays inside lines
    };
    const Layout layouts[] = {
        {"LF", "\n", "\n", ""},
        {"CR LF", "\r\n", "\r\n", "\n"},
        {"CR LF with lone CR inside", "\r\n", "\r\n", "\r"},
        {"CR", "\r", "\r", "\n"},
        {"CR LF then LF", "\r\n", "\n", ""},
        {"CR LF then CR", "\r\n", "\r", ""},
        {"CR then LF", "\r", "\n", ""},
    };
    std::vector<QByteArray> words = {"Q",
                                     "answer",
                                     "\xE6\xBC\xA2\xE5\xAD\x97",
                                     "<b>x</b>",
                                     "a<br>b",
                                     " ",
                                     "\xE3\x80\x80",
                                     "--",
                                     "\xE3\x81",
                                     "\xFF",
                                     "<!--c-->",
                                     "\xF0\x9F\x98\x80",
                                     "<BR>"};
    const std::vector<QByteArray> blanks = {"", "<br>", "  ", " <BR> "};
    std::mt19937 random(7);
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name);
        words.push_back(layout.inner);
        QByteArray bytes = "<!-- bookmark=1,30000,30001,60000 -->";
        for (int set = 0; bytes.size() < (1 << 21); ++set) {
            const QByteArray &end = bytes.size() < (1 << 20) ? layout.firstEnd : layout.secondEnd;
            const int fields = 1 + int(random() % 5);
            for (int field = 0; field < fields; ++field) {
                QByteArray line = words[random() % words.size()];
                line += words[random() % words.size()];
                bytes += line + end;
            }
            bytes += blanks[random() % blanks.size()] + end;
        }
        words.pop_back();
        ASSERT_EQ(ReadAsBytes(bytes), ReadAsDecodedText(bytes));

        // Sets of many lines, so that the steps fall inside sets.
        bytes.clear();
        for (int set = 0; bytes.size() < (1 << 21); ++set) {
            const QByteArray &end = bytes.size() < (1 << 20) ? layout.firstEnd : layout.secondEnd;
            for (int line = 0; line < 40; ++line)
                bytes += QByteArray::number(set) + layout.inner + QByteArray::number(line) + end;
            bytes += end;
        }
        ASSERT_EQ(ReadAsBytes(bytes), ReadAsDecodedText(bytes));
    }
}

TEST(ReadingBytes, LargestNumberOfSetsHoldsWhicheverPartReachesIt)
{
    // The limit falls in a late part of the first file and in an early one of the second.
    for (const int count : {kMaxQSetCount + kMaxQSetCount / 2, 3 * kMaxQSetCount}) {
        QByteArray bytes;
        bytes.reserve(6 * count);
        for (int i = 0; i < count; ++i)
            bytes += i % 2 ? "a\n\n" : "b<br>\n<br>\n";
        std::vector<std::unique_ptr<CQSet>> arrQSet;
        ReadWorkbookBytes(bytes, arrQSet);
        ASSERT_EQ(arrQSet.size(), size_t(kMaxQSetCount));
        EXPECT_EQ(arrQSet.back()->m_strQuestion, (kMaxQSetCount - 1) % 2 ? "a" : "b");
    }
}

namespace {

bool IsBreak(QChar ch)
{
    return ch == u'\r' || ch == u'\n';
}

// A line's cell as the format defines it, written out plainly: white space at the end goes,
// then one "<br>" (any case) at the end and the white space before it; every other "<br>"
// becomes CR LF; a run of white space other than breaks goes when a break follows it; white
// space at the end goes.
QString CleanedByDefinition(QString line)
{
    const auto trimEnd = [](QString &text) {
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    };
    trimEnd(line);
    if (line.endsWith(QLatin1String("<br>"), Qt::CaseInsensitive)) {
        line.chop(4);
        trimEnd(line);
    }
    QString replaced;
    for (qsizetype i = 0; i < line.size();) {
        if (QStringView(line).mid(i, 4).compare(QLatin1String("<br>"), Qt::CaseInsensitive) == 0) {
            replaced += QLatin1String("\r\n");
            i += 4;
        } else {
            replaced += line[i++];
        }
    }
    const auto spaceNotBreak = [&](qsizetype i) {
        return replaced[i].isSpace() && !IsBreak(replaced[i]);
    };
    QString cell;
    for (qsizetype i = 0; i < replaced.size(); ++i) {
        if (spaceNotBreak(i)) {
            qsizetype next = i;
            while (next < replaced.size() && spaceNotBreak(next))
                ++next;
            if (next < replaced.size() && IsBreak(replaced[next]))
                continue;
        }
        cell += replaced[i];
    }
    trimEnd(cell);
    return cell;
}

} // namespace

TEST(ReadingLines, CellTextOfRandomLinesFollowsTheDefinition)
{
    // Tags, breaks written out and raw, white space of several kinds (U+3000 among them) in
    // every order; most lines take the path of lines with a tag or a break.
    const QString pieces[] = {"a",    " ",    "\t",   QString(QChar(0x3000)),
                              "<",    "b",    "B",    "r",
                              "R",    ">",    "\r",   "\n",
                              "<br>", "<BR>", "<bR>", "<b>x</b>",
                              "é",    "\r\n"};
    std::mt19937 random(20261215);
    for (int round = 0; round < 100000; ++round) {
        const QString line = JoinRandomPieces<QString>(random, pieces, 0, 13);
        ASSERT_EQ(CleanWorkbookLine(line), CleanedByDefinition(line)) << line.toStdString();
    }
}

// Cells read from a file share blocks of memory; what the editor keeps of them (a copied text,
// a row held for undo) stays intact and editable when the workbook is read again or goes.
TEST_F(ReadingTest, CellsKeptElsewhereOutliveTheReadingTheyCameFrom)
{
    QByteArray bytes;
    for (int i = 0; i < 30000; ++i)
        bytes += QStringLiteral("Q%1 \u5b66\u6821<br>\nA%1<br>\n<br>\n").arg(i).toUtf8();
    ASSERT_TRUE(LoadBytes(bytes));
    ASSERT_EQ(m_book.GetCount(), 30000);
    QString copied = m_book.GetQSet(29999).m_strAnswer;
    auto sets = m_book.ReplaceReadQSets({});
    std::unique_ptr<CQSet> held = std::move(sets.front());
    sets.erase(sets.begin());
    m_book.ReplaceReadQSets(std::move(sets));

    ASSERT_TRUE(LoadBytes("Other\nWorkbook\n"));
    ExpectSets({{"Other", "Workbook"}});
    EXPECT_EQ(copied, QStringLiteral("A29999"));
    EXPECT_EQ(held->m_strQuestion, QStringLiteral("Q0 \u5b66\u6821"));
    held->m_strQuestion.append(u'!');
    EXPECT_EQ(held->m_strQuestion, QStringLiteral("Q0 \u5b66\u6821!"));
    EXPECT_EQ(held->m_strAnswer, QStringLiteral("A0"));

    const size_t heldBlocks = CTextArena::HeldBlockCount();
    copied.clear();
    held.reset();
    m_book.RemoveAll();
    EXPECT_LT(CTextArena::HeldBlockCount(), heldBlocks) << "the first reading's blocks go";
}
