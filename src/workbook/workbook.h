// The open workbook: its path, its ordered question sets, and whether it differs from the
// file (modified) and from the last preview (preview-dirty). The table edits the sets in
// place only through the operations here, so that both states follow every change.
#pragma once

#include "workbook/changedinfo.h"
#include "workbook/filescope.h"
#include "workbook/filestamp.h"
#include "workbook/qset.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct CPrintOptions;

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
    // Every set in row order, for a pass over all of them (export, sort keys, print).
    const std::vector<std::unique_ptr<CQSet>> &GetQSets() const { return m_arrQSet; }
    // Building a workbook as a reader does (an import, a journal's restore, a test's
    // fixture): the sets appended or handed over count as read, so nothing is marked
    // modified and nobody is told.
    void ReserveQSets(size_t nCount) { m_arrQSet.reserve(nCount); }
    void AppendReadQSet(std::unique_ptr<CQSet> pQSet) { m_arrQSet.push_back(std::move(pQSet)); }
    // Replaces every set with arrQSet and returns the sets it held.
    std::vector<std::unique_ptr<CQSet>> ReplaceReadQSets(std::vector<std::unique_ptr<CQSet>> arrQSet);

    // The file the workbook is read from and saved to; empty for an untitled workbook.
    const QString &GetPath() const { return m_strPath; }
    // Where the workbook lives from now on (Save As, a load's target, a restore); the
    // observer is told, since the title shows it. The path's extension decides the kind.
    void SetPath(const QString &strPath);
    // The kind of an untitled workbook (a titled one's kind is its path's extension).
    void SetUntitledZip(bool bZip) { m_bZip = bZip; }

    bool IsZip() const;
    void ChangeToZip();
    void ChangeToHtml();
    // For a zip workbook both lie in the workbook's own extraction folder (see below).
    QString GetBodyPath() const;
    QString GetBaseFolder() const;

    // Called on the thread that changes the workbook whenever the modified state, the path
    // or the kind may have changed: whoever shows them (the window's title) looks again.
    // A workbook without an observer (one read or rebuilt by a job) tells nobody.
    void SetChangeObserver(std::function<void()> fnObserver) { m_fnObserver = std::move(fnObserver); }
    // Tells the observer when the modified state differs from what it was last told: for a
    // change made to the sets themselves (their own flags), which reach the workbook only
    // through whoever changed them.
    void ReportModified();

    bool HasBookmarks() const;
    bool IsModified() const;
    void SetModified(bool bModified);
    bool IsPreviewDirty() const;
    void ClearPreviewDirty();
    // The preview must be made again although no set changed (its look did).
    void MarkPreviewDirty() { m_bPreviewDirty = true; }

    void RemoveAll();
    // Takes ownership of pQSet; nIndex from 0 to the count.
    void InsertQSet(int nIndex, std::unique_ptr<CQSet> pQSet);
    void RemoveQSet(int nIndex);
    // Many rows at once, in one pass over the array (the table deleting or restoring many
    // lines of a large workbook). RemoveQSets removes every set whose flag is set
    // (arrRemove as long as the array). InsertQSets takes (index, set) pairs with strictly
    // ascending indices, each the set's index in the result; std::invalid_argument, with
    // nothing changed, when they do not fit.
    void RemoveQSets(const std::vector<bool> &arrRemove);
    void InsertQSets(std::vector<std::pair<int, std::unique_ptr<CQSet>>> arrInsert);
    // bGather: new[i] = old[arrIndex[i]]; otherwise new[arrIndex[i]] = old[i].
    // std::invalid_argument, with nothing changed, when arrIndex is not a permutation.
    void Reorder(const std::vector<unsigned> &arrIndex, bool bGather);
    // Takes over the sets, path and kind of a workbook read elsewhere (a load that ran on
    // another thread, whose sets are as Load made them) as a fresh load; this workbook's
    // old sets go to loaded, together with the extraction folder their links use, which
    // loaded removes when it is destroyed or emptied.
    void AdoptContent(CWorkbook &loaded);

    bool HasLocalLinks() const;
    // The files in the workbook's own folders (its extraction folder, the folder of
    // its path, the HTML folder, the own folders): what it may use without asking.
    CFileScope GetOwnFiles() const;
    // The existing local files the cells link to that lie outside the workbook's own folders
    // (its extraction folder, the folder of its path, the HTML folder, the own folders):
    // what a zip save packs only with CSaveOptions::m_bGatherOutside. Absolute paths, each
    // file once (however many paths reach it), in the order of the cells.
    QStringList ListOutsideLinkedFiles() const;
    void NewWorkbook(int nCount);

    // Pictures pasted or dropped into cells (workbook_pictures.cpp). The file goes where the
    // saved workbook finds it: for an HTML workbook into "<name>_files/" beside it, for a
    // zip workbook into its extraction folder (packed by the next save); an untitled
    // workbook becomes an untitled zip workbook once its first picture is there.
    struct CPicture
    {
        QString m_strLink; // what the cell's <img src> holds
        QString m_strFile; // the file, absolute
    };
    // Writes bytes as a new file named strName, or strName with "-2", "-3"… before its
    // extension: no file is ever overwritten. 0 or the errno of the failure (nothing left).
    int AddPictureBytes(const QByteArray &bytes, const QString &strName, CPicture &picture);
    // A picture file dropped on a cell: a file that lies in the workbook's own folder (an
    // HTML workbook's folder, a zip workbook's extraction folder) is linked where it is;
    // any other is copied in as a pasted one is, under its own name where that is free.
    int AddPictureFile(const QString &strPath, CPicture &picture);

    // Reads the file at its path (".html", ".htm", or ".zip" through the work folder). On
    // failure strError holds the text to show.
    bool Load(QString &strError);
    // Writes the file at its path with the saving options of the settings store, or with options.
    // The arrays receive the cells whose links were moved into a zip workbook.
    bool Save(CChangedInfoArray &arrQuestion, CChangedInfoArray &arrAnswer,
              CChangedInfoArray &arrHint, CChangedInfoArray &arrSupplement, QString &strError);
    struct CSaveOptions
    {
        bool m_bAddBOM = false;
        bool m_bAddHeader = true;
        bool m_bAddBr = true;
        bool m_bBackup = true;
        // Whether a zip save packs the linked files that ListOutsideLinkedFiles names; when
        // false their links are left exactly as they are.
        bool m_bGatherOutside = false;
        // Whether Save itself sets the cells whose links it moved into the archive and
        // clears the modified state. With false Save changes nothing in the workbook, so that
        // it can run on a worker while the window reads the cells; the window thread then
        // calls AcceptSave with the same arrays once Save has succeeded.
        bool m_bUpdateWorkbook = true;
        static CSaveOptions FromSettings();
    };
    bool Save(CChangedInfoArray &arrQuestion, CChangedInfoArray &arrAnswer,
              CChangedInfoArray &arrHint, CChangedInfoArray &arrSupplement, QString &strError,
              const CSaveOptions &options);
    // After a successful Save with m_bUpdateWorkbook false: sets the cells the save rewrote
    // and marks the workbook saved.
    void AcceptSave(const CChangedInfoArray &arrQuestion, const CChangedInfoArray &arrAnswer,
                    const CChangedInfoArray &arrHint, const CChangedInfoArray &arrSupplement);
    // The bytes of the body as saving writes them.
    QByteArray MakeBody(const CSaveOptions &options) const;
    // The file as the last Load read it or the last Save wrote it (unknown for a new
    // workbook), to tell before a save whether someone else has written it since.
    const CFileStamp &GetFileStamp() const { return m_fileStamp; }
    // For content that was not read from its path itself (a restore from a journal's copy
    // of the file): what the file the work stands for was.
    void SetFileStamp(const CFileStamp &stamp) { m_fileStamp = stamp; }

    // The preview page: every set as a row of one HTML table, the cells' HTML as it stands,
    // relative links resolved against the base folder. nLogPixelsY is the vertical
    // resolution of the window that shows it (QWidget::logicalDpiY()).
    QString MakePreviewPage(const QString &title, const QString &fontName, int nPointSize,
                            unsigned crBookmark, int nLogPixelsY = 96) const;
    // The same page with only the sets and the columns that options chooses, numbered as it
    // says, at the 96 pixels to the inch of paper.
    QString MakePreviewPage(const QString &title, const QString &fontName, int nPointSize,
                            unsigned crBookmark, const CPrintOptions &options) const;

    // The folder (with "/") the workbook was last read from or written to as an HTML
    // workbook: relative links that name no file of the work folder are looked up there
    // when the workbook becomes a zip workbook, so that its pictures are packed too.
    const QString &GetHtmlFolder() const { return m_strHtmlFolder; }
    void SetHtmlFolder(const QString &strFolder) { m_strHtmlFolder = strFolder; }
    // Further folders (with "/") whose files count as the workbook's own when a zip save
    // gathers linked files (an import's input folder).
    const QStringList &GetOwnFolders() const { return m_arrOwnFolders; }
    void SetOwnFolders(const QStringList &arrFolders) { m_arrOwnFolders = arrFolders; }

