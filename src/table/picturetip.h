// The picture a table cell links, shown in a tooltip while the pointer rests on the cell:
// the first local picture of the cell's text, scaled to fit 320 x 320 device-independent
// pixels, with its file name below it ("not found" for a file that cannot be read).
// Pictures are decoded and scaled on a worker thread, once per file, and kept in a small
// cache; a picture of more than 50 megapixels is not decoded for a tooltip at all.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QFrame>
#include <QPointer>
#include <QString>

class QLabel;

class CPictureTip : public QFrame
{
    Q_OBJECT

public:
    explicit CPictureTip(QWidget *owner);

    // The file of the first local picture a cell's text links, resolved against
    // strBaseFolder (with "/"); empty when it links none.
    static QString FirstPictureFile(const QString &text, const QString &strBaseFolder);

    // Shows the tip for file at globalPos, now when the picture is scaled already, else
    // once it is (unless Hide or another Show came first).
    void Show(const QString &strFile, const QPoint &globalPos);
    void Hide();
    // The file shown or on its way; empty when none.
    const QString &GetFile() const { return m_strFile; }
    // What the tip shows: the scaled picture (none for a missing file) and the name line.
    QPixmap GetPicture() const;
    QString GetCaption() const;

    static constexpr int kSide = 320;
    static constexpr qint64 kMaxPixels = 50'000'000;

private:
    struct CEntry
    {
        QImage m_image;   // null: not found or not readable
        QDateTime m_time; // the file's modification time when it was scaled
        bool m_bReady = false;
    };
    void Present();
    void Scaled(const QString &strFile, const QImage &image, const QDateTime &time);

    QPointer<QWidget> m_pOwner;
    QLabel *m_pPicture;
    QLabel *m_pCaption;
    QHash<QString, CEntry> m_cache;
    QString m_strFile;
    QPoint m_globalPos;
    qreal m_dRatio = 1.0;
};
