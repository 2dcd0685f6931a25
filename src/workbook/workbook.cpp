/*
 * Holds the question sets in memory and inserts, removes, reorders, empties or takes over rows.
 * Modified and preview-dirty each combine a flag of the workbook with the flags of its sets, so
 * row operations set the workbook's flag while an edit inside a set shows through the set's own.
 * TellObserver remembers the modified state it reported, and ReportModified compares with that.
 * New or adopted content ends in MarkFreshContent, which expects sets whose flags are already
 * clear.
 */
#include "workbook/workbook.h"
#include "workbook/ziparchive.h"

#include "platform/pathutil.h"
#include "text/textarena.h"
#include "workbook/workfolder.h"

#include <algorithm>
#include <stdexcept>

CWorkbook::CWorkbook() : m_strExtractFolder(NewExtractFolder()) {}

CWorkbook::~CWorkbook()
{
    RemoveAll();
}

// Const, yet the set comes back writable: changing its flags through the reference tells nobody
// until ReportModified is called.
CQSet &CWorkbook::GetQSet(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        throw std::invalid_argument("question set index out of range");
    return *m_arrQSet[size_t(nIndex)];
}

void CWorkbook::SetPath(const QString &strPath)
{
    m_strPath = strPath;
    TellObserver();
}

std::vector<std::unique_ptr<CQSet>>
CWorkbook::ReplaceReadQSets(std::vector<std::unique_ptr<CQSet>> arrQSet)
{
    // After the swap the parameter holds the former sets, so returning it hands their ownership to
    // the caller.
    m_arrQSet.swap(arrQSet);
    return arrQSet;
}

bool CWorkbook::IsZip() const
{
    // Only an untitled workbook uses m_bZip. With a path the last four characters decide, so
    // "A.ZIP" is a zip and "a.html" is not, whatever m_bZip holds.
    if (m_strPath.isEmpty())
        return m_bZip;
    return m_strPath.size() >= 4 && m_strPath.right(4).compare(u".zip", Qt::CaseInsensitive) == 0;
}

void CWorkbook::ChangeExtension(const QString &extension)
{
    m_strPath.chop(PathFindExtension(m_strPath).size());
    m_strPath += extension;
}

void CWorkbook::ChangeToZip()
{
    if (m_strPath.isEmpty())
        m_bZip = true;
    else
        ChangeExtension(QStringLiteral(".zip"));
    m_bModified = true;
    TellObserver();
}

void CWorkbook::ChangeToHtml()
{
    if (m_strPath.isEmpty())
        m_bZip = false;
    else
        ChangeExtension(QStringLiteral(".html"));
    m_bModified = true;
    TellObserver();
}

QString CWorkbook::GetBodyPath() const
{
    return IsZip() ? m_strExtractFolder + ArchiveBodyName() : m_strPath;
}

QString CWorkbook::GetBaseFolder() const
{
    return IsZip() ? m_strExtractFolder : PathFolderOf(m_strPath);
}

bool CWorkbook::HasBookmarks() const
{
    return std::any_of(m_arrQSet.begin(), m_arrQSet.end(),
                       [](const auto &set) { return set->m_bBookmark; });
}

bool CWorkbook::IsModified() const
{
    return m_bModified || std::any_of(m_arrQSet.begin(), m_arrQSet.end(),
                                      [](const auto &set) { return set->m_bModified; });
}

void CWorkbook::SetModified(bool bModified)
{
    // Taken before the flags change, so that the observer hears only of a real change:
    // SetModified(true) with one set already modified tells nobody.
    const bool before = IsModified();
    m_bModified = bModified;
    if (!bModified) {
        for (auto &set : m_arrQSet)
            set->m_bModified = false;
    }
    if (IsModified() != before)
        TellObserver();
}

bool CWorkbook::IsPreviewDirty() const
{
    return m_bPreviewDirty || std::any_of(m_arrQSet.begin(), m_arrQSet.end(),
                                          [](const auto &set) { return set->m_bPreviewDirty; });
}

void CWorkbook::ClearPreviewDirty()
{
    m_bPreviewDirty = false;
    for (auto &set : m_arrQSet)
        set->m_bPreviewDirty = false;
}

void CWorkbook::RemoveAll()
{
    m_arrQSet.clear();
    // The cells read from a file live in blocks, which go once no cell of theirs is left
    // (rows kept for undo, say, keep theirs until a later sweep).
    CTextArena::Sweep();
    // The files the cells linked to go with them; the folder's name stays for the next
    // content, which makes the folder again when it needs it.
    DeleteFolderTree(m_strExtractFolder, true);
    m_setFolderFiles.clear();
    m_arrSavedFiles.clear();
    m_fileStamp = CFileStamp();
    m_savedStamp = CFileStamp();
}

