/*
 * Packs a workbook body and its linked files into a zip archive, and unpacks one into a folder, by
 * way of minizip. CreateArchive runs Create, AddBuffer, AddFile and Close; the bytes pass through
 * the Device callbacks into a temporary file that replaces the target when Close commits it.
 * ExtractArchive opens an archive, reads the entry names and sizes, compares their sum with the
 * free space, and then writes the entries out. One CZipArchive either creates or reads at a time,
 * and its calls leave their outcome in m_nResult, which the error texts are made from.
 */
#include "workbook/ziparchive.h"

#include "platform/errortext.h"
#include "platform/strings.h"
#include "workbook/atomicfile.h"
#include "workbook/workfolder.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

namespace {

// Bits of the general purpose flag word in a zip header: bit 11 marks the name as UTF-8, bit 3
// says that a data descriptor follows the entry's data.
constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr uLong kDataDescriptorFlag = 1u << 3;

constexpr int kStrLinkedFileNotPacked = 5330;
constexpr int kStrArchiveTooLarge = 5332;
constexpr int kStrArchiveTooManyEntries = 5333;

// minizip reads and writes the archive being created through these, so that the bytes go
// into a temporary file and reach the target only when they are complete.
voidpf ZCALLBACK DeviceOpen(voidpf, const void *filename, int)
{
    // Create passes its QFile to zipOpen2_64 where minizip expects a file name. Handing the
    // pointer back makes that QFile the stream which the other callbacks receive.
    return const_cast<void *>(filename);
}

uLong ZCALLBACK DeviceRead(voidpf, voidpf stream, void *buf, uLong size)
{
    // The callback's result is unsigned, so a failed read is given as 0 bytes; DeviceError is
    // where minizip can tell it from the end of the file.
    const qint64 n = static_cast<QIODevice *>(stream)->read(static_cast<char *>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

// A failed write of the archive spoils the whole archive, whichever entry it happened in.
struct CWriteStatus
{
    // Set by DeviceWrite and by AddEntry's own write, and cleared again in Create. Once it is set,
    // CanAdd refuses further entries and Close drops the temporary file instead of committing it.
    bool m_bFailed = false;
};

uLong ZCALLBACK DeviceWrite(voidpf opaque, voidpf stream, const void *buf, uLong size)
{
    const qint64 n =
        static_cast<QIODevice *>(stream)->write(static_cast<const char *>(buf), qint64(size));
    // A short write counts as a failure too, because the offsets that follow would no longer match
    // the bytes in the file.
    if (n != qint64(size))
        static_cast<CWriteStatus *>(opaque)->m_bFailed = true;
    return n < 0 ? 0 : uLong(n);
}

ZPOS64_T ZCALLBACK DeviceTell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<QIODevice *>(stream)->pos());
}

long ZCALLBACK DeviceSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *device = static_cast<QIODevice *>(stream);
    // An offset from the start of the file needs no correction; the other two origins add the
    // current position or the size.
    qint64 target = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        target += device->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        target += device->size();
    return device->seek(target) ? 0 : -1;
}

int ZCALLBACK DeviceClose(voidpf, voidpf)
{
    return 0; // the temporary file is committed by CZipArchive::Close
}

int ZCALLBACK DeviceError(voidpf, voidpf stream)
{
    auto *file = static_cast<QFileDevice *>(stream);
    return file->error() == QFileDevice::NoError ? 0 : 1;
}

// Translates codes from both halves of minizip, whose ZIP_ and UNZ_ constants share their values.
// ZIP_ERRNO does not say whether reading or writing failed, so the caller supplies the result for
// it in ioResult.
unsigned ResultOfZipError(int error, unsigned ioResult)
{
    switch (error) {
    case ZIP_OK:
        return ZR_OK;
    case ZIP_ERRNO:
        return ioResult;
    case ZIP_PARAMERROR:
        return ZR_ARGS;
    case ZIP_BADZIPFILE:
    case UNZ_CRCERROR:
        return ZR_CORRUPT;
    case UNZ_END_OF_LIST_OF_FILE:
        return ZR_NOTFOUND;
    case ZIP_INTERNALERROR:
        return ZR_FLATE;
    default:
        // For example, zlib's Z_DATA_ERROR is -3 and becomes ZR_FLATE. Neither result here is
        // ZR_WRITE, so ExtractArchive treats such an entry as damaged and goes on with the next
        // one.
        return error < 0 && error > -10 ? ZR_FLATE : ZR_CORRUPT; // zlib's own errors
    }
}

