/*
 * Checks delimited text at two levels: records of plain fields first, then whole sets exported to
 * bytes and imported again. The reader is drained by repeated calls until it returns false, which
 * means either the end of the text or an unclosed quote, so the tests ask which one it was. The
 * writer tests compare exact text and then pass the output back through the reader. The set tests
 * fill a workbook, export it with a set of options and compare bytes, or import bytes and compare
 * the sets, the error and the line it names.
 */
#include "platform/strings.h"
#include "qstringprint.h"
#include "workbook/delimitedreader.h"
#include "workbook/delimitedsets.h"
#include "workbook/delimitedwriter.h"
#include "workbook/formulaguard.h"
#include "workbook/workbook.h"

#include <gtest/gtest.h>

namespace {

struct CRecordsCase
{
    const char *name;
    QString text;
    QChar separator;
    QList<QStringList> records;
};

// Drains the reader and returns its records. If lines is given, it receives the starting line of
// each record, index for index with the result. Next returns false for an unclosed quote as well
// as at the end, so the check after the loop keeps a text cut short from passing as a complete
// one. Texts meant to fail must therefore use the reader directly.
QList<QStringList> ReadAll(const QString &text, QChar separator, std::vector<int> *lines = nullptr)
{
    CDelimitedReader reader(text, separator);
    QList<QStringList> records;
    QStringList fields;
    while (reader.Next(fields)) {
        records << fields;
        if (lines)
            lines->push_back(reader.GetLine());
    }
    EXPECT_FALSE(reader.HasUnterminatedQuote());
    return records;
}

TEST(DelimitedReaderTest, ReadsQuotingAndLineEndsAsSpreadsheetsWriteThem)
{
    // Each case gives the input, its separator and the exact records expected. A final line end
    // adds no record, yet an empty line between two others does: "a\n\nb\n" gives three records,
    // the middle one holding a single empty field.
    const QList<CRecordsCase> cases = {
        {"plain rows, no final line end", "a,b\nc,d", u',', {{"a", "b"}, {"c", "d"}}},
        {"CR LF and lone CR end records", "a\r\nb\rc\n", u',', {{"a"}, {"b"}, {"c"}}},
        {"empty fields", ",x,\n", u',', {{"", "x", ""}}},
        {"quoted separator and doubled quote",
         "\"a,b\",\"say \"\"hi\"\"\"\n",
         u',',
         {{"a,b", "say \"hi\""}}},
        {"quoted line breaks stay as written",
         "\"l1\r\nl2\nl3\",z\r\nnext\r\n",
         u',',
         {{"l1\r\nl2\nl3", "z"}, {"next"}}},
        {"an empty line is a record of one empty field", "a\n\nb\n", u',', {{"a"}, {""}, {"b"}}},
        {"empty quoted field", "\"\",\"\"\n", u',', {{"", ""}}},
        {"a quote inside an unquoted field is text", "5\" disk,x\n", u',', {{"5\" disk", "x"}}},
        {"text after a closing quote is kept", "\"ab\"cd,e\n", u',', {{"abcd", "e"}}},
        {"tab separator leaves commas alone", "a,b\t\"c\td\"\n", u'\t', {{"a,b", "c\td"}}},
        {"empty text has no record", "", u',', {}},
    };
    for (const CRecordsCase &c : cases)
        EXPECT_EQ(ReadAll(c.text, c.separator), c.records) << c.name;
}

TEST(DelimitedReaderTest, RecordsKnowTheLineTheyBeginOn)
{
    std::vector<int> lines;
    ReadAll("a\n\"b\r\nc\rd\"\ne\r\n", u',', &lines);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 5}));

    CDelimitedReader offset(u"x\ny\n", u',', 4);
    QStringList fields;
    ASSERT_TRUE(offset.Next(fields));
    ASSERT_TRUE(offset.Next(fields));
    EXPECT_EQ(offset.GetLine(), 5);
}

TEST(DelimitedReaderTest, UnclosedQuoteStopsAtTheLineItOpensOn)
{
    const QString text = "ok,1\n\"fine\nacross\",2\nbad,\"never\nclosed\n";
    CDelimitedReader reader(text, u',');
    QStringList fields;
    ASSERT_TRUE(reader.Next(fields));
    ASSERT_TRUE(reader.Next(fields));
    EXPECT_FALSE(reader.Next(fields));
    EXPECT_TRUE(reader.HasUnterminatedQuote());
    EXPECT_EQ(reader.GetLine(), 4);
    // The failure is final: another call must not resume in the middle of the broken record.
    EXPECT_FALSE(reader.Next(fields));
}

