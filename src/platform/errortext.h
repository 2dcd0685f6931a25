// Texts of operating-system errors and of the exceptions the file layer throws, in the
// compositions the message boxes show ("%s(%d)", "No Error Code(0)", " occured.").
#pragma once

#include <QString>

#include <exception>

// Causes of a failed file operation; the numbers are the ones users see in messages.
enum class FileCause {
    None = 0,
    Generic = 1,
    FileNotFound = 2,
    BadPath = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidFile = 6,
    DirectoryFull = 8,
    HardIO = 10,
    SharingViolation = 11,
    LockViolation = 12,
    DiskFull = 13,
    EndOfFile = 14,
};

// A failed operation on one file: the file's path, the system's error number and the cause
// derived from it.
class CFileException : public std::exception
{
public:
    CFileException(const QString &path, int nErrno);
    const char *what() const noexcept override { return m_utf8.constData(); }
    QString GetErrorMessage() const { return m_strMessage; }

    QString m_strPath;
    int m_nErrno = 0;
    FileCause m_cause = FileCause::Generic;

private:
    QString m_strMessage;
    QByteArray m_utf8;
};

FileCause FileCauseFromErrno(int nErrno);

// "No Error Code(0)" for 0; otherwise the system's message for the error number, trimmed,
// then "(%d)", or "(0x%08X)" for a negative code. An unknown code gives only the number.
QString GetSystemErrorText(int nCode);

// The message of a caught exception, trimmed, followed by "(cause)" for a file exception;
// an exception without a message gives its type name followed by " occured.".
QString GetExceptionText(const std::exception &e);
