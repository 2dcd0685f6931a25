// The order in which the Sort command puts question sets: by the kana key of one column
// (numbers by value, ASCII case ignored), then its plain key, then the raw text, and rows
// equal at every level keep their order in both directions. Usable without a window, so
// that the editor and tovarel-cli sort identically.
#pragma once

#include <vector>

class CQSet;
class CWorkbook;

// -1 or 1: whether set a (at row posA before the sort) goes before set b (at row posB).
// Never 0: ties are broken by position, not reversed for descending order.
int CompareQSetsForSort(CQSet &a, int posA, CQSet &b, int posB, int nCol, bool bAscending);

// Sorts perm (row indices before the sort) in place by CompareQSetsForSort, with the
// Shell sort of gaps 1, 4, 13, 40, ... that defines the order (the comparison is not
// always transitive, so another algorithm could give another order).
void ShellSortPermutation(const CWorkbook &workbook, std::vector<unsigned> &perm, int nCol,
                          bool bAscending);

// Clears the cached keys of every set and returns the permutation that sorts the workbook
// by column nCol: entry i is the row, before the sort, of the set that ends at row i.
std::vector<unsigned> MakeSortPermutation(const CWorkbook &workbook, int nCol, bool bAscending);
