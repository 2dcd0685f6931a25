#include "app/toolbar32.h"

#include "platform/resource.h"
#include "platform/strings.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace {

// Every button shows the program's own picture, never the desktop theme's: five of the
// commands (new line, delete line, find previous and next, HTML view) have no standard icon
// name, so a theme could only ever give some of them, and a toolbar of two styles is harder to
// read than one. Our own set looks the same on every desktop.
struct CButton
{
    int m_nCommand;       // 0 for a separator
    const char *m_pszOwn; // the picture in :/icons/toolbar/<size>/<name>.png
};

constexpr std::array<CButton, CToolBar32::kPositionCount> s_buttons = {{
    {ID_FILE_NEW, "new"},
    {ID_FILE_OPEN, "open"},
    {ID_FILE_SAVE, "save"},
    {0, nullptr},
    {ID_EDIT_CUT, "cut"},
    {ID_EDIT_COPY, "copy"},
    {ID_EDIT_PASTE, "paste"},
    {0, nullptr},
    {ID_EDIT_NEW_LINE, "newline"},
    {ID_EDIT_DELETE_LINE, "deleteline"},
    {0, nullptr},
    {ID_EDIT_UNDO, "undo"},
    {ID_EDIT_REDO, "redo"},
    {0, nullptr},
    {ID_EDIT_FIND, "find"},
    {ID_FIND_PREV, "findprev"},
    {ID_FIND_NEXT, "findnext"},
    {0, nullptr},
    {ID_VIEW_HTML, "htmlview"},
}};

// Our own pictures come in these pixel sizes, for screens of device pixel ratio 1 and 2.
constexpr std::array<int, 2> s_scales = {1, 2};

QImage OwnImage(const char *pszName, int nPixels)
{
    QImage image(
        QStringLiteral(":/icons/toolbar/%1/%2.png").arg(nPixels).arg(QLatin1String(pszName)));
    if (!image.isNull() && image.size() != QSize(nPixels, nPixels))
        image = image.scaled(nPixels, nPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage MakeDisabledImage(const QImage &src, QColor face)
{
    QImage image = src.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const int faceChannels[3] = {face.red(), face.green(), face.blue()};
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const int gray =
                (59 * qGreen(px)) / 100 + (30 * qRed(px)) / 100 + (11 * qBlue(px)) / 100;
            int out[3];
            for (int c = 0; c < 3; ++c) {
                const int f = faceChannels[c];
                const int value = gray <= f ? gray + (2 * (f - gray)) / 3 : 246;
                out[c] = std::min(value, 246);
            }
            line[x] = qRgba(out[0], out[1], out[2], qAlpha(px));
        }
    }
    return image;
}

CToolBar32::CToolBar32(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("toolbar32"));
    setIconSize(QSize(kImageSize, kImageSize));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setWindowTitle(LoadString(IDS_ACC_TOOLBAR));
}

void CToolBar32::SetUpButtons(const std::function<QAction *(int nCommand)> &action)
{
    // Disabled pictures are blended towards this toolbar's button face, taken once here.
    const QColor face = palette().color(QPalette::Button);
    for (const CButton &button : s_buttons) {
        if (button.m_nCommand == 0) {
            addSeparator();
            continue;
        }
        QAction *pAction = action(button.m_nCommand);
        if (!pAction)
            continue;
        QIcon icon;
        for (int nScale : s_scales) {
            const QImage image = OwnImage(button.m_pszOwn, kImageSize * nScale);
            if (image.isNull())
                continue;
            QPixmap normal = QPixmap::fromImage(image);
            normal.setDevicePixelRatio(nScale);
            // Computed from the very pixels that are shown, so both pictures match exactly.
            QPixmap disabled = QPixmap::fromImage(MakeDisabledImage(normal.toImage(), face));
            disabled.setDevicePixelRatio(nScale);
            icon.addPixmap(normal, QIcon::Normal);
            icon.addPixmap(disabled, QIcon::Disabled);
        }
        pAction->setIcon(icon);
        pAction->setIconVisibleInMenu(false);
        addAction(pAction);
        if (QWidget *pButton = widgetForAction(pAction)) {
            pButton->setFixedSize(kButtonSize, kButtonSize);
            // A button shows only its picture: a screen reader reads its tooltip.
            pButton->setAccessibleName(pAction->toolTip());
        }
    }
}
