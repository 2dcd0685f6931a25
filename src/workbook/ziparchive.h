// Zip workbooks on disk: one archive being created or read through minizip, the result
// codes its operations report with their fixed messages, and the two whole-archive
// operations the workbook needs (extracting into the work folder, packing it again).
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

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
    ~CZipArchive();

    // Creating: the archive is written to a temporary file beside the target, which
    // replaces the target only when Close finishes it completely.
    bool Create();
    bool AddFile(const QString &sourcePath, const QString &entryName);

    // Reading.
    bool Open();
    int GetEntryCount();
    // The safe name of entry nIndex (see MakeSafeEntryName); false when it cannot be read.
    bool GetEntryName(int nIndex, QString &strName);
    bool SetExtractFolder(const QString &folder);
    // Writes entry nIndex into the extraction folder under strName, creating its folders;
    // a partly written file of a damaged entry is removed again.
    bool ExtractEntry(int nIndex, const QString &strName);

    // Finishes a created archive (central directory, then the replacement of the target)
    // or releases a read one. False when a created archive could not be completed.
    bool Close();

    unsigned GetResult() const { return m_nResult; }
    const QString &GetPath() const { return m_strPath; }

private:
    struct CState;
    bool GoToEntry(int nIndex);

    QString m_strPath;
    QString m_strFolder;
    unsigned m_nResult = ZR_OK;
    std::unique_ptr<CState> m_pState;
};

// "[ZIP] " + the message of the archive's last result, then "\n\nFile: " + its path.
QString GetArchiveErrorText(const CZipArchive &archive);

bool ExtractArchive(const QString &archivePath, const QString &folder, QString &strError);
bool CreateArchive(const QString &archivePath, const QString &bodyPath, const QStringList &arrNames,
                   QString &strError);