// Files that are already compressed are stored as they are.
bool IsStoredExtension(const QString &name)
{
    static const char *const kStored[] = {".Z",   ".zip", ".zoo", ".arc",
                                          ".lzh", ".arj", ".gz",  ".tgz"};
    for (const char *ext : kStored) {
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Names without the UTF-8 flag come from tools that write the local code page; most
// write UTF-8 anyway, and Japanese ones Shift_JIS.
QString DecodeLegacyName(const QByteArray &raw)
{
    // The order matters: UTF-8 is strict enough to reject most other text, while Latin-1 accepts
    // any bytes and so has to come last. The bytes 82 A0 cannot start a UTF-8 character and are
    // read as one Shift_JIS kana.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(raw);
    if (!utf8.hasError())
        return name;
    QStringDecoder sjis("Shift_JIS");
    // Whether Qt knows Shift_JIS depends on how it was built, so the decoder may be invalid here.
    if (sjis.isValid()) {
        name = sjis.decode(raw);
        if (!sjis.hasError())
            return name;
    }
    return QString::fromLatin1(raw);
}

// Creates every folder of relative path name below folder (which exists), refusing to
// pass through anything that is not a real folder.
bool MakeParentFolders(const QString &folder, const QString &name)
{
    const QStringList parts = name.split(u'/');
    QString path = folder;
    // The part after the last "/" is left out: "a/b/c.txt" creates "a" and "a/b". A folder entry
    // "a/b/" splits into "a", "b" and an empty part, so its own folder is created here as well.
    // The folder argument must end with "/", since the parts are simply appended.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += parts[i];
        const QByteArray native = QFile::encodeName(path);
        struct stat st;
        // lstat looks at a symbolic link itself, so a link to a folder fails the S_ISDIR test and
        // the entry is refused.
        if (::lstat(native.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
        } else if (::mkdir(native.constData(), 0700) != 0) {
            return false;
        }
        path += u'/';
    }
    return true;
}

} // namespace

QString ArchiveResultMessage(unsigned nCode)
{
    switch (nCode) {
    case ZR_OK:
        return QStringLiteral("Success");
    case ZR_NODUPH:
        return QStringLiteral("Culdn't duplicate handle");
    case ZR_NOFILE:
        return QStringLiteral("Couldn't create/open file");
    case ZR_NOALLOC:
        return QStringLiteral("Failed to allocate memory");
    case ZR_WRITE:
        return QStringLiteral("Error writing to file");
    case ZR_NOTFOUND:
        return QStringLiteral("File not found in the zipfile");
    case ZR_MORE:
        return QStringLiteral("Still more data to unzip");
    case ZR_CORRUPT:
        return QStringLiteral("Zipfile is corrupt or not a zipfile");
    case ZR_READ:
        return QStringLiteral("Error reading file");
    case ZR_PASSWORD:
        return QStringLiteral("Correct password required");
    case ZR_ARGS:
        return QStringLiteral("Caller: faulty arguments");
    case ZR_NOTMMAP:
        return QStringLiteral("Caller: can only get memory of a memory zipfile");
    case ZR_MEMSIZE:
        return QStringLiteral("Caller: not enough space allocated for memory zipfile");
    case ZR_FAILED:
        return QStringLiteral("Caller: there was a previous error");
    case ZR_ENDED:
        return QStringLiteral("Caller: additions to the zip have already been ended");
    case ZR_MISSIZE:
        return QStringLiteral("Zip-bug: the anticipated size turned out wrong");
    case ZR_PARTIALUNZ:
        return QStringLiteral("Caller: the file had already been partially unzipped");
    case ZR_ZMODE:
        return QStringLiteral("Caller: mixing creation and opening of zip");
    case ZR_NOTINITED:
        return QStringLiteral("Zip-bug: internal initialisation not completed");
    case ZR_SEEK:
        return QStringLiteral("Zip-bug: trying to seek the unseekable");
    case ZR_NOCHANGE:
        return QStringLiteral("Zip-bug: tried to change mind, but not allowed");
    case ZR_FLATE:
        return QStringLiteral("Zip-bug: an internal error during flation");
    default:
        return QStringLiteral("unknown zip result code");
    }
}

// Turns an entry name into a relative path with "/" separators, or an empty string when nothing
// usable is left. "C:\a\..\b.txt" loses "C:", then the leading "\", then everything up to the end
// of "\..\", and comes out as "b.txt". Callers must treat the empty result as an entry to skip.
QString MakeSafeEntryName(const QString &name)
{
    QString safe = name;
    static const QString kUpSteps[] = {QStringLiteral("\\..\\"), QStringLiteral("\\../"),
                                       QStringLiteral("/../"), QStringLiteral("/..\\")};
    // Starts over after each removal because one can uncover another, such as a second drive
    // prefix behind a slash. A pass that changes something also shortens the name, so the loop
    // ends.
    for (bool changed = true; changed;) {
        changed = false;
        if (safe.size() >= 2 && safe[1] == u':') {
            safe.remove(0, 2);
            changed = true;
            continue;
        }
        if (safe.startsWith(u'\\') || safe.startsWith(u'/')) {
            safe.remove(0, 1);
            changed = true;
            continue;
        }
        for (const QString &step : kUpSteps) {
            const qsizetype at = safe.indexOf(step);
            if (at >= 0) {
                safe.remove(0, at + step.size());
                changed = true;
                break;
            }
        }
    }
    safe.replace(u'\\', u'/');
    // What is left must stay below the folder: no ".." step anywhere (a name such as
    // "..\x" or "a/.." survives the removals above), no empty or "." steps.
    QStringList parts;
    // "a//./b" becomes "a/b", while "a/.." is refused as a whole instead of being resolved.
    for (const QString &part : safe.split(u'/')) {
        if (part == QLatin1String(".."))
            return {};
        if (!part.isEmpty() && part != QLatin1String("."))
            parts.append(part);
    }
    if (parts.isEmpty())
        return {};
    QString result = parts.join(u'/');
    if (safe.endsWith(u'/'))
        result += u'/'; // a folder entry
    return result;
}

// The minizip handles and files behind one archive. A non-null m_zip means creating and a non-null
// m_unz means reading; Create and Open refuse to start while either is set.
struct CZipArchive::CState
{
    // Creating
    zipFile m_zip = nullptr;
    std::unique_ptr<CAtomicFile> m_pTarget;
    // Works on the handle that m_pTarget owns, so it has to go first. Being declared after
    // m_pTarget, it is also destroyed before it.
    std::unique_ptr<QFile> m_pOut; // the target's temporary file
    CWriteStatus m_write;
    // Reading
    unzFile m_unz = nullptr;
    // minizip steps forward from entry to entry, so knowing the position saves GoToEntry from
    // starting at the first one every time.
    int m_nCurrent = -1; // entry the reader stands on, -1 when unknown
};

CZipArchive::CZipArchive(const QString &path)
    : m_strPath(path), m_pState(std::make_unique<CState>())
{
}

CZipArchive::~CZipArchive()
{
    // Only an explicit Close replaces the target: an archive given up half-way never does.
    if (m_pState->m_zip)
        Discard();
    else
        Close();
}

// Starts a new archive in a temporary file beside the existing target, which stays untouched until
// Close. A failure releases both file objects, so the same CZipArchive can try again.
bool CZipArchive::Create()
{
    if (m_pState->m_zip || m_pState->m_unz) {
        m_nResult = ZR_ZMODE;
        return false;
    }
    m_pState->m_pTarget = std::make_unique<CAtomicFile>(m_strPath);
    m_pState->m_pOut = std::make_unique<QFile>();
    m_pState->m_write = {};
    // Unbuffered, so that a failed write is seen by the call that makes it.
    if (!m_pState->m_pTarget->Open() ||
        !m_pState->m_pOut->open(m_pState->m_pTarget->Handle(),
                                QIODevice::ReadWrite | QIODevice::Unbuffered,
                                QFileDevice::DontCloseHandle)) {
        m_nSystemError = m_pState->m_pTarget->Error();
        m_pState->m_pOut.reset();
        m_pState->m_pTarget.reset();
        m_nResult = ZR_NOFILE;
        return false;
    }
    zlib_filefunc64_def io = {};
    io.zopen64_file = DeviceOpen;
    io.zread_file = DeviceRead;
    io.zwrite_file = DeviceWrite;
    io.ztell64_file = DeviceTell;
    io.zseek64_file = DeviceSeek;
    io.zclose_file = DeviceClose;
    io.zerror_file = DeviceError;
    // DeviceWrite receives this pointer as its first argument. The status lives in CState, so it
    // outlasts the zip handle that refers to it.
    io.opaque = &m_pState->m_write;
    m_pState->m_zip = zipOpen2_64(m_pState->m_pOut.get(), APPEND_STATUS_CREATE, nullptr, &io);
    if (!m_pState->m_zip) {
        m_pState->m_pOut.reset();
        m_pState->m_pTarget.reset();
        m_nResult = ZR_NOFILE;
        return false;
    }
    m_nResult = ZR_OK;
    return true;
}

// The common precondition of AddFile and AddBuffer: an archive being created, with no failed write
// so far.
bool CZipArchive::CanAdd()
{
    if (m_pState->m_unz) {
        m_nResult = ZR_ZMODE;
        return false;
    }
    if (!m_pState->m_zip) {
        m_nResult = ZR_ARGS;
        return false;
    }
    if (m_pState->m_write.m_bFailed) {
        m_nResult = ZR_FAILED;
        return false;
    }
    return true;
}

bool CZipArchive::AddFile(const QString &sourcePath, const QString &entryName)
{
    if (!CanAdd())
        return false;
    // Only a regular file is packed; opening anything else (a pipe) could wait for ever.
    const QByteArray native = QFile::encodeName(sourcePath);
    // O_NONBLOCK keeps the open itself from waiting for a pipe's other end. The type is then
    // tested on the opened handle, not on the path, so what was tested is what gets read.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Something that opens but is no regular file has no errno of its own, so EINVAL stands in
        // for it in the error text.
        m_nSystemError = fd < 0 ? errno : EINVAL;
        if (fd >= 0)
            ::close(fd);
        m_nResult = ZR_NOFILE;
        return false;
    }
    QFile source;
    // From here on the QFile owns the descriptor and closes it when this method returns; after a
    // failed open it has to be closed by hand.
    if (!source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_nSystemError = EIO;
        m_nResult = ZR_NOFILE;
        return false;
    }
    return AddEntry(source, QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec), entryName);
}

