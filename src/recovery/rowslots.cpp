#include "recovery/rowslots.h"

#include <stdexcept>

namespace {

// The lowest set bit of i: the length of the range node i of the tree covers.
size_t LowBit(size_t i)
{
    return i & (~i + 1);
}

} // namespace

CRowSlots::CRowSlots(size_t nSlots) : m_tree(nSlots + 1), m_nFree(nSlots)
{
    // Every slot free: each node counts the whole range it covers.
    for (size_t i = 1; i <= nSlots; ++i)
        m_tree[i] = LowBit(i);
    while (m_nTopBit * 2 <= nSlots)
        m_nTopBit *= 2;
}

size_t CRowSlots::Take(size_t nFree)
{
    if (nFree >= m_nFree)
        throw std::out_of_range("no such free row slot");
    // Descend from the largest power of two to the last node whose prefix still has at
    // most nFree free slots; the slot after it is the one asked for.
    size_t pos = 0;
    size_t nLeft = nFree + 1;
    for (size_t step = m_nTopBit; step > 0; step /= 2) {
        if (pos + step < m_tree.size() && m_tree[pos + step] < nLeft) {
            pos += step;
            nLeft -= m_tree[pos];
        }
    }
    for (size_t i = pos + 1; i < m_tree.size(); i += LowBit(i))
        --m_tree[i];
    --m_nFree;
    return pos;
}