TEST(DelimitedWriterTest, QuotesOnlyWhatWouldOtherwiseBeMisread)
{
    // A field is quoted if it holds this writer's separator, a quote or a line break. The tab
    // therefore stays bare here, while the tab-separated writer below leaves the comma bare and
    // quotes the tab.
    CDelimitedWriter csv(u',', QLatin1StringView("\r\n"));
    for (const QString &field : {QString("plain"), QString("a,b"), QString("say \"hi\""),
                                 QString("l1\nl2"), QString("tab\there"), QString("#not first")})
        csv.AppendField(field);
    csv.EndRecord();
    // A leading "#" needs quotes only in the first field of a record, where the line could pass
    // for a header. The same sign in a later field, as in the record above, stays bare.
    csv.AppendField(u"#first");
    csv.AppendField(u"");
    csv.EndRecord();
    // A record whose only field is empty is written as a pair of quotes, not as a blank line. In
    // the record before it, the separator already shows the empty second field.
    csv.AppendField(u"");
    csv.EndRecord();
    // AppendLine puts its text out unquoted and adds the line end itself. Header lines need this,
    // since they begin with "#" and may contain the separator.
    csv.AppendLine(u"#raw,line");
    EXPECT_EQ(csv.GetText(), "plain,\"a,b\",\"say \"\"hi\"\"\",\"l1\nl2\",tab\there,#not first\r\n"
                             "\"#first\",\r\n"
                             "\"\"\r\n"
                             "#raw,line\r\n");

    CDelimitedWriter tsv(u'\t', QLatin1StringView("\n"));
    tsv.AppendField(u"a,b");
    tsv.AppendField(u"c\td");
    tsv.EndRecord();
    EXPECT_EQ(tsv.GetText(), "a,b\t\"c\td\"\n");
}

TEST(DelimitedWriterTest, WhatItWritesReadsBackFieldForField)
{
    // The fields hold everything that could break a record: quotes alone and doubled, outer
    // spaces, a leading "#", each kind of line break and all three separators. The semicolon comes
    // from "&amp;".
    const QList<QStringList> records = {
        {"", "", ""},
        {""},
        {"\"", "\"\"", "a\"b", " lead", "trail "},
        {"#x", "\r\n", "\r", "\n\n", "日本語, \t テスト"},
        {"<b>x</b>&amp;", "--"},
    };
    for (const QChar separator : {QChar(u','), QChar(u'\t'), QChar(u';')}) {
        CDelimitedWriter writer(separator, QLatin1StringView("\r\n"));
        for (const QStringList &record : records) {
            for (const QString &field : record)
                writer.AppendField(field);
            writer.EndRecord();
        }
        EXPECT_EQ(ReadAll(writer.GetText(), separator), records) << int(separator.unicode());
    }
}

// A workbook of the given sets, every one with four texts and a bookmark flag.
struct CSetText
{
    // The empty defaults let a case list only its leading texts: {"q2"} is a question with three
    // empty texts, and {} is a wholly empty set.
    QString q = {}, a = {}, h = {}, s = {};
    bool bookmark = false;
};

void Fill(CWorkbook &book, const std::vector<CSetText> &sets)
{
    for (const CSetText &set : sets) {
        auto made = std::make_unique<CQSet>(set.q, set.a, set.h, set.s);
        // The flag is set before the set is handed over, because made must not be used after the
        // move.
        made->m_bBookmark = set.bookmark;
        book.AppendReadQSet(std::move(made));
    }
}

void ExpectSets(const CSetImport &read, const std::vector<CSetText> &expected)
{
    // A wrong count ends this function at once, so the loop cannot index past the end of the
    // imported sets. The calling test still goes on.
    ASSERT_EQ(read.m_arrQSet.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const CQSet &set = *read.m_arrQSet[i];
        EXPECT_EQ(set.m_strQuestion, expected[i].q) << i;
        EXPECT_EQ(set.m_strAnswer, expected[i].a) << i;
        EXPECT_EQ(set.m_strHint, expected[i].h) << i;
        EXPECT_EQ(set.m_strSupplement, expected[i].s) << i;
        EXPECT_EQ(set.m_bBookmark, expected[i].bookmark) << i;
    }
}

// Position is the field in a row, value is the column it goes to: 0 question, 1 answer, 2 hint, 3
// supplement.
const std::vector<int> kAllColumns = {0, 1, 2, 3};

class DelimitedSetsTest : public ::testing::Test
{
protected:
    // The expected exports contain English column titles, so the language is fixed before each
    // test.
    void SetUp() override { SetUiLanguage(UiLanguage::English); }
};