bool CZipArchive::AddBuffer(const QByteArray &bytes, const QString &entryName)
{
    if (!CanAdd())
        return false;
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    return AddEntry(source, QDateTime::currentDateTime(), entryName);
}

// Writes one entry: local header, data in 64 KB pieces, then the descriptor. A source that fails
// half-way still leaves a closed but shortened entry in the temporary file, so after a false
// result the caller has to give up the archive, as CreateArchive does.
bool CZipArchive::AddEntry(QIODevice &source, const QDateTime &modified, const QString &entryName)
{
    zip_fileinfo zi = {};
    zi.tmz_date.tm_year = uInt(modified.date().year());
    // minizip counts months from 0 like struct tm, while QDate counts from 1.
    zi.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    zi.tmz_date.tm_mday = uInt(modified.date().day());
    zi.tmz_date.tm_hour = uInt(modified.time().hour());
    zi.tmz_date.tm_min = uInt(modified.time().minute());
    zi.tmz_date.tm_sec = uInt(modified.time().second());
    const QByteArray name = entryName.toUtf8();
    const bool stored = IsStoredExtension(entryName);
    // The ordinary size fields have 32 bits, so a source of 4294967295 bytes or more needs the
    // zip64 form. It then goes without a descriptor, whose fields below are 32 bits wide as well.
    const int zip64 = source.size() >= 0xffffffffLL ? 1 : 0;
    // minizip fills in the sizes in the local header but writes no data descriptor, so
    // the descriptor that the flag announces is written here after the entry's data.
    const bool descriptor = !zip64;
    QFile &out = *m_pState->m_pOut;
    // Taken before minizip writes the header; the start of the data, and from it the compressed
    // size, is worked out from this position.
    const qint64 headerPos = out.pos();
    int err = zipOpenNewFileInZip4_64(
        m_pState->m_zip, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr,
        stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
        Z_DEFAULT_STRATEGY, nullptr, 0, 0 /* made by MS-DOS: no Unix permissions */,
        kUtf8NameFlag | (descriptor ? kDataDescriptorFlag : 0), zip64);
    if (err != ZIP_OK) {
        m_nResult = ResultOfZipError(err, ZR_WRITE);
        return false;
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    unsigned readResult = ZR_OK;
    uLong crc = crc32(0, nullptr, 0);
    quint64 size = 0;
    for (;;) {
        // Cleared first so that a leftover value is not reported as the cause; a failure that sets
        // no errno is reported as EIO.
        errno = 0;
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n < 0) {
            readResult = ZR_READ;
            m_nSystemError = errno ? errno : EIO;
        }
        if (n <= 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(n));
        size += quint64(n);
        err = zipWriteInFileInZip(m_pState->m_zip, buffer.constData(), unsigned(n));
        if (err != ZIP_OK)
            break;
    }
    // The entry is closed after an error too, but the earlier error is the one kept.
    const int closeErr = zipCloseFileInZip(m_pState->m_zip);
    if (err == ZIP_OK)
        err = closeErr;
    if (err == ZIP_OK && descriptor) {
        // minizip leaves the position at the end of the data; its next header and the
        // central directory take their offsets from the position, so they follow on.
        const qint64 dataPos = headerPos + 30 + name.size();
        const quint32 fields[] = {0x08074b50u, quint32(crc), quint32(out.pos() - dataPos),
                                  quint32(size)};
        QByteArray bytes;
        // Zip fields are little-endian whatever the machine: 0x08074b50 goes out as 50 4b 07 08.
        for (const quint32 field : fields) {
            for (int shift = 0; shift < 32; shift += 8)
                bytes += char((field >> shift) & 0xff);
        }
        // This write goes past minizip and DeviceWrite, so it has to record its own failure.
        if (out.write(bytes) != bytes.size())
            m_pState->m_write.m_bFailed = true;
    }
    if (err != ZIP_OK || m_pState->m_write.m_bFailed) {
        m_nResult = m_pState->m_write.m_bFailed ? ZR_WRITE : ResultOfZipError(err, ZR_WRITE);
        return false;
    }
    m_nResult = readResult;
    return readResult == ZR_OK;
}