private:
    // One local link value of the cells as a zip save treats it.
    struct CLinkedFile
    {
        enum Kind {
            InFolder, // a file of the extraction folder, packed under its path there
            Own,      // a file of one of the workbook's own folders, copied in and packed
            Outside,  // a file elsewhere, copied in and packed only when asked to
            Gone,     // a file the extraction folder had and has no more
            Skipped,  // nothing to pack: no such file, or not a regular file
        };
        QString m_strValue; // the link as the cells hold it
        QString m_strPath;  // the file it names, absolute
        QString m_strName;  // InFolder, Gone, Skipped inside the folder: the path there
        Kind m_kind = Skipped;
        quint64 m_nDevice = 0;
        quint64 m_nInode = 0;
    };
    std::vector<CLinkedFile> ClassifyLocalLinks() const;
    // The file a relative link names, looked up in folder, then beside the HTML file the
    // workbook was; as in folder when it is in neither.
    QString ResolveRelativeLink(const QString &folder, const QString &path) const;
    // Copies the local files the cells link to into the extraction folder and lists the
    // archive entries (arrNames) and the cells whose links change (arrChanged); the cells
    // themselves are not changed yet. False with strError naming the file when one cannot
    // be copied or has gone; the copies made are removed again.
    bool GatherLocalLinks(bool bGatherOutside, QStringList &arrNames, QStringList &arrCopies,
                          CChangedInfoArray *arrChanged[kColumnCount], QString &strError);
    QByteArray MakeBody(const CSaveOptions &options,
                        const CChangedInfoArray *const arrChanged[kColumnCount]) const;
    void MarkSaved(const CChangedInfoArray *const arrChanged[kColumnCount]);
    void ChangeExtension(const QString &extension);
    void NoteRowsChanged(bool wasModified);
    // After a load or a new workbook: nothing modified, everything to be previewed again.
    void MarkFreshContent();
    void TellObserver();
    // Where new pictures go (with "/") and the link prefix that reaches it from the cells.
    bool GetPictureFolder(QString &strFolder, QString &strLinkPrefix, int &nError) const;
    void PictureAdded();

    QString m_strPath;
    bool m_bZip = false; // the kind of an untitled workbook
    std::vector<std::unique_ptr<CQSet>> m_arrQSet;
    bool m_bModified = false;
    bool m_bPreviewDirty = true;
    QString m_strHtmlFolder;    // see GetHtmlFolder
    QStringList m_arrOwnFolders; // see GetOwnFolders

    // Where this workbook's zip files are: a folder of its own in the work folder, created
    // when a zip is read or saved, and removed with the content that uses it (RemoveAll,
    // NewWorkbook, the destructor; AdoptContent hands it over with the sets).
    QString m_strExtractFolder;
    // The files (names in the extraction folder) that the folder holds for the workbook,
    // from the archive read and the saves since: one of them gone means a picture lost.
    QSet<QString> m_setFolderFiles;
    // The files the last save packed, added to m_setFolderFiles once the save is accepted.
    QStringList m_arrSavedFiles;
    CFileStamp m_fileStamp;
    // The file the last save wrote, taken over into m_fileStamp once the save is accepted.
    CFileStamp m_savedStamp;
    std::function<void()> m_fnObserver;
    bool m_bToldModified = false; // the modified state the observer was last told of
};

