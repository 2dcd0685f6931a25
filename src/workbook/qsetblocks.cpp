#include "workbook/qsetblocks.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>

// A block's sets still alive, and one more while a CQSetBlocks fills it.
struct CQSetBlock
{
    std::atomic<size_t> m_nLive;
};

namespace {

// The word before each set: its block, or null for a set allocated alone. It keeps the set
// at the alignment it needs.
constexpr size_t kPrefixBytes = sizeof(CQSetBlock *);
static_assert(alignof(CQSet) <= kPrefixBytes && sizeof(CQSet) % kPrefixBytes == 0);
constexpr size_t kSlotBytes = kPrefixBytes + sizeof(CQSet);
constexpr size_t kHeaderBytes =
    (sizeof(CQSetBlock) + kPrefixBytes - 1) / kPrefixBytes * kPrefixBytes;

std::atomic<size_t> g_nBlocks{0};

CQSetBlock *&BlockOf(void *set)
{
    return *reinterpret_cast<CQSetBlock **>(static_cast<char *>(set) - kPrefixBytes);
}

void Release(CQSetBlock *block, size_t count)
{
    // Acquire and release: whatever a thread did with its sets happens before the free.
    if (block->m_nLive.fetch_sub(count, std::memory_order_acq_rel) == count) {
        block->~CQSetBlock();
        std::free(block);
        g_nBlocks.fetch_sub(1, std::memory_order_relaxed);
    }
}

} // namespace

void *CQSet::operator new(size_t size)
{
    void *raw = std::malloc(kPrefixBytes + size);
    if (!raw)
        throw std::bad_alloc();
    void *set = static_cast<char *>(raw) + kPrefixBytes;
    BlockOf(set) = nullptr;
    return set;
}

void CQSet::operator delete(void *set)
{
    if (!set)
        return;
    if (CQSetBlock *block = BlockOf(set))
        Release(block, 1);
    else
        std::free(static_cast<char *>(set) - kPrefixBytes);
}

CQSetBlocks::~CQSetBlocks()
{
    LeaveBlock();
}

std::unique_ptr<CQSet> CQSetBlocks::Make(QString question)
{
    if (!m_pBlock || m_nUsed == kSetsPerBlock) {
        LeaveBlock();
        void *raw = std::malloc(kHeaderBytes + kSetsPerBlock * kSlotBytes);
        if (!raw)
            throw std::bad_alloc();
        // Every slot counts as alive until it is left unused, so that making a set costs no
        // atomic step; one more count is this filler's.
        m_pBlock = new (raw) CQSetBlock{kSetsPerBlock + 1};
        g_nBlocks.fetch_add(1, std::memory_order_relaxed);
        m_nUsed = 0;
    }
    char *slot = reinterpret_cast<char *>(m_pBlock) + kHeaderBytes + m_nUsed * kSlotBytes;
    void *place = slot + kPrefixBytes;
    BlockOf(place) = m_pBlock;
    // The global placement form: CQSet's own operator new allocates.
    CQSet *set = ::new (place) CQSet(std::move(question));
    ++m_nUsed;
    return std::unique_ptr<CQSet>(set);
}

size_t CQSetBlocks::BlockCount()
{
    return g_nBlocks.load(std::memory_order_relaxed);
}

void CQSetBlocks::LeaveBlock()
{
    if (!m_pBlock)
        return;
    Release(std::exchange(m_pBlock, nullptr), kSetsPerBlock - m_nUsed + 1);
}