bool CZipArchive::Open()
{
    if (m_pState->m_zip || m_pState->m_unz) {
        m_nResult = ZR_ZMODE;
        return false;
    }
    const QByteArray native = QFile::encodeName(m_strPath);
    m_pState->m_unz = unzOpen64(native.constData());
    if (!m_pState->m_unz) {
        // Tell a file that cannot be opened at all from one that is no archive.
        QFile probe(m_strPath);
        m_nResult = probe.open(QIODevice::ReadOnly) ? ZR_CORRUPT : ZR_NOFILE;
        return false;
    }
    // Makes the first GoToEntry position the reader on the first entry.
    m_pState->m_nCurrent = -1;
    m_nResult = ZR_OK;
    return true;
}

int CZipArchive::GetEntryCount()
{
    if (m_pState->m_zip) {
        m_nResult = ZR_ZMODE;
        return -1;
    }
    if (!m_pState->m_unz) {
        m_nResult = ZR_ARGS;
        return -1;
    }
    unz_global_info64 global = {};
    const int err = unzGetGlobalInfo64(m_pState->m_unz, &global);
    m_nResult = ResultOfZipError(err, ZR_READ);
    // The archive states a 64-bit count, which is capped at INT_MAX so that the conversion to int
    // cannot turn it negative.
    return err == UNZ_OK ? int(qMin<ZPOS64_T>(global.number_entry, INT_MAX)) : -1;
}

