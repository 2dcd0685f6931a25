/*
 * Checks the workbook and its sets in memory, without loading or saving a file. A setter changes
 * only its set, and the workbook finds out when ReportModified is called, while its own
 * operations, such as SetModified, InsertQSet and Reorder, inform the observer themselves. The
 * observer hears about a change of state, not about every edit, so the tests count reports between
 * one step and the next. The modified state and the preview state are tracked apart: clearing one
 * leaves the other as it was.
 */
#include "workbook/workbook.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Counts what a workbook tells its observer (the window's caption, in the editor).
class TitleCounter
{
public:
    // The callback keeps a pointer to this counter, so the counter must be alive whenever the
    // workbook reports. The tests declare it after the workbook and keep both in one scope.
    explicit TitleCounter(CWorkbook &book)
    {
        book.SetChangeObserver([this] { ++m_count; });
    }
    // Reading also resets the count, so each expectation covers only the reports since the
    // previous call.
    int Take() { return std::exchange(m_count, 0); }

private:
    int m_count = 0;
};

std::unique_ptr<CQSet> Set(const char *question)
{
    return std::make_unique<CQSet>(QString::fromUtf8(question));
}

TEST(QSetModel, NewSetsAreCleanButPreviewDirty)
{
    CQSet one(QStringLiteral("q"));
    CQSet four(QStringLiteral("q"), QStringLiteral("a"), QString(), QStringLiteral("s"));
    for (const CQSet *set : {&one, &four}) {
        EXPECT_FALSE(set->m_bModified);
        EXPECT_TRUE(set->m_bPreviewDirty);
        EXPECT_FALSE(set->m_bBookmark);
    }
    EXPECT_EQ(four.GetText(3), QStringLiteral("s"));
    // Columns run from 0 to 3; an index on either side of that range reads as empty text instead
    // of failing.
    EXPECT_TRUE(four.GetText(4).isEmpty());
    EXPECT_TRUE(four.GetText(-1).isEmpty());
}

TEST(QSetModel, SettersReportChangesAndMarkTheSetOnce)
{
    CWorkbook book;
    TitleCounter titles(book);
    // Appending a set this way does not count as an edit, which is why the ReportModified below
    // has nothing to tell.
    book.AppendReadQSet(Set("ABC"));
    CQSet &set = book.GetQSet(0);
    // A new set starts preview dirty, so the flag is cleared by hand to show that setting equal
    // text does not raise it again.
    set.m_bPreviewDirty = false;
    EXPECT_FALSE(set.SetQuestion(QStringLiteral("ABC")));
    EXPECT_FALSE(set.SetAnswer(QString()));
    EXPECT_FALSE(set.m_bModified);
    EXPECT_FALSE(set.m_bPreviewDirty);
    book.ReportModified();
    EXPECT_EQ(titles.Take(), 0);

    // The comparison is case sensitive: "ABC" to "abc" is a change.
    EXPECT_TRUE(set.SetQuestion(QStringLiteral("abc")));
    EXPECT_TRUE(set.m_bModified);
    EXPECT_TRUE(set.m_bPreviewDirty);
    // A set knows no workbook: whoever changed it reports the change, once.
    EXPECT_EQ(titles.Take(), 0);
    book.ReportModified();
    EXPECT_EQ(titles.Take(), 1);
    book.ReportModified();
    EXPECT_EQ(titles.Take(), 0);
    EXPECT_TRUE(set.SetHint(QStringLiteral("h")));
    EXPECT_TRUE(set.SetText(3, QStringLiteral("s")));
    // There is no column 4, so nothing is stored and the setter returns false.
    EXPECT_FALSE(set.SetText(4, QStringLiteral("x")));
    EXPECT_EQ(titles.Take(), 0); // already modified

    book.SetModified(false);
    EXPECT_EQ(titles.Take(), 1);
    set.ToggleBookmark();
    EXPECT_TRUE(set.m_bBookmark);
    EXPECT_TRUE(set.m_bModified);
    book.ReportModified();
    EXPECT_EQ(titles.Take(), 1);
}

// The plain key drops tags, decodes entities and unifies character width, so half-width ｶﾞ becomes
// ガ and Ａ becomes A, but hiragana stays hiragana. The kana key also turns hiragana into katakana,
// removes voicing marks and enlarges small kana. Both ガッコウ and がっこう thus become カツコウ and sort
// together.
TEST(QSetModel, SortKeysFollowTheTextOfTheirColumn)
{
    CQSet set(QStringLiteral("<b>ｶﾞｯｺｳ</b>&amp;Ａ"), QStringLiteral("がっこう"), QString(), QString());
    EXPECT_EQ(set.MakePlainKey(0), QString::fromUtf16(u"ガッコウ&A"));
    EXPECT_EQ(set.MakeKanaKey(0), QString::fromUtf16(u"カツコウ&A"));
    EXPECT_EQ(set.MakePlainKey(1), QString::fromUtf16(u"がっこう"));
    EXPECT_EQ(set.MakeKanaKey(1), QString::fromUtf16(u"カツコウ"));
    // Nothing is kept from one request to the next: a changed text gives its own keys.
    set.SetQuestion(QStringLiteral("x"));
    EXPECT_EQ(set.MakePlainKey(0), QStringLiteral("x"));
}

