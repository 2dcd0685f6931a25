#include "text/textarena.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

using CTextHeader = QTypedArrayData<char16_t>;

// The header's layout is fixed for all of Qt 6 (its inline code is part of every program
// built against it); a text's units follow the header directly.
static_assert(sizeof(QArrayData) == 16 && alignof(QArrayData) == 8);
constexpr size_t kHeaderBytes = sizeof(QArrayData);
constexpr size_t kMinBlockBytes = size_t(4) << 10;

// A text's place in a block: its header, its units and the terminating zero every allocated
// QString has after its end, up to the next header's alignment.
size_t EntryBytes(qsizetype nUnits)
{
    const size_t bytes = kHeaderBytes + size_t(nUnits + 1) * sizeof(char16_t);
    return (bytes + alignof(QArrayData) - 1) & ~(alignof(QArrayData) - 1);
}

std::mutex &HeldMutex()
{
    static std::mutex mutex;
    return mutex;
}

// How many blocks were held after the last sweep (under HeldMutex).
size_t g_nHeldAfterSweep = 0;

} // namespace

// The blocks of finished arenas, until a sweep finds them unreferenced (under HeldMutex).
// The list is never destroyed: texts in static objects may outlive every other static.
std::vector<CTextArena::CBlock> &CTextArena::HeldBlocks()
{
    static auto *blocks = new std::vector<CBlock>;
    return *blocks;
}

CTextArena::CTextArena(size_t nExpectedBytes)
    : m_nNextBlockBytes(std::clamp(nExpectedBytes, kMinBlockBytes, kBlockBytes))
{
}

CTextArena::~CTextArena()
{
    if (m_arrBlock.empty())
        return;
    if (m_arrBlock.back().m_nUsed == 0) {
        std::free(m_arrBlock.back().m_pData);
        m_arrBlock.pop_back();
    }
    const std::lock_guard<std::mutex> lock(HeldMutex());
    std::vector<CBlock> &held = HeldBlocks();
    held.insert(held.end(), m_arrBlock.begin(), m_arrBlock.end());
    // Readers that drop their sets without a sweep (a workbook sweeps when its sets go)
    // leave blocks behind; sweeping when the count doubles keeps them bounded at a cost
    // proportional to the blocks made.
    if (held.size() >= 2 * std::max<size_t>(g_nHeldAfterSweep, 16))
        SweepHeld();
}

char16_t *CTextArena::Reserve(qsizetype nCapacity)
{
    Q_ASSERT(nCapacity >= 0 && nCapacity <= kMaxTextUnits);
    const size_t need = EntryBytes(nCapacity);
    if (m_arrBlock.empty() || m_arrBlock.back().m_nCapacity - m_arrBlock.back().m_nUsed < need) {
        CBlock block;
        block.m_nCapacity = std::max(m_nNextBlockBytes, need);
        block.m_pData = static_cast<char *>(std::malloc(block.m_nCapacity));
        if (!block.m_pData)
            throw std::bad_alloc();
        m_arrBlock.push_back(block);
        m_nNextBlockBytes = kBlockBytes;
    }
    m_nReserved = nCapacity;
    CBlock &block = m_arrBlock.back();
    return reinterpret_cast<char16_t *>(block.m_pData + block.m_nUsed + kHeaderBytes);
}

QString CTextArena::Take(qsizetype nSize)
{
    Q_ASSERT(nSize >= 0 && nSize <= m_nReserved && !m_arrBlock.empty());
    if (nSize == 0)
        return QString();
    CBlock &block = m_arrBlock.back();
    char *const place = block.m_pData + block.m_nUsed;
    auto *header = new (place) CTextHeader;
    // One reference for the string returned and one the block keeps for good.
    header->ref_.storeRelaxed(2);
    header->flags = {};
    header->alloc = nSize;
    auto *units = reinterpret_cast<char16_t *>(place + kHeaderBytes);
    Q_ASSERT(units == CTextHeader::dataStart(header, alignof(CTextHeader::AlignmentDummy)));
    units[nSize] = u'\0';
    block.m_nUsed += EntryBytes(nSize);
    m_nReserved = 0;
    return QString(QString::DataPointer(header, units, nSize));
}

bool CTextArena::IsUnreferenced(const CBlock &block)
{
    for (size_t at = 0; at < block.m_nUsed;) {
        const auto *header = reinterpret_cast<const QArrayData *>(block.m_pData + at);
        // Acquire: a string released on another thread is done with the text before it
        // counts down.
        if (header->ref_.loadAcquire() != 1)
            return false;
        at += EntryBytes(header->alloc);
    }
    return true;
}

void CTextArena::Sweep()
{
    const std::lock_guard<std::mutex> lock(HeldMutex());
    SweepHeld();
}

void CTextArena::SweepHeld()
{
    std::vector<CBlock> &held = HeldBlocks();
    // A text referenced by the block alone has no other holder that could copy it again,
    // so a block found unreferenced stays so.
    size_t kept = 0;
    for (const CBlock &block : held) {
        if (IsUnreferenced(block))
            std::free(block.m_pData);
        else
            held[kept++] = block;
    }
    held.resize(kept);
    g_nHeldAfterSweep = kept;
}

size_t CTextArena::HeldBlockCount()
{
    const std::lock_guard<std::mutex> lock(HeldMutex());
    return HeldBlocks().size();
}