// Standing on entry 5, a request for 6 takes one step, while a request for 3 goes back to the
// first entry and takes three. Asking in ascending order therefore passes over the archive once.
// Callers make sure that m_unz is open.
bool CZipArchive::GoToEntry(int nIndex)
{
    if (m_pState->m_nCurrent < 0 || nIndex < m_pState->m_nCurrent) {
        const int err = unzGoToFirstFile(m_pState->m_unz);
        if (err != UNZ_OK) {
            m_pState->m_nCurrent = -1;
            m_nResult = ResultOfZipError(err, ZR_READ);
            return false;
        }
        m_pState->m_nCurrent = 0;
    }
    while (m_pState->m_nCurrent < nIndex) {
        const int err = unzGoToNextFile(m_pState->m_unz);
        if (err != UNZ_OK) {
            // After a failed step the position is unknown, so the next call starts again from the
            // first entry.
            m_pState->m_nCurrent = -1;
            m_nResult = ResultOfZipError(err, ZR_READ);
            return false;
        }
        ++m_pState->m_nCurrent;
    }
    return true;
}

// Succeeds with an empty strName when the entry's name was refused, so callers have to test the
// name as well as the result.
bool CZipArchive::GetEntryName(int nIndex, QString &strName, quint64 *pSize)
{
    if (m_pState->m_zip) {
        m_nResult = ZR_ZMODE;
        return false;
    }
    if (!m_pState->m_unz || nIndex < 0) {
        m_nResult = ZR_ARGS;
        return false;
    }
    if (!GoToEntry(nIndex))
        return false;
    unz_file_info64 info = {};
    QByteArray raw(4096, '\0');
    const int err = unzGetCurrentFileInfo64(m_pState->m_unz, &info, raw.data(), uLong(raw.size()),
                                            nullptr, 0, nullptr, 0);
    if (err != UNZ_OK) {
        m_nResult = ResultOfZipError(err, ZR_READ);
        return false;
    }
    // size_filename is the length in the archive and may exceed the buffer: a name of 5000 bytes
    // is cut to the 4096 that were read.
    raw.truncate(qMin<qsizetype>(info.size_filename, raw.size()));
    const QString name =
        (info.flag & kUtf8NameFlag) ? QString::fromUtf8(raw) : DecodeLegacyName(raw);
    strName = MakeSafeEntryName(name);
    if (pSize)
        *pSize = info.uncompressed_size;
    m_nResult = ZR_OK;
    return true;
}

