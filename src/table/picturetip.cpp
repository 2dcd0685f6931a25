/*
 * Finds the picture a cell links and shows it from a cache that worker threads fill. Show presents
 * a current entry at once or starts ScaleFile on a worker; Scaled then stores the result and calls
 * Present. m_strFile names the picture wanted now, so a result arriving after Hide or another Show
 * is cached but not shown. Workers touch neither the widgets nor the cache.
 */
#include "table/picturetip.h"

#include "edit/mimepicture.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "text/htmlscan.h"
#include "workbook/workfolder.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// At most this many scaled pictures are kept; the cache starts again when it is full.
constexpr int kCacheSize = 64;

// Returns a null image on failure, which Present turns into the "not found" caption. side is in
// device pixels.
QImage ScaleFile(const QString &file, int side)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    // The size is asked before decoding, so a picture over the limit costs no pixel memory. It is
    // the size before the automatic rotation, which does no harm because the box is square: 4000 x
    // 3000 becomes 320 x 240 for a side of 320, and turning it still fits.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > CPictureTip::kMaxPixels)
        return {};
    // Large pictures are decoded at the size shown where the format allows it (JPEG).
    if (size.width() > side || size.height() > side)
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

CPictureTip::CPictureTip(QWidget *owner)
    : QFrame(owner, Qt::ToolTip | Qt::BypassGraphicsProxyWidget), m_pOwner(owner),
      m_pPicture(new QLabel(this)), m_pCaption(new QLabel(this))
{
    setObjectName(QStringLiteral("pictureTip"));
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    m_pPicture->setAlignment(Qt::AlignCenter);
    m_pCaption->setAlignment(Qt::AlignCenter);
    // A file name may hold characters that would otherwise be taken for markup.
    m_pCaption->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(m_pPicture);
    layout->addWidget(m_pCaption);
}

QPixmap CPictureTip::GetPicture() const
{
    return m_pPicture->pixmap();
}

QString CPictureTip::GetCaption() const
{
    return m_pCaption->text();
}

QString CPictureTip::FirstPictureFile(const QString &text, const QString &strBaseFolder)
{
    if (!text.contains(u'<'))
        return {};
    QStringList links;
    CollectLinks(text, links);
    for (const QString &link : std::as_const(links)) {
        if (!IsPictureFileName(link))
            continue;
        QString path = UrlToPath(link);
        if (path.isEmpty())
            continue; // on the web
        if (!path.startsWith(u'/')) {
            if (strBaseFolder.isEmpty())
                continue;
            // Links escape what a URL cannot hold, as the preview reads them.
            const QString raw = CombinePath(strBaseFolder, path);
            const QString decoded =
                CombinePath(strBaseFolder, QUrl::fromPercentEncoding(path.toUtf8()));
            // The name as written wins if such a file exists, so a file really called a%20b.png is
            // found. The decoded path is returned without a check, which lets the tip name a
            // missing file.
            path = !raw.isEmpty() && QFileInfo::exists(raw) ? raw : decoded;
        }
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void CPictureTip::Show(const QString &strFile, const QPoint &globalPos)
{
    m_strFile = strFile;
    m_globalPos = globalPos;
    m_dRatio = m_pOwner ? m_pOwner->devicePixelRatioF() : 1.0;
    const QFileInfo info(strFile);
    // Read before decoding starts: if the file changes meanwhile, the stored time is older than
    // the file's and the next Show scales it again.
    const QDateTime time = info.lastModified();
    auto found = m_cache.constFind(strFile);
    if (found != m_cache.constEnd() && found->m_bReady && found->m_time == time) {
        Present();
        return;
    }
    if (found != m_cache.constEnd() && !found->m_bReady)
        return; // on its way
    if (m_cache.size() >= kCacheSize)
        m_cache.clear();
    // The entry that is not ready marks the work as running, so another Show of the same file
    // starts no second worker. It also replaces an entry whose time no longer matches.
    m_cache.insert(strFile, CEntry{});
    const int side = qCeil(kSide * m_dRatio);
    auto *watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture, so the end of a quick job is not missed. With this as context
    // the handler runs in the tip's thread, and not at all once the tip is destroyed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, strFile, time] {
        Scaled(strFile, watcher->result(), time);
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([strFile, side] { return ScaleFile(strFile, side); }));
}

void CPictureTip::Scaled(const QString &strFile, const QImage &image, const QDateTime &time)
{
    // The cache may have been cleared while the worker ran; operator[] then makes the entry anew.
    CEntry &entry = m_cache[strFile];
    entry.m_image = image;
    entry.m_time = time;
    entry.m_bReady = true;
    if (strFile == m_strFile)
        Present();
}

void CPictureTip::Hide()
{
    m_strFile.clear();
    hide();
}

void CPictureTip::Present()
{
    const CEntry &entry = m_cache.value(m_strFile);
    const QString name = QFileInfo(m_strFile).fileName();
    if (entry.m_image.isNull()) {
        m_pPicture->setPixmap({});
        m_pPicture->hide();
        m_pCaption->setText(QStringLiteral("%1 \u2014 %2").arg(name, LoadString(IDS_PICTURE_NOT_FOUND)));
    } else {
        QPixmap pixmap = QPixmap::fromImage(entry.m_image);
        // At a ratio of 1.5 a picture 480 pixels wide takes 320 units of layout, so the ratio must
        // be set before adjustSize.
        pixmap.setDevicePixelRatio(m_dRatio);
        m_pPicture->setPixmap(pixmap);
        m_pPicture->show();
        m_pCaption->setText(name);
    }
    setAccessibleName(m_pCaption->text());
    // The placement below uses width() and height(), so the new content must be measured first.
    adjustSize();
    QPoint at = m_globalPos + QPoint(12, 16);
    if (const QScreen *screen = QGuiApplication::screenAt(m_globalPos)) {
        const QRect room = screen->availableGeometry();
        if (at.x() + width() > room.right())
            at.setX(qMax(room.left(), room.right() - width()));
        // Too low on the screen, the tip flips above the pointer instead of sliding over it: with
        // the pointer at y 1000, a height of 200 and the room ending at 1079, it moves from 1016
        // to 796.
        if (at.y() + height() > room.bottom())
            at.setY(qMax(room.top(), m_globalPos.y() - height() - 4));
    }
    move(at);
    show();
    raise();
}
