/*
 * Turns error numbers and caught exceptions into message text. CFileException works out its cause
 * and text once, when it is constructed, and GetExceptionText later appends the cause number;
 * GetSystemErrorText appends the code itself.
 */
#include "platform/errortext.h"

#include <cerrno>
#include <cstring>
#include <new>

FileCause FileCauseFromErrno(int nErrno)
{
    switch (nErrno) {
    case 0:
        return FileCause::None;
    case ENOENT:
        return FileCause::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FileCause::BadPath;
    case EMFILE:
    case ENFILE:
        return FileCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileCause::AccessDenied;
    case ETXTBSY:
    case EBUSY:
        return FileCause::SharingViolation;
    case EAGAIN:
        return FileCause::LockViolation;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return FileCause::DiskFull;
    case EIO:
        return FileCause::HardIO;
    default:
        return FileCause::Generic;
    }
}

namespace {

// The system's message for an error number, or an empty string when it has none.
QString SystemMessage(int nCode)
{
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char *message = strerror_r(nCode, buffer, sizeof buffer);
    QString text = QString::fromLocal8Bit(message).trimmed();
    // glibc words a number it does not know as "Unknown error N"; dropping that leaves
    // GetSystemErrorText with the number alone.
    if (text.startsWith(QLatin1String("Unknown error")))
        return {};
    return text;
}

} // namespace

CFileException::CFileException(const QString &path, int nErrno)
    : m_strPath(path), m_nErrno(nErrno), m_cause(FileCauseFromErrno(nErrno))
{
    const QString system = SystemMessage(nErrno);
    m_strMessage = path.isEmpty() ? system : path + QStringLiteral(": ") + system;
    // what() returns a pointer into these bytes, so they are kept as a member for as long as the
    // exception lives.
    m_utf8 = m_strMessage.toUtf8();
}

QString GetSystemErrorText(int nCode)
{
    if (nCode == 0)
        return QStringLiteral("No Error Code(0)");
    // Negative codes are not looked up: -1 gives just "(0xFFFFFFFF)".
    const QString message = nCode > 0 ? SystemMessage(nCode) : QString();
    if (nCode < 0)
        return message + QString::asprintf("(0x%08X)", unsigned(nCode));
    return message + QStringLiteral("(%1)").arg(nCode);
}

QString GetExceptionText(const std::exception &e)
{
    // The number shown is the cause, not errno: ENOSPC maps to DiskFull, so the text ends in
    // "(13)".
    if (const auto *file = dynamic_cast<const CFileException *>(&e))
        return file->GetErrorMessage().trimmed() + QStringLiteral("(%1)").arg(int(file->m_cause));
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("CMemoryException occured.");
    // Trimming comes before the test, so a message of nothing but spaces counts as none.
    QString message = QString::fromUtf8(e.what()).trimmed();
    if (message.isEmpty())
        return QStringLiteral("CException occured.");
    return message;
}