bool CZipArchive::SetExtractFolder(const QString &folder)
{
    if (m_pState->m_zip) {
        m_nResult = ZR_ZMODE;
        return false;
    }
    if (!m_pState->m_unz) {
        m_nResult = ZR_ARGS;
        return false;
    }
    // File paths are built by plain concatenation with the entry name, which needs the trailing
    // "/".
    m_strFolder = folder.endsWith(u'/') ? folder : folder + u'/';
    m_nResult = ZR_OK;
    return true;
}

// Writes entry nIndex to strName below the extraction folder. strName is expected to be what
// GetEntryName gave for the same index; nothing here compares the two.
bool CZipArchive::ExtractEntry(int nIndex, const QString &strName)
{
    if (m_pState->m_zip) {
        m_nResult = ZR_ZMODE;
        return false;
    }
    const QString safe = MakeSafeEntryName(strName);
    // A name that MakeSafeEntryName would alter is refused, not corrected, so the file lands
    // exactly where the caller was told. An empty m_strFolder means that SetExtractFolder has not
    // been called.
    if (!m_pState->m_unz || m_strFolder.isEmpty() || safe.isEmpty() || safe != strName) {
        m_nResult = ZR_ARGS;
        return false;
    }
    if (!GoToEntry(nIndex))
        return false;
    if (!MakeParentFolders(m_strFolder, safe)) {
        m_nResult = ZR_NOFILE;
        return false;
    }
    const QString target = m_strFolder + safe;
    if (safe.endsWith(u'/')) { // a folder entry
        const QByteArray native = QFile::encodeName(target.chopped(1));
        struct stat st;
        // MakeParentFolders has normally created this folder already, so this mostly confirms that
        // a real folder is there.
        const bool ok = ::lstat(native.constData(), &st) == 0
                            ? S_ISDIR(st.st_mode)
                            : ::mkdir(native.constData(), 0700) == 0;
        m_nResult = ok ? ZR_OK : ZR_NOFILE;
        return ok;
    }
    int err = unzOpenCurrentFile(m_pState->m_unz);
    if (err != UNZ_OK) {
        m_nResult = ResultOfZipError(err, ZR_READ);
        return false;
    }
    // O_NOFOLLOW: an entry is only ever written as a plain file of its own.
    const QByteArray native = QFile::encodeName(target);
    // When two entries have the same name, O_TRUNC lets the later one replace the content of the
    // earlier. Mode 0600 leaves the file to its owner.
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A full disk is a failure to write, not a name that cannot be used.
        m_nResult = errno == ENOSPC || errno == EDQUOT ? ZR_WRITE : ZR_NOFILE;
        unzCloseCurrentFile(m_pState->m_unz);
        return false;
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    unsigned result = ZR_OK;
    for (;;) {
        const int n = unzReadCurrentFile(m_pState->m_unz, buffer.data(), unsigned(buffer.size()));
        if (n < 0) {
            result = ResultOfZipError(n, ZR_READ);
            break;
        }
        if (n == 0)
            break;
        // write may take less than it is given: if 4096 of 65536 bytes are taken, the next turn
        // offers the remaining 61440. An interrupted call is repeated.
        for (int done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                result = ZR_WRITE;
                break;
            }
            done += int(w);
        }
        if (result != ZR_OK)
            break;
    }
    err = unzCloseCurrentFile(m_pState->m_unz); // reports a wrong checksum
    // The first error wins; a checksum error counts when reading and writing went well, and
    // becomes ZR_CORRUPT.
    if (result == ZR_OK && err != UNZ_OK)
        result = ResultOfZipError(err, ZR_READ);
    // Some file systems report a failed write as late as close, so its result counts too.
    if (::close(fd) != 0 && result == ZR_OK)
        result = ZR_WRITE;
    // A partly written file would look like a good one later, so it is removed.
    if (result != ZR_OK)
        ::unlink(native.constData());
    m_nResult = result;
    return result == ZR_OK;
}

