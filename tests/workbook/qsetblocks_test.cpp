#include "workbook/qsetblocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace {

// Sets from blocks and sets allocated alone, deleted in any order and on any thread: every
// set keeps its texts while it lives, and a block goes exactly when its last set does.
TEST(QSetBlocks, BlocksGoWithTheirLastSet)
{
    const size_t before = CQSetBlocks::BlockCount();
    const size_t count = 3 * CQSetBlocks::kSetsPerBlock + 10;
    std::vector<std::unique_ptr<CQSet>> sets;
    {
        CQSetBlocks blocks;
        for (size_t i = 0; i < count; ++i) {
            sets.push_back(blocks.Make(QString::number(i)));
            sets.back()->m_strAnswer = QStringLiteral("answer %1").arg(i);
            if (i % 100 == 0)
                sets.push_back(std::make_unique<CQSet>(QStringLiteral("alone %1").arg(i)));
        }
        EXPECT_EQ(CQSetBlocks::BlockCount() - before, 4u);
    }
    EXPECT_EQ(CQSetBlocks::BlockCount() - before, 4u) << "the sets keep their blocks";

    // The first block's sets but the very first go on another thread; the rest in random
    // order.
    std::thread([&] {
        for (size_t i = 1; i < sets.size(); ++i) {
            bool bNumber = false;
            const uint number = sets[i]->m_strQuestion.toUInt(&bNumber);
            if (bNumber && number > 0 && number < CQSetBlocks::kSetsPerBlock)
                sets[i].reset();
        }
    }).join();
    EXPECT_EQ(CQSetBlocks::BlockCount() - before, 4u);
    sets.front().reset(); // the last of the first block
    EXPECT_EQ(CQSetBlocks::BlockCount() - before, 3u);

    std::mt19937 random(7);
    std::shuffle(sets.begin(), sets.end(), random);
    size_t left = 0;
    for (const auto &set : sets)
        left += set ? 1 : 0;
    for (auto &set : sets) {
        if (!set)
            continue;
        const QString question = set->m_strQuestion;
        if (question.startsWith(QStringLiteral("alone "))) {
            ASSERT_EQ(set->m_strAnswer, QString());
        } else {
            ASSERT_EQ(set->m_strAnswer, QStringLiteral("answer ") + question);
        }
        set.reset();
        --left;
        if (left > 0) {
            ASSERT_GE(CQSetBlocks::BlockCount() - before, 1u);
        }
    }
    EXPECT_EQ(CQSetBlocks::BlockCount(), before);
}

TEST(QSetBlocks, UnfilledBlockGoesWithItsFillerWhenNoSetIsLeft)
{
    const size_t before = CQSetBlocks::BlockCount();
    {
        CQSetBlocks blocks;
        blocks.Make(QStringLiteral("made and dropped at once"));
        EXPECT_EQ(CQSetBlocks::BlockCount() - before, 1u);
    }
    EXPECT_EQ(CQSetBlocks::BlockCount(), before);
}

} // namespace
