// Where rows end up when they are removed or put back one after another, each at the index
// it had at its own moment: the free slots of a row array counted in a Fenwick tree, so that
// a replayed deletion of k rows in any order costs n + k log n instead of moving the rows
// once per row.
#pragma once

#include <cstddef>
#include <vector>

class CRowSlots
{
public:
    // nSlots slots, every one free.
    explicit CRowSlots(size_t nSlots);
    // Takes the free slot that has nFree free slots before it and returns its index;
    // nFree must be below FreeCount().
    size_t Take(size_t nFree);
    size_t FreeCount() const { return m_nFree; }

private:
    // m_tree[i] (from 1) counts the free slots from i - LowBit(i) to i - 1.
    std::vector<size_t> m_tree;
    size_t m_nFree;
    size_t m_nTopBit = 1; // the highest power of two not above the slot count (or 1)
};
