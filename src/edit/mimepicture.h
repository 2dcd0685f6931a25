// Pictures offered by the clipboard or a drop: the encoded bytes to keep (a browser's
// "Copy Image" offers the file's own PNG, JPEG, GIF or WebP bytes), else the image encoded
// as PNG (a screenshot), and the picture files among dropped files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QMimeData;

struct CMimePicture
{
    QByteArray m_bytes;
    QString m_strSuffix; // "png", "jpg", "gif" or "webp"
};

// The largest clipboard picture taken: pixels on a side, and encoded bytes.
constexpr int kMaxPictureSide = 16384;

enum class MimePictureResult { None, Read, TooLarge, Unreadable };

// The picture pData offers; None when it offers none.
MimePictureResult ReadMimePicture(const QMimeData *pData, CMimePicture &picture);
// Whether pData offers a picture (nothing is decoded).
bool MimeHasPicture(const QMimeData *pData);

// Whether the file's extension is one of a picture a workbook shows (png, jpg, jpeg, gif,
// webp, svg, bmp).
bool IsPictureFileName(const QString &strPath);
// The local picture files among pData's URLs, in their order.
QStringList PictureFilesOf(const QMimeData *pData);

// "pasted-YYYYMMDD-HHMMSS.SUFFIX" for the local time now.
QString PastedPictureName(const QString &strSuffix);