// The largest picture file a paste or a drop puts into a workbook.
constexpr qint64 kMaxPictureBytes = 100 * 1024 * 1024;

// The most question sets a workbook file holds; reading stops there.
constexpr int kMaxQSetCount = 524287;

// The preview page's font size in pixels: nPointSize points at nLogPixelsY dots per inch,
// rounded half away from zero (9 points at 96 dpi give 12 pixels, 10 points at 120 dpi 17).
int PreviewFontPixels(int nPointSize, int nLogPixelsY);

// Every line break (CR LF, CR or LF) of a cell as "<br>".
QString LineBreaksToBr(const QString &text);

// The reader's steps on the decoded body: the text without byte order mark, comments and
// head block, and the bookmarks read from it; then its lines as question sets.
struct CWorkbookText
{
    QString m_strText;
    std::vector<char> m_arrBookmark; // per 0-based set number: bookmarked
};
// UTF-8 up to the first zero byte, malformed sequences as U+FFFD; a byte order mark stays.
QString DecodeWorkbookBytes(const QByteArray &bytes);
// The cell text one line of a workbook body reads back as ("<br>" at its end dropped, the
// others as line breaks, white space trimmed); empty for a line that ends a set.
QString CleanWorkbookLine(QStringView line);
CWorkbookText PrepareWorkbookText(QString text);
void SplitWorkbookText(const CWorkbookText &prepared, std::vector<std::unique_ptr<CQSet>> &arrQSet);
void ParseWorkbookText(QString text, std::vector<std::unique_ptr<CQSet>> &arrQSet);
// The same steps as Load takes them, on the file's bytes: the marks are found in the bytes
// and each line is decoded on its own, which reads exactly the same sets.
void ReadWorkbookBytes(QByteArray bytes, std::vector<std::unique_ptr<CQSet>> &arrQSet);

// Whether a cell text links to a local file (a relative path or a "file:" URL).
bool TextHasLocalLinks(const QString &text);
