// Zip workbooks on disk: one archive being created or read through minizip, the result
// codes its operations report with their fixed messages, and the two whole-archive
// operations the workbook needs (extracting into the work folder, packing it again).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QDateTime;
class QIODevice;

// Result codes of the archive operations; ArchiveResultMessage gives their texts.
enum ArchiveResult : unsigned {
    ZR_OK = 0,
    ZR_NODUPH = 0x100,
    ZR_NOFILE = 0x200,
    ZR_NOALLOC = 0x300,
    ZR_WRITE = 0x400,
    ZR_NOTFOUND = 0x500,
    ZR_MORE = 0x600,
    ZR_CORRUPT = 0x700,
    ZR_READ = 0x800,
    ZR_PASSWORD = 0x1000,
    ZR_ARGS = 0x10000,
    ZR_NOTMMAP = 0x20000,
    ZR_MEMSIZE = 0x30000,
    ZR_FAILED = 0x40000,
    ZR_ENDED = 0x50000,
    ZR_MISSIZE = 0x60000,
    ZR_PARTIALUNZ = 0x70000,
    ZR_ZMODE = 0x80000,
    ZR_NOTINITED = 0x1000000,
    ZR_SEEK = 0x2000000,
    ZR_NOCHANGE = 0x4000000,
    ZR_FLATE = 0x5000000,
};

QString ArchiveResultMessage(unsigned nCode);

// The name an archive entry is extracted under: drive prefixes, leading separators and
// everything up to a parent-folder step removed, "\" turned into "/". Empty when the name
// would still leave the extraction folder or names no file.
QString MakeSafeEntryName(const QString &name);

class CZipArchive
{
public:
    explicit CZipArchive(const QString &path);
    CZipArchive(const CZipArchive &) = delete;
    CZipArchive &operator=(const CZipArchive &) = delete;
    ~CZipArchive(); // gives up an archive being created that was not closed

    // Creating: the archive is written to a temporary file beside the target, which
    // replaces the target only when Close finishes it completely.
    bool Create();
    // A regular file from disk; a source that cannot be opened or read reports ZR_NOFILE or
    // ZR_READ with the system's reason in GetSystemError().
    bool AddFile(const QString &sourcePath, const QString &entryName);
    bool AddBuffer(const QByteArray &bytes, const QString &entryName);
    // Gives up a created archive: the temporary file goes, the target stays as it was.
    void Discard();

    // Reading.
    bool Open();
    int GetEntryCount();
    // The safe name of entry nIndex (see MakeSafeEntryName), and the size it declares
    // (reading the entry gives no more); false when it cannot be read.
    bool GetEntryName(int nIndex, QString &strName, quint64 *pSize = nullptr);
    bool SetExtractFolder(const QString &folder);
    // Writes entry nIndex into the extraction folder under strName, creating its folders;
    // a partly written file of a damaged entry is removed again.
    bool ExtractEntry(int nIndex, const QString &strName);

    // Finishes a created archive (central directory, then the replacement of the target)
    // or releases a read one. False when a created archive could not be completed.
    bool Close();

    unsigned GetResult() const { return m_nResult; }
    // errno of the last file that could not be read or written, 0 when none.
    int GetSystemError() const { return m_nSystemError; }
    const QString &GetPath() const { return m_strPath; }

private:
    struct CState;
    bool GoToEntry(int nIndex);
    bool CanAdd();
    bool AddEntry(QIODevice &source, const QDateTime &modified, const QString &entryName);

    QString m_strPath;
    QString m_strFolder;
    unsigned m_nResult = ZR_OK;
    int m_nSystemError = 0;
    std::unique_ptr<CState> m_pState;
};

// "[ZIP] " + the message of the archive's last result, then "\n\nFile: " + its path.
QString GetArchiveErrorText(const CZipArchive &archive);

// The most entries an archive may have to be extracted, and the space extraction leaves
// free on the temporary file system at least (less when the file system is small: a
// twentieth of its size).
constexpr int kMaxArchiveEntries = 100000;
constexpr quint64 kExtractionReserve = 64 * 1024 * 1024;

// Extracts every entry into folder (which exists). An archive of more entries than
// kMaxArchiveEntries, or whose entries would take more than the temporary file system can
// spare, is refused before anything is written. pExtracted receives the names of the files
// written.
bool ExtractArchive(const QString &archivePath, const QString &folder, QString &strError,
                    QStringList *pExtracted = nullptr);
// The name of the workbook's body in an archive. No other entry may take it: extraction
// writes entries in order, so a second entry of this name would replace the workbook.
inline QString ArchiveBodyName()
{
    return QStringLiteral("index.html");
}

// Writes the archive anew: body as ArchiveBodyName(), then every file of arrNames from folder under
// its name. All or nothing: a file that cannot be read fails it with a text that names the
// file, a failed write with the archive's error text, and the old archive stays as it was.
bool CreateArchive(const QString &archivePath, const QByteArray &body, const QString &folder,
                   const QStringList &arrNames, QString &strError);
// The text of a linked file that cannot be put into the archive, with the system's reason.
QString LinkedFileErrorText(const QString &path, int nErrno);
