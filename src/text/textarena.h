// Many short texts made at once (the cells of a workbook being read) placed one after another
// in large blocks instead of one allocation each: reading the largest workbook makes well
// over a million of them, and allocating and later freeing each alone took longer than
// decoding them.
//
// Each text is an ordinary QString: it can be copied, compared, kept anywhere, and changing it
// gives it a buffer of its own, as with any shared QString. To make that hold, every text in
// a block carries Qt's usual shared-data header, and the block holds one reference to it for
// good, so that the count never drops to zero and Qt never frees the text itself (it would
// free a place inside a block). A block goes when every text in it is referenced by the
// block alone: CTextArena::Sweep() looks for such blocks, and runs by itself whenever the
// blocks of finished arenas have doubled since the last; a text copied somewhere that is
// still alive keeps its block until a later sweep.
#pragma once

#include <QString>

#include <cstddef>
#include <vector>

class CTextArena
{
public:
    // nExpectedBytes: about how much the texts will take; the first block is no larger, so
    // that a few short texts do not take a whole block.
    explicit CTextArena(size_t nExpectedBytes = kBlockBytes);
    CTextArena(const CTextArena &) = delete;
    CTextArena &operator=(const CTextArena &) = delete;
    // Hands the blocks over to the sweeps (the texts made live on).
    ~CTextArena();

    // Room for a text of up to nCapacity units (at most kMaxTextUnits), to be written at
    // the place returned and then made a text by Take; valid until the next Reserve.
    char16_t *Reserve(qsizetype nCapacity);
    // The first nSize units written at the reserved place as a text (nSize at most the
    // reserved capacity); an empty text for 0.
    QString Take(qsizetype nSize);

    // Longer texts are better allocated on their own (they would waste a block's end).
    static constexpr qsizetype kMaxTextUnits = 16 * 1024;
    static constexpr size_t kBlockBytes = size_t(1) << 20;

    // Frees the blocks of finished arenas whose texts are all gone. Cheap when nothing is
    // to be freed: a block is given up on at its first text still in use.
    static void Sweep();
    // How many blocks of finished arenas are held (what the last sweep could not free, and
    // what arenas finished since).
    static size_t HeldBlockCount();

private:
    struct CBlock
    {
        char *m_pData = nullptr;
        size_t m_nUsed = 0;
        size_t m_nCapacity = 0;
    };
    static bool IsUnreferenced(const CBlock &block);
    static std::vector<CBlock> &HeldBlocks();
    static void SweepHeld(); // with the held blocks' lock taken

    std::vector<CBlock> m_arrBlock; // the last one is being filled
    size_t m_nNextBlockBytes;
    qsizetype m_nReserved = 0;
};
