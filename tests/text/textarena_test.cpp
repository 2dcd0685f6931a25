/*
 * Checks that strings built inside CTextArena act like ordinary QStrings while sharing larger
 * blocks of memory. A text is made by Reserve, a write into the returned buffer, then Take with
 * the length really used. A block must outlive its arena for as long as some text in it is
 * referenced, and Sweep releases those with none left. The block count is shared by all arenas, so
 * the fixture measures against a baseline.
 */
#include "text/textarena.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstring>
#include <thread>

namespace {

QString Place(CTextArena &arena, QStringView text)
{
    char16_t *out = arena.Reserve(text.size() + 3); // more room than taken, as a reader asks
    std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return arena.Take(text.size());
}

// Enough texts to fill several blocks, each different.
QStringList ManyTexts()
{
    QStringList texts;
    // The repeat count runs from 1 to 7, so lengths vary and texts meet the block ends at
    // differing offsets.
    for (int i = 0; i < 60000; ++i)
        texts.push_back(QStringLiteral("text %1 ").arg(i).repeated(1 + i % 7));
    return texts;
}

class TextArena : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Blocks dropped by earlier tests must go before the baseline is read; released later,
        // they would push the unsigned difference in HeldNow below zero and wrap it.
        CTextArena::Sweep();
        m_nHeldBefore = CTextArena::HeldBlockCount();
    }
    size_t HeldNow() const { return CTextArena::HeldBlockCount() - m_nHeldBefore; }
    size_t m_nHeldBefore = 0;
};

TEST_F(TextArena, TextsBehaveAsOrdinaryStrings)
{
    CTextArena arena;
    QString text = Place(arena, u"Lesson 5: \u65e5\u672c\u8a9e");
    EXPECT_EQ(text, QStringLiteral("Lesson 5: \u65e5\u672c\u8a9e"));
    // Place copies no terminator, so the zero behind the text has to come from the arena.
    EXPECT_EQ(text.utf16()[text.size()], u'\0');

    QString copy = text;
    copy[0] = u'l'; // a copy changed on its own
    copy.append(u" more");
    EXPECT_EQ(text, QStringLiteral("Lesson 5: \u65e5\u672c\u8a9e"));
    EXPECT_EQ(copy, QStringLiteral("lesson 5: \u65e5\u672c\u8a9e more"));

    text.append(u'!'); // the text itself changed: it gets a buffer of its own
    text.replace(0, 6, QStringLiteral("Unit"));
    EXPECT_EQ(text, QStringLiteral("Unit 5: \u65e5\u672c\u8a9e!"));
    text.truncate(4);
    text.squeeze();
    EXPECT_EQ(text, QStringLiteral("Unit"));

    QString chopped = Place(arena, u"abc  ");
    chopped.chop(2);
    EXPECT_EQ(chopped, QStringLiteral("abc"));
}

TEST_F(TextArena, EmptyTextIsAnEmptyString)
{
    CTextArena arena;
    arena.Reserve(5);
    const QString empty = arena.Take(0);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.size(), 0);
}

TEST_F(TextArena, BlocksGoOnlyWhenNoTextOfThemIsLeft)
{
    const QStringList expected = ManyTexts();
    std::vector<QString> texts;
    {
        CTextArena arena;
        for (const QString &text : expected)
            texts.push_back(Place(arena, text));
        for (int i = 0; i < 3; ++i)
            texts.push_back(Place(arena, QString(CTextArena::kMaxTextUnits, QChar(u'a' + i))));
    }
    const size_t blocks = HeldNow();
    // At most two blocks can stay pinned by the two survivors below, so the later check for fewer
    // blocks needs more than two here.
    ASSERT_GT(blocks, 2u) << "the texts should fill several blocks";

    // Every text outlives its arena.
    CTextArena::Sweep();
    EXPECT_EQ(HeldNow(), blocks);
    for (qsizetype i = 0; i < expected.size(); ++i)
        ASSERT_EQ(texts[size_t(i)], expected[i]) << i;
    EXPECT_EQ(texts.back(), QString(CTextArena::kMaxTextUnits, QChar(u'c')));

    // A copy made elsewhere keeps its block after the original is gone.
    QString kept;
    // This index is the last of the ordinary texts, ahead of the three of maximum length. Joining
    // at once means the copy is complete before this thread touches either string.
    std::thread([&] { kept = texts[size_t(expected.size()) - 1]; }).join();
    // Moving hands over the reference, so clearing the vector leaves this text's block in use.
    QString moved = std::move(texts.front());
    texts.clear();
    CTextArena::Sweep();
    EXPECT_GE(HeldNow(), 1u);
    EXPECT_LT(HeldNow(), blocks);
    EXPECT_EQ(kept, expected.back());
    EXPECT_EQ(moved, expected.front());

    kept.clear();
    moved = QString();
    CTextArena::Sweep();
    EXPECT_EQ(HeldNow(), 0u);
}

// Each round leaves behind a finished arena and, after the first, a dropped text. No Sweep is
// called here, so a count far below 1000 shows that the arenas release old blocks themselves.
TEST_F(TextArena, FinishedArenasAreSweptWithoutBeingAsked)
{
    QString kept;
    for (int i = 0; i < 1000; ++i) {
        CTextArena arena(64);
        const QString text = Place(arena, QStringLiteral("text %1").arg(i));
        if (i == 0)
            kept = text;
    }
    EXPECT_LE(HeldNow(), 32u) << "the blocks of dropped texts went along the way";
    EXPECT_GE(HeldNow(), 1u);
    EXPECT_EQ(kept, QStringLiteral("text 0"));
}

} // namespace