TEST(WorkbookModel, SetModifiedClearsSetsAndReportsOnlyChanges)
{
    CWorkbook book;
    TitleCounter titles(book);
    book.AppendReadQSet(Set("a"));
    book.AppendReadQSet(Set("b"));
    // No ReportModified follows, yet the workbook counts as modified at once, because IsModified
    // takes the state of its sets into account.
    book.GetQSet(1).SetAnswer(QStringLiteral("x"));
    EXPECT_TRUE(book.IsModified());
    titles.Take();

    book.SetModified(false);
    EXPECT_FALSE(book.IsModified());
    EXPECT_FALSE(book.GetQSet(1).m_bModified);
    EXPECT_EQ(titles.Take(), 1);

    book.SetModified(true);
    EXPECT_EQ(titles.Take(), 1);
    book.SetModified(true);
    EXPECT_EQ(titles.Take(), 0);
}

TEST(WorkbookModel, InsertAndRemoveMarkTheWorkbook)
{
    CWorkbook book;
    TitleCounter titles(book);
    book.ClearPreviewDirty();
    book.InsertQSet(0, Set("b"));
    book.InsertQSet(0, Set("a"));
    // An index equal to the count is valid and appends. The three inserts give the order a, b, c
    // and a single report, since only the first one changes the modified state.
    book.InsertQSet(2, Set("c"));
    EXPECT_EQ(titles.Take(), 1);
    EXPECT_TRUE(book.IsModified());
    EXPECT_TRUE(book.IsPreviewDirty());
    EXPECT_EQ(book.GetQSet(0).m_strQuestion, QStringLiteral("a"));
    EXPECT_EQ(book.GetQSet(2).m_strQuestion, QStringLiteral("c"));

    book.SetModified(false);
    titles.Take();
    book.RemoveQSet(1);
    EXPECT_EQ(titles.Take(), 1);
    EXPECT_EQ(book.GetCount(), 2);
    EXPECT_EQ(book.GetQSet(1).m_strQuestion, QStringLiteral("c"));
    // Two sets are left, so index 2 is already out of range for reading, though it would be valid
    // for inserting.
    EXPECT_THROW(book.GetQSet(2), std::invalid_argument);
    EXPECT_THROW(book.RemoveQSet(5), std::invalid_argument);
    EXPECT_THROW(book.InsertQSet(4, Set("x")), std::invalid_argument);
}

TEST(WorkbookModel, ReorderGathersAndScattersAsInverses)
{
    CWorkbook book;
    TitleCounter titles(book);
    for (const char *q : {"a", "b", "c", "d"})
        book.AppendReadQSet(Set(q));
    auto order = [&] {
        QString s;
        for (int i = 0; i < book.GetCount(); ++i)
            s += book.GetQSet(i).m_strQuestion;
        return s;
    };
    // With true, position i receives the set from perm[i]: positions 0 to 3 take sets 2, 0, 3 and
    // 1, giving "cadb". With false, the set at i goes to perm[i], so c returns to 2, a to 0, d to
    // 3 and b to 1.
    const std::vector<unsigned> perm = {2, 0, 3, 1};
    book.Reorder(perm, true);
    EXPECT_EQ(order(), QStringLiteral("cadb"));
    EXPECT_EQ(titles.Take(), 1);
    book.Reorder(perm, false);
    EXPECT_EQ(order(), QStringLiteral("abcd"));

    // The order must name each index exactly once. An index out of range, a repeated one and a
    // list that is too short are refused, and the sets keep their order.
    EXPECT_THROW(book.Reorder({0, 1, 2, 4}, true), std::invalid_argument);
    EXPECT_THROW(book.Reorder({0, 1, 1, 2}, true), std::invalid_argument);
    EXPECT_THROW(book.Reorder({0, 1}, true), std::invalid_argument);
    EXPECT_EQ(order(), QStringLiteral("abcd"));
}

