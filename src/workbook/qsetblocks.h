// Question sets made by the hundred thousand (a workbook being read) placed side by side in
// blocks instead of one allocation each: allocating and later freeing each alone cost more
// than reading them. A set from a block is owned and deleted like any other; CQSet's own
// allocation puts a word before every set that names its block (none for a set allocated
// alone), and a block goes when the last of its sets does.
#pragma once

#include "workbook/qset.h"

#include <cstddef>
#include <memory>

struct CQSetBlock;

class CQSetBlocks
{
public:
    CQSetBlocks() = default;
    CQSetBlocks(const CQSetBlocks &) = delete;
    CQSetBlocks &operator=(const CQSetBlocks &) = delete;
    // The sets made live on; their block goes with the last of them.
    ~CQSetBlocks();

    // A new set with question as its question, in the block being filled.
    std::unique_ptr<CQSet> Make(QString question);

    static constexpr size_t kSetsPerBlock = 1024;
    // How many blocks are allocated in the process now.
    static size_t BlockCount();

private:
    void LeaveBlock();

    CQSetBlock *m_pBlock = nullptr;
    size_t m_nUsed = 0; // sets made in m_pBlock
};