TEST_F(DelimitedSetsTest, CsvExportHasByteOrderMarkCrLfAndBrForLineBreaks)
{
    CWorkbook book;
    // The second set is bookmarked, but the export below shows no trace of it: only the flashcard
    // form has a tags column.
    Fill(book, {{"Q, 1", "line1\r\nline2", "", "say \"x\""}, {"日本", "", "", "", true}});
    CSetExportOptions options;
    options.m_format = DelimitedFormat::Csv;
    EXPECT_EQ(MakeDelimitedSets(book, options),
              "\xEF\xBB\xBF\"Q, 1\",line1<br>line2,,\"say \"\"x\"\"\"\r\n"
              "\xE6\x97\xA5\xE6\x9C\xAC,,,\r\n");

    // The list both selects and orders the columns, so {1, 0} writes the answer before the
    // question and leaves out the other two.
    options.m_arrColumn = {1, 0};
    EXPECT_EQ(MakeDelimitedSets(book, options),
              "\xEF\xBB\xBFline1<br>line2,\"Q, 1\"\r\n,\xE6\x97\xA5\xE6\x9C\xAC\r\n");
}

TEST_F(DelimitedSetsTest, FlashcardExportWritesHeadersAndBookmarkTags)
{
    CWorkbook book;
    Fill(book, {{"Q1", "A\tB"}, {"Q2", "A2", "", "", true}});
    CSetExportOptions options;
    options.m_bFlashcards = true;
    options.m_arrColumn = {0, 1, 3};
    // The tags column follows the three chosen ones, hence number 4. An unmarked set still writes
    // its empty tags field, so the first row ends in two tabs: one before the empty supplement,
    // one before the empty tags.
    EXPECT_EQ(MakeDelimitedSets(book, options), "#separator:tab\n"
                                                "#html:true\n"
                                                "#columns:Question\tAnswer\tSupplement\tTags\n"
                                                "#tags column:4\n"
                                                "Q1\t\"A\tB\"\t\t\n"
                                                "Q2\tA2\t\tbookmarked\n");
    options.m_format = DelimitedFormat::Csv;
    EXPECT_TRUE(MakeDelimitedSets(book, options)
                    .startsWith("\xEF\xBB\xBF#separator:comma\r\n#html:true\r\n"
                                "#columns:Question,Answer,Supplement,Tags\r\n#tags column:4\r\n"));
}

TEST_F(DelimitedSetsTest, EscapeFormulasWritesCellsASpreadsheetWouldRunAsText)
{
    // A cell that starts with one of the risky characters gets an apostrophe in front, unless the
    // whole cell is a signed number: "-2.5E-3" stays, "-3 apples" does not. The names tell which
    // case failed.
    const struct
    {
        const char *name;
        QString cell;
        QString guarded; // the question's field in the CSV with the option
    } cases[] = {
        {"equals", "=1+1", "'=1+1"},
        {"plus", "+A1", "'+A1"},
        {"minus", "-A1*2", "'-A1*2"},
        {"at", "@SUM(A1:A2)", "'@SUM(A1:A2)"},
        {"tab", "\t=1+1", "'\t=1+1"},
        {"lone sign", "-", "'-"},
        {"dashes", "--", "'--"},
        {"sign without digits", "+.", "'+."},
        {"number and more", "-3 apples", "'-3 apples"},
        {"quoted for the separator too", "=A1,B1", "\"'=A1,B1\""},
        {"formula with quotes", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"negative number", "-3", "-3"},
        {"signed decimal", "+1.5", "+1.5"},
        {"number with exponent", "-2.5E-3", "-2.5E-3"},
        {"decimal without leading digit", "-.5", "-.5"},
        {"empty cell", "", ""},
        {"formula not at the start", "a=1+1", "a=1+1"},
        {"space before the sign", " =1", " =1"},
        // Line breaks are written as "<br>", so a cell's leading CR never reaches the file.
        {"carriage return", "\r=1+1", "<br>=1+1"},
    };
    for (const auto &c : cases) {
        CWorkbook book;
        Fill(book, {{c.cell, "x"}});
        CSetExportOptions options;
        options.m_format = DelimitedFormat::Csv;
        options.m_arrColumn = {ColumnQuestion, ColumnAnswer};
        const QByteArray plain = MakeDelimitedSets(book, options);
        options.m_bEscapeFormulas = true;
        // The guard comes before the quoting, so the apostrophe ends up inside the quotes: =A1,B1
        // becomes "'=A1,B1".
        EXPECT_EQ(MakeDelimitedSets(book, options),
                  "\xEF\xBB\xBF" + c.guarded.toUtf8() + ",x\r\n")
            << c.name;
        // Without the option every cell is written as it is.
        const CSetImport read = ReadDelimitedSets(plain, u',', {ColumnQuestion, ColumnAnswer});
        ASSERT_EQ(read.m_arrQSet.size(), 1u) << c.name;
        EXPECT_EQ(read.m_arrQSet[0]->m_strQuestion, c.cell == "\r=1+1" ? "<br>=1+1" : c.cell)
            << c.name;
    }
    // The starting characters themselves, the CR included, as the guard sees a field.
    const QStringList starts = {"=", "+", "-", "@", "\t", "\r"};
    for (const QString &start : starts)
        EXPECT_EQ(GuardFormula(start + "x"), "'" + start + "x") << start.toStdString();
}

