/*
 * Checks the wording of error messages and the mapping from errno values to file causes. The
 * expected strings put a number in brackets after the message, or give the number alone when there
 * is no message.
 */
#include "platform/errortext.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>

TEST(ErrorText, SystemErrorTextCompositions)
{
    EXPECT_EQ(GetSystemErrorText(0), "No Error Code(0)");
    EXPECT_EQ(GetSystemErrorText(ENOENT), "No such file or directory(2)");
    EXPECT_EQ(GetSystemErrorText(EACCES), "Permission denied(13)");
    // A negative code is shown as its unsigned 32-bit value in hexadecimal: 4294967296 -
    // 2147024891 = 2147942405, which is 0x80070005.
    EXPECT_EQ(GetSystemErrorText(-2147024891), "(0x80070005)");
    EXPECT_EQ(GetSystemErrorText(99999), "(99999)"); // no message for that number
}

TEST(ErrorText, ExceptionTextsCarryTheCauseOfFileErrors)
{
    EXPECT_EQ(GetExceptionText(CFileException("/w/book.html", ENOENT)),
              "/w/book.html: No such file or directory(2)");
    // The bracketed number of a file error is not the errno: EACCES is 13 above but shows 5 here.
    EXPECT_EQ(GetExceptionText(CFileException("/w/book.html", EACCES)),
              "/w/book.html: Permission denied(5)");
    EXPECT_EQ(GetExceptionText(CFileException("/w/book.html", ENOSPC)),
              "/w/book.html: No space left on device(13)");
    EXPECT_EQ(GetExceptionText(std::bad_alloc()), "CMemoryException occured.");
    EXPECT_EQ(GetExceptionText(std::runtime_error("  trimmed \n")), "trimmed");
    EXPECT_EQ(GetExceptionText(std::runtime_error("")), "CException occured.");
}

TEST(ErrorText, ErrnoValuesMapToFileCauses)
{
    // Several errno values share one cause, and EINVAL shows the Generic result.
    const struct
    {
        int error;
        FileCause cause;
    } cases[] = {
        {ENOENT, FileCause::FileNotFound},      {ENOTDIR, FileCause::BadPath},
        {EMFILE, FileCause::TooManyOpenFiles},  {EACCES, FileCause::AccessDenied},
        {EROFS, FileCause::AccessDenied},       {EISDIR, FileCause::AccessDenied},
        {ETXTBSY, FileCause::SharingViolation}, {ENOSPC, FileCause::DiskFull},
        {EFBIG, FileCause::DiskFull},           {EIO, FileCause::HardIO},
        {EINVAL, FileCause::Generic},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileCauseFromErrno(c.error), c.cause) << c.error;
}