// Finishes whichever mode is active; with nothing open it does nothing and returns true. zipClose
// writes the central directory through m_pOut, so it must run before that file is closed, and its
// outcome is checked before Commit replaces the target.
bool CZipArchive::Close()
{
    bool ok = true;
    if (m_pState->m_zip) {
        const int err = zipClose(m_pState->m_zip, nullptr);
        m_pState->m_zip = nullptr;
        m_pState->m_pOut->close(); // the handle stays with the temporary file
        if (err != ZIP_OK || m_pState->m_write.m_bFailed) {
            m_nResult = m_pState->m_write.m_bFailed ? ZR_WRITE : ResultOfZipError(err, ZR_WRITE);
            m_pState->m_pTarget->Discard();
            ok = false;
        } else if (!m_pState->m_pTarget->Commit()) {
            m_nSystemError = m_pState->m_pTarget->Error();
            m_nResult = ZR_WRITE;
            ok = false;
        }
        m_pState->m_pOut.reset();
        m_pState->m_pTarget.reset();
    }
    if (m_pState->m_unz) {
        unzClose(m_pState->m_unz);
        m_pState->m_unz = nullptr;
        m_pState->m_nCurrent = -1;
    }
    return ok;
}

// Gives up an archive being created and leaves the target as it was. zipClose is still needed to
// free minizip's memory; what it writes goes into the temporary file that is dropped next. With
// m_zip cleared, the final Close deals with the reading side.
void CZipArchive::Discard()
{
    if (m_pState->m_zip) {
        zipClose(m_pState->m_zip, nullptr);
        m_pState->m_zip = nullptr;
        m_pState->m_pOut.reset();
        m_pState->m_pTarget.reset(); // removes the temporary file
    }
    Close();
}

QString GetArchiveErrorText(const CZipArchive &archive)
{
    QString text = QStringLiteral("[ZIP] ") + ArchiveResultMessage(archive.GetResult());
    if (!archive.GetPath().isEmpty())
        text += QStringLiteral("\n\nFile: ") + archive.GetPath();
    return text;
}

namespace {

// What an archive may take of the temporary file system: its free space less a reserve, so
// that a small archive of huge entries cannot fill a RAM-backed /tmp for everyone.
quint64 ExtractionRoom(const QString &folder)
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return ~quint64(0); // nothing known: the writes themselves will tell
    const quint64 free = quint64(fs.f_bavail) * fs.f_frsize;
    // The reserve is a twentieth of the file system or kExtractionReserve, whichever is smaller.
    // If the twentieth of 1000 MB applies, that is 50 MB: 200 MB free leave room for 150, and 30
    // MB free leave none.
    const quint64 reserve =
        qMin<quint64>(kExtractionReserve, quint64(fs.f_blocks) * fs.f_frsize / 20);
    // The values are unsigned, so a plain subtraction would wrap to a huge room when less than the
    // reserve is free.
    return free > reserve ? free - reserve : 0;
}

} // namespace

