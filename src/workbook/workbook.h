// The open workbook: its path, its ordered question sets, and whether it differs from the
// file (modified) and from the last preview (preview-dirty). The table edits the sets in
// place only through the operations here, so that both states follow every change.
#pragma once

#include "workbook/qset.h"

#include <QString>

#include <memory>
#include <vector>

class CWorkbook
{
public:
    CWorkbook();
    CWorkbook(const CWorkbook &) = delete;
    CWorkbook &operator=(const CWorkbook &) = delete;
    ~CWorkbook();

    int GetCount() const { return int(m_arrQSet.size()); }
    // The set of row nIndex; std::invalid_argument when there is no such row.
    CQSet &GetQSet(int nIndex) const;

    bool IsZip() const;
    void ChangeToZip();
    void ChangeToHtml();
    QString GetBodyPath() const;
    QString GetBaseFolder() const;

    bool HasBookmarks() const;
    bool IsModified() const;
    void SetModified(bool bModified);
    bool IsPreviewDirty() const;
    void ClearPreviewDirty();

    void RemoveAll();
    // Takes ownership of pQSet; nIndex from 0 to the count.
    void InsertQSet(int nIndex, std::unique_ptr<CQSet> pQSet);
    void RemoveQSet(int nIndex);
    // bGather: new[i] = old[arrIndex[i]]; otherwise new[arrIndex[i]] = old[i].
    // std::invalid_argument, with nothing changed, when arrIndex is not a permutation.
    void Reorder(const std::vector<unsigned> &arrIndex, bool bGather);
    bool HasLocalLinks() const;
    void NewWorkbook(int nCount);

    QString m_strPath;
    bool m_bZip = false;
    std::vector<std::unique_ptr<CQSet>> m_arrQSet;
    bool m_bModified = false;
    bool m_bPreviewDirty = true;

private:
    void ChangeExtension(const QString &extension);
    void NoteRowsChanged(bool wasModified);
};

// Whether a cell text links to a local file (a relative path or a "file:" URL).
bool TextHasLocalLinks(const QString &text);
