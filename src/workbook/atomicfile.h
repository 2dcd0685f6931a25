// Replacing a file only once its new content is completely on disk: the bytes go to a
// temporary file beside the target, which is flushed and then renamed over the target, and
// the folder is flushed after the rename. A failure leaves the old file as it was and tells
// the system's reason. Workbooks, archives, backup copies and the settings file all go
// through here.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// One replacement under way. Symbolic links on the way to the file are followed to the
// file at the end of the chain, which is the one replaced; the links stay links. The
// temporary file has a short name of its own (so that names of any allowed length can be
// saved) and is locked while it is written: temporary files of this target that no running
// program holds (left by a save that was killed) are removed when the next one begins.
class CAtomicFile
{
public:
    explicit CAtomicFile(const QString &path);
    ~CAtomicFile(); // discards the temporary file unless Commit succeeded
    CAtomicFile(const CAtomicFile &) = delete;
    CAtomicFile &operator=(const CAtomicFile &) = delete;

    // Creates the temporary file. False with Error() set (errno) when the target may not be
    // written or no temporary file can be made beside it.
    bool Open();
    // The temporary file, open for reading and writing.
    int Handle() const { return m_fd; }
    bool Write(const char *data, qsizetype size);
    // Flushes the temporary file, renames it over the target and flushes the folder.
    bool Commit();
    void Discard();
    int Error() const { return m_nError; }

private:
    bool Fail(int error);
    // Makes the temporary file in the target's folder, locked before any other program can
    // find it by its name (m_fd, m_tempName); false with errno.
    bool OpenLockedTemporary(const QByteArray &prefix);

    QString m_strPath;
    QByteArray m_target;   // the file at the end of the link chain
    QByteArray m_tempName; // within the target's folder
    int m_nFolderFd = -1;
    int m_fd = -1;
    int m_nError = 0;
};

// Throws CFileException (with the path and errno) when the file cannot be written.
void WriteFileAtomically(const QString &path, const QByteArray &bytes);

// The permission mask the process started with. It is read once, before any thread runs,
// because reading it through umask() means setting it for a moment, and files that other
// threads create in that moment would get the wrong permissions.
mode_t ProcessUmask();