// True means that the archive was read, not that each entry came out: damaged or unusable ones are
// skipped and missing from pExtracted. After a failed write the files extracted so far stay in the
// folder for the caller to deal with.
bool ExtractArchive(const QString &archivePath, const QString &folder, QString &strError,
                    QStringList *pExtracted)
{
    CZipArchive archive(archivePath);
    if (!archive.Open()) {
        strError = GetArchiveErrorText(archive);
        return false;
    }
    const int count = archive.GetEntryCount();
    if (count < 0 || !archive.SetExtractFolder(folder)) {
        strError = GetArchiveErrorText(archive);
        return false;
    }
    // Checked before the vector of names is sized from a count that the archive itself states.
    if (count > kMaxArchiveEntries) {
        strError = LoadString(kStrArchiveTooManyEntries).arg(archivePath).arg(kMaxArchiveEntries);
        return false;
    }
    // The sizes the entries declare are what reading them gives at most, so their sum is
    // known before anything is written.
    std::vector<QString> names(static_cast<size_t>(count));
    quint64 total = 0;
    for (int i = 0; i < count; ++i) {
        quint64 size = 0;
        // An entry that cannot be read or whose name was refused gets an empty name, which leaves
        // it out of the sum and of the second pass.
        if (archive.GetEntryName(i, names[size_t(i)], &size) && !names[size_t(i)].isEmpty())
            total += size;
        else
            names[size_t(i)].clear();
    }
    if (total > ExtractionRoom(folder)) {
        constexpr quint64 kMegabyte = 1024 * 1024;
        // Rounded up to whole megabytes, so 1.5 MB is shown as 2.
        strError = LoadString(kStrArchiveTooLarge)
                       .arg(archivePath)
                       .arg((total + kMegabyte - 1) / kMegabyte);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QString &name = names[size_t(i)];
        if (name.isEmpty())
            continue;
        // A damaged entry does not stop the others. An entry that cannot be written (a full
        // disk) fails the whole load: saving without it would drop it from the archive.
        if (archive.ExtractEntry(i, name)) {
            if (pExtracted && !name.endsWith(u'/'))
                pExtracted->append(name);
        } else if (archive.GetResult() == ZR_WRITE) {
            strError = GetArchiveErrorText(archive);
            archive.Close();
            return false;
        }
    }
    archive.Close();
    return true;
}

QString LinkedFileErrorText(const QString &path, int nErrno)
{
    return LoadString(kStrLinkedFileNotPacked).arg(path, GetSystemErrorText(nErrno));
}

// The body is the first entry, followed by the files in arrNames. Each name serves both as the
// path below folder, which must end with "/", and as the entry name.
bool CreateArchive(const QString &archivePath, const QByteArray &body, const QString &folder,
                   const QStringList &arrNames, QString &strError)
{
    CZipArchive archive(archivePath);
    // On this return the destructor discards an archive that was begun, because m_zip is still
    // set.
    if (!archive.Create() || !archive.AddBuffer(body, ArchiveBodyName())) {
        strError = GetArchiveErrorText(archive);
        return false; // the old archive, if any, is still in place
    }
    for (const QString &name : arrNames) {
        if (archive.AddFile(folder + name, name))
            continue;
        // The archive is whole or not written at all: a file that cannot be read names
        // itself; a failed write of the archive is the archive's error.
        const unsigned result = archive.GetResult();
        // With the archive already created, ZR_NOFILE and ZR_READ can come only from the source
        // file, and AddFile has stored the matching system error.
        strError = result == ZR_NOFILE || result == ZR_READ
                       ? LinkedFileErrorText(folder + name, archive.GetSystemError())
                       : GetArchiveErrorText(archive);
        archive.Discard();
        return false;
    }
    // This is the step that replaces the old archive; a failure up to and including the commit is
    // reported as the archive's own error.
    if (!archive.Close()) {
        strError = GetArchiveErrorText(archive);
        return false;
    }
    return true;
}
