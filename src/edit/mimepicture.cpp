/*
 * Picks one picture out of clipboard or drop data. ReadMimePicture tries the encoded forms in
 * table order and keeps the bytes of the first one Qt can read; when none serves, it takes the
 * decoded image and encodes it as PNG. A form found over a limit ends the search instead of
 * passing to the next. The other functions tell picture files by extension, gather them from
 * dropped URLs and build a time-stamped name.
 */
#include "edit/mimepicture.h"

#include "workbook/workbook.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace {

struct CEncodedFormat
{
    const char *m_mime;
    const char *m_suffix;
};

// The encoded forms kept as they are offered, in the order of preference.
constexpr CEncodedFormat kKeptFormats[] = {
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"image/gif", "gif"},
    {"image/webp", "webp"},
};

// The limit is inclusive: 16384 x 16384 fits, 16385 x 1 does not. An invalid size fails too, so a
// caller that tolerates an unknown size has to test isValid() first.
bool SizeFits(const QSize &size)
{
    return size.isValid() && size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide;
}

} // namespace

bool MimeHasPicture(const QMimeData *pData)
{
    if (!pData)
        return false;
    if (pData->hasImage())
        return true;
    for (const CEncodedFormat &format : kKeptFormats) {
        if (pData->hasFormat(QLatin1String(format.m_mime)))
            return true;
    }
    return false;
}

MimePictureResult ReadMimePicture(const QMimeData *pData, CMimePicture &picture)
{
    if (!MimeHasPicture(pData))
        return MimePictureResult::None;
    for (const CEncodedFormat &format : kKeptFormats) {
        const QString mime = QLatin1String(format.m_mime);
        if (!pData->hasFormat(mime))
            continue;
        QByteArray bytes = pData->data(mime);
        // A type can be listed and still deliver no bytes; the next form gets its chance.
        if (bytes.isEmpty())
            continue;
        if (bytes.size() > kMaxPictureBytes)
            return MimePictureResult::TooLarge;
        // The header tells the size without decoding the picture.
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // A header that yields no size is let through here and left to canRead().
        if (size.isValid() && !SizeFits(size))
            return MimePictureResult::TooLarge;
        if (!reader.canRead())
            continue; // not what it says it is: another form may be
        picture.m_bytes = std::move(bytes);
        picture.m_strSuffix = QLatin1String(format.m_suffix);
        return MimePictureResult::Read;
    }
    // Reached without an image when encoded forms were offered but none could be used.
    if (!pData->hasImage())
        return MimePictureResult::Unreadable;
    const QImage image = qvariant_cast<QImage>(pData->imageData());
    if (image.isNull())
        return MimePictureResult::Unreadable;
    if (!SizeFits(image.size()))
        return MimePictureResult::TooLarge;
    QBuffer buffer(&picture.m_bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return MimePictureResult::Unreadable;
    // The encoded size is known only now, with the bytes already in picture, so picture counts
    // only when the result is Read.
    if (picture.m_bytes.size() > kMaxPictureBytes)
        return MimePictureResult::TooLarge;
    picture.m_strSuffix = QStringLiteral("png");
    return MimePictureResult::Read;
}

bool IsPictureFileName(const QString &strPath)
{
    static const char *const kExtensions[] = {".png", ".jpg", ".jpeg", ".gif", ".webp", ".svg", ".bmp"};
    for (const char *extension : kExtensions) {
        // The dot is part of the match: "a.PNG" passes, "apng" does not.
        if (strPath.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList PictureFilesOf(const QMimeData *pData)
{
    QStringList files;
    if (!pData || !pData->hasUrls())
        return files;
    const QList<QUrl> urls = pData->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && IsPictureFileName(url.toLocalFile()))
            files.append(url.toLocalFile());
    }
    return files;
}

QString PastedPictureName(const QString &strSuffix)
{
    return QStringLiteral("pasted-%1.%2")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")), strSuffix);
}
