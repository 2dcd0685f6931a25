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

// How a permutation was sorted. The Shell sort of gaps 1, 4, 13, 40, ... defines the
// order; the comparison is not always transitive, so only its exact sequence of comparisons
// gives that order in general. Where the keys of the column make the comparison a strict
// total order (no space directly before a digit in any key), every correct sort gives the
// same sequence and a parallel merge sort is used instead.
enum class SortMethod { ShellSort, MergeSort };

// Sorts perm (row indices before the sort) in place by CompareQSetsForSort and returns how.
// allowed ShellSort keeps to the Shell sort whatever the keys (to compare the two).
SortMethod SortPermutation(const CWorkbook &workbook, std::vector<unsigned> &perm, int nCol,
                           bool bAscending, SortMethod allowed = SortMethod::MergeSort);

// Both throw what the sort ran into (std::bad_alloc when memory runs out, on any of its
// threads); a thread that cannot be started only makes the sort use fewer.
// The permutation that sorts the workbook
// by column nCol: entry i is the row, before the sort, of the set that ends at row i.
// pMethod, if given, receives how it was sorted.
std::vector<unsigned> MakeSortPermutation(const CWorkbook &workbook, int nCol, bool bAscending,
                                          SortMethod *pMethod = nullptr);