void CWorkbook::NoteRowsChanged(bool wasModified)
{
    m_bModified = true;
    if (!wasModified)
        TellObserver();
    m_bPreviewDirty = true;
}

void CWorkbook::InsertQSet(int nIndex, std::unique_ptr<CQSet> pQSet)
{
    if (nIndex < 0 || nIndex > GetCount() || !pQSet)
        throw std::invalid_argument("invalid question set insertion");
    // Must be asked before the insertion: a set arriving with its own modified flag would make the
    // workbook look modified already, and the observer would not be told.
    const bool wasModified = IsModified();
    m_arrQSet.insert(m_arrQSet.begin() + nIndex, std::move(pQSet));
    NoteRowsChanged(wasModified);
}

void CWorkbook::RemoveQSet(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        throw std::invalid_argument("question set index out of range");
    m_arrQSet.erase(m_arrQSet.begin() + nIndex);
    NoteRowsChanged(IsModified());
}

void CWorkbook::Reorder(const std::vector<unsigned> &arrIndex, bool bGather)
{
    const size_t count = m_arrQSet.size();
    if (arrIndex.size() != count)
        throw std::invalid_argument("reorder needs one index per question set");
    // As the length equals the count, indices in range without repeats form a permutation.
    // Checking them all before the first move keeps a throw from leaving emptied slots in
    // m_arrQSet.
    std::vector<bool> seen(count, false);
    for (unsigned index : arrIndex) {
        if (index >= count || seen[index])
            throw std::invalid_argument("reorder needs a permutation");
        seen[index] = true;
    }
    std::vector<std::unique_ptr<CQSet>> reordered(count);
    // For sets A B C and arrIndex 2 0 1, gathering gives C A B and the other direction B C A; with
    // the same arrIndex each undoes the other.
    for (size_t i = 0; i < count; ++i) {
        if (bGather)
            reordered[i] = std::move(m_arrQSet[arrIndex[i]]);
        else
            reordered[arrIndex[i]] = std::move(m_arrQSet[i]);
    }
    m_arrQSet = std::move(reordered);
    m_bModified = true;
    TellObserver();
    m_bPreviewDirty = true;
}

void CWorkbook::NewWorkbook(int nCount)
{
    RemoveAll();
    // A negative count makes an empty workbook; cast to size_t without the clamp it would become a
    // huge size and reserve would throw.
    m_arrQSet.reserve(size_t(qMax(nCount, 0)));
    for (int i = 0; i < nCount; ++i)
        m_arrQSet.push_back(std::make_unique<CQSet>(QString(), QString(), QString(), QString()));
    m_strPath.clear();
    m_bZip = false;
    m_strHtmlFolder.clear();
    m_arrOwnFolders.clear();
    MarkFreshContent();
}

void CWorkbook::AdoptContent(CWorkbook &loaded)
{
    m_arrQSet.swap(loaded.m_arrQSet);
    m_strExtractFolder.swap(loaded.m_strExtractFolder);
    m_setFolderFiles.swap(loaded.m_setFolderFiles);
    m_arrSavedFiles.swap(loaded.m_arrSavedFiles);
    m_strPath = loaded.m_strPath;
    m_bZip = loaded.m_bZip;
    m_strHtmlFolder = loaded.m_strHtmlFolder;
    m_arrOwnFolders = loaded.m_arrOwnFolders;
    m_fileStamp = loaded.m_fileStamp;
    MarkFreshContent();
    // The title follows the new path even when nothing was modified before.
    TellObserver();
}

void CWorkbook::MarkFreshContent()
{
    // The sets themselves are new (read, or made blank) and so unmodified already; a walk
    // over half a million of them would only cost time.
    const bool wasModified = m_bModified;
    m_bModified = false;
    if (wasModified)
        TellObserver();
    m_bPreviewDirty = true;
}

void CWorkbook::TellObserver()
{
    if (!m_fnObserver)
        return;
    // Recorded before the call, so that an observer that calls ReportModified finds no difference
    // and does not recurse.
    m_bToldModified = IsModified();
    m_fnObserver();
}

void CWorkbook::ReportModified()
{
    // Testing for an observer first spares the walk over the sets when nobody listens.
    if (m_fnObserver && IsModified() != m_bToldModified)
        TellObserver();
}