TEST(WorkbookModel, KindFollowsThePathOrTheUntitledFlag)
{
    CWorkbook book;
    TitleCounter titles(book);
    EXPECT_FALSE(book.IsZip());
    // An untitled workbook has no extension to go by, so its kind is remembered separately and the
    // path stays empty.
    book.ChangeToZip();
    EXPECT_TRUE(book.IsZip());
    EXPECT_TRUE(book.GetPath().isEmpty());
    EXPECT_TRUE(book.IsModified());
    EXPECT_EQ(titles.Take(), 1);

    // Only the last extension of the file name decides, in any letter case. A dot in a folder
    // name, as in "/w.d/book", is no extension, so the new one is appended there instead of
    // replacing anything.
    struct Case
    {
        const char *path;
        bool zip;
        const char *asHtml;
        const char *asZip;
    } cases[] = {
        {"/w/a.ZIP", true, "/w/a.html", "/w/a.zip"},
        {"/w/x.zip.html", false, "/w/x.zip.html", "/w/x.zip.zip"},
        {"/w/book.zip", true, "/w/book.html", "/w/book.zip"},
        {"/w/book", false, "/w/book.html", "/w/book.zip"},
        {"/w.d/book", false, "/w.d/book.html", "/w.d/book.zip"},
        {"/w/.zip", true, "/w/.html", "/w/.zip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        book.SetPath(QString::fromUtf8(c.path));
        EXPECT_EQ(book.IsZip(), c.zip);
        book.ChangeToHtml();
        EXPECT_EQ(book.GetPath(), QString::fromUtf8(c.asHtml));
        // ChangeToHtml has replaced the path, so the original is set again before the other
        // conversion is tried.
        book.SetPath(QString::fromUtf8(c.path));
        book.ChangeToZip();
        EXPECT_EQ(book.GetPath(), QString::fromUtf8(c.asZip));
    }
}

TEST(WorkbookModel, BaseFolderIsTheFileFolderOrTheWorkFolder)
{
    CWorkbook book;
    EXPECT_TRUE(book.GetBaseFolder().isEmpty());
    book.SetPath(QStringLiteral("/home/u/books/a.html"));
    EXPECT_EQ(book.GetBaseFolder(), QStringLiteral("/home/u/books/"));
    EXPECT_EQ(book.GetBodyPath(), book.GetPath());
    book.SetPath(QStringLiteral("/home/u/books/a.zip"));
    // The trailing slash matters: a file name is appended directly to the base folder, as with
    // index.html below.
    EXPECT_TRUE(book.GetBaseFolder().endsWith(u'/'));
    EXPECT_NE(book.GetBaseFolder(), QStringLiteral("/home/u/books/"));
    EXPECT_EQ(book.GetBodyPath(), book.GetBaseFolder() + QStringLiteral("index.html"));
}

// Quoted and bare attribute values both count, and the file scheme is matched in any letter case.
// Links with another scheme, closing tags and an href on a tag such as b do not count.
TEST(WorkbookModel, LocalLinksAreRelativePathsAndFileUrls)
{
    struct Case
    {
        const char *cell;
        bool local;
    } cases[] = {
        {"<img src=pic.png>", true},
        {"<a href=\"FiLe:///tmp/x.html\">x</a>", true},
        {"<a href=\"http://example.org/a.png\">web</a>", false},
        {"<a href=mailto:someone@example.org>mail</a>", false},
        {"</a href=x>", false},
        {"<b href=x>", false},
        {"<img src=\"sub/dir/p q.png\">", true},
        {"plain text with pic.png", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell);
        CWorkbook book;
        book.AppendReadQSet(std::make_unique<CQSet>(QString(), QString(), QString(),
                                                         QString::fromUtf8(c.cell)));
        EXPECT_EQ(book.HasLocalLinks(), c.local);
    }
}

TEST(WorkbookModel, NewWorkbookStartsUntitledAndClean)
{
    CWorkbook book;
    book.SetPath(QStringLiteral("/w/a.zip"));
    book.SetModified(true);
    book.ClearPreviewDirty();
    // Created after SetModified(true), so that only the reports of NewWorkbook are counted.
    TitleCounter titles(book);
    book.NewWorkbook(3);
    EXPECT_EQ(book.GetCount(), 3);
    EXPECT_TRUE(book.GetPath().isEmpty());
    EXPECT_FALSE(book.IsZip());
    EXPECT_FALSE(book.IsModified());
    EXPECT_TRUE(book.IsPreviewDirty());
    EXPECT_EQ(titles.Take(), 1);

    book.NewWorkbook(0);
    EXPECT_EQ(book.GetCount(), 0);
    EXPECT_FALSE(book.IsModified());
    // The workbook was already clean, so replacing its sets again changes no state worth
    // reporting.
    EXPECT_EQ(titles.Take(), 0);
}

TEST(WorkbookModel, PreviewDirtyIsClearedOnlyOnRequest)
{
    CWorkbook book;
    book.NewWorkbook(2);
    book.ClearPreviewDirty();
    EXPECT_FALSE(book.IsPreviewDirty());
    book.GetQSet(1).SetQuestion(QStringLiteral("q"));
    EXPECT_TRUE(book.IsPreviewDirty());
    // Marking the workbook as unmodified must not hide that the preview is still out of date.
    book.SetModified(false);
    EXPECT_TRUE(book.IsPreviewDirty());
    book.ClearPreviewDirty();
    EXPECT_FALSE(book.IsPreviewDirty());
    EXPECT_FALSE(book.HasBookmarks());
    book.GetQSet(0).ToggleBookmark();
    EXPECT_TRUE(book.HasBookmarks());
}

} // namespace