TEST_F(DelimitedSetsTest, EscapeFormulasGuardsTabSeparatedAndFlashcardFilesAlike)
{
    CWorkbook book;
    Fill(book, {{"=1+1", "@x", "-3", "", true}});
    CSetExportOptions options;
    options.m_arrColumn = {ColumnQuestion, ColumnAnswer, ColumnHint};
    options.m_bEscapeFormulas = true;
    // The set is bookmarked, but without the flashcard option no tags field follows the hint. The
    // hint "-3" is a plain number and gets no apostrophe.
    EXPECT_EQ(MakeDelimitedSets(book, options), "'=1+1\t'@x\t-3\n");
    // Header lines and the tags column are the program's own and stay as they are.
    options.m_bFlashcards = true;
    EXPECT_TRUE(MakeDelimitedSets(book, options)
                    .endsWith("#tags column:4\n'=1+1\t'@x\t-3\tbookmarked\n"));
}

TEST_F(DelimitedSetsTest, ImportMapsFieldsInOrderAndKeepsEmptyRows)
{
    // Fields beyond the four mapped columns are ignored, missing ones become empty texts, and a
    // row of separators alone still makes a set, so rows and sets stay one to one. The last record
    // spans three lines.
    const CSetImport read = ReadDelimitedSets("\xEF\xBB\xBFq1,a1,h1,s1,extra,more\r\n"
                                              "q2\r\n"
                                              ",a3\r\n"
                                              ",,,\r\n"
                                              "\"multi\r\nline\",\" \r\n\",<br> ,x\r\n",
                                              u',', kAllColumns);
    EXPECT_EQ(read.m_error, CSetImport::NoError);
    // A cell of nothing but white space and "<br>" would end the set in the workbook file.
    ExpectSets(read,
               {{"q1", "a1", "h1", "s1"}, {"q2"}, {"", "a3"}, {}, {"multi\r\nline", "", "", "x"}});

    // The first field goes to column 1 and the second to column 0. The third has no entry in the
    // map and is ignored.
    const CSetImport swapped = ReadDelimitedSets("a\tq\th\n", u'\t', {1, 0});
    ExpectSets(swapped, {{"q", "a"}});
}

TEST_F(DelimitedSetsTest, FlashcardHeadersChooseSeparatorAndTagsColumn)
{
    // The header's separator wins over the tab passed in, whatever the case of its name. The guid
    // and tags columns are taken out before mapping, so fields 2 and 3 become question and answer.
    // Once a data row has been read, a line starting with "#" is data too: "#3" is a guid.
    const CSetImport read = ReadDelimitedSets("#separator:Semicolon\n"
                                              "#html:true\n"
                                              "#guid column:1\n"
                                              "#tags column: 4\n"
                                              "#columns:guid;Front;Back;Tags\n"
                                              "#something odd\n"
                                              "g1;front;back;bookmarked other\n"
                                              "g2;\"#not a header\";back2;Other\n"
                                              "#3;f;b;BOOKMARKED\n",
                                              u'\t', kAllColumns);
    EXPECT_EQ(read.m_error, CSetImport::NoError);
    EXPECT_EQ(read.m_arrSkippedHeader, std::vector<int>{6});
    ExpectSets(
        read,
        {{"front", "back", "", "", true}, {"#not a header", "back2"}, {"f", "b", "", "", true}});

    // A separator may also be given as the character itself, and a "#tags:" header applies its
    // tags to the rows of the file.
    const CSetImport literal =
        ReadDelimitedSets("#separator:|\n#tags:bookmarked\na|b\n", u'\t', kAllColumns);
    ExpectSets(literal, {{"a", "b", "", "", true}});

    // "dash" is not a known separator name, so the import stops with an error naming the header's
    // own line, 2.
    const CSetImport unknown =
        ReadDelimitedSets("#html:true\n#separator:dash\na-b\n", u'\t', kAllColumns);
    EXPECT_EQ(unknown.m_error, CSetImport::UnknownSeparator);
    EXPECT_EQ(unknown.m_nLine, 2);
}

TEST_F(DelimitedSetsTest, ImportReadsUtf16WithByteOrderMark)
{
    const QString text = QStringLiteral("\uFEFF問題\t答え\r\nq2\ta2\r\n");
    // Copies the code units as they lie in memory, so the bytes are little-endian on a
    // little-endian machine. size() counts 16-bit units, hence two bytes for each. The mark at the
    // front must not end up in the first question.
    QByteArray little(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    ExpectSets(ReadDelimitedSets(little, u'\t', kAllColumns), {{"問題", "答え"}, {"q2", "a2"}});
}

TEST_F(DelimitedSetsTest, InputThatIsNotTextNamesItsLine)
{
    // Byte arrays that contain NUL need an explicit length, since a plain literal would be cut at
    // the first one.
    struct
    {
        const char *name;
        QByteArray bytes;
        int line;
    } cases[] = {
        {"NUL byte", QByteArray("a,b\r\nc,d\r\ne\0f\n", 14), 3},
        {"invalid UTF-8", "ok\n\xE6\x97\xA5 fine\n\xC3\x28 bad\n", 3},
        {"truncated UTF-8 at the end", "ok\nend\xE6\x97", 2},
        {"picture bytes", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), 3},
    };
    for (const auto &c : cases) {
        const CSetImport read = ReadDelimitedSets(c.bytes, u',', kAllColumns);
        EXPECT_EQ(read.m_error, CSetImport::NotText) << c.name;
        EXPECT_EQ(read.m_nLine, c.line) << c.name;
    }
}

TEST_F(DelimitedSetsTest, UnclosedQuoteIsAnErrorNamingItsLine)
{
    const CSetImport read = ReadDelimitedSets("a,b\n\"c\nd\",e\nf,\"g\n", u',', kAllColumns);
    EXPECT_EQ(read.m_error, CSetImport::UnterminatedQuote);
    EXPECT_EQ(read.m_nLine, 4);
}

TEST_F(DelimitedSetsTest, RowsPastTheLimitAreCountedNotDropped)
{
    QByteArray bytes = "#html:true\n";
    bytes.reserve(kMaxQSetCount * 3 + 64);
    for (int i = 0; i < kMaxQSetCount; ++i)
        bytes += "q\n";
    bytes += "past1\n\"past\n2\"\npast3";
    const CSetImport read = ReadDelimitedSets(bytes, u'\t', kAllColumns);
    EXPECT_EQ(read.m_error, CSetImport::TooManyRows);
    EXPECT_EQ(int(read.m_arrQSet.size()), kMaxQSetCount);
    EXPECT_EQ(read.m_arrQSet.back()->m_strQuestion, "q");
    // Rows are counted, not lines: the quoted row spans two lines but counts once, giving three
    // with "past1" and "past3".
    EXPECT_EQ(read.m_nDroppedRows, 3);
    EXPECT_EQ(read.m_nLine, kMaxQSetCount + 2);
}

TEST_F(DelimitedSetsTest, ExportThenImportGivesTheSameSets)
{
    CWorkbook book;
    Fill(book, {{"a, b", "\"quoted\"", "tab\there", "<b>bold</b> &amp; <img src=\"p.png\">"},
                {"#first", "日本語\r\nテスト", "", "", true},
                {},
                {"only question"}});
    for (const DelimitedFormat format : {DelimitedFormat::Tsv, DelimitedFormat::Csv}) {
        CSetExportOptions options;
        options.m_format = format;
        // The flashcard form is needed here because the bookmark travels only in its tags column.
        options.m_bFlashcards = true;
        const CSetImport read =
            ReadDelimitedSets(MakeDelimitedSets(book, options),
                              format == DelimitedFormat::Csv ? u',' : u'\t', kAllColumns);
        EXPECT_EQ(read.m_error, CSetImport::NoError);
        // Line breaks come back as "<br>", which the workbook file holds them as.
        ExpectSets(read,
                   {{"a, b", "\"quoted\"", "tab\there", "<b>bold</b> &amp; <img src=\"p.png\">"},
                    {"#first", "日本語<br>テスト", "", "", true},
                    {},
                    {"only question"}});
    }
}

} // namespace
