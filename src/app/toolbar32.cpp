#include "app/toolbar32.h"

#include "platform/resource.h"
#include "platform/strings.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

struct CButton
{
    int m_nCommand;         // 0 for a separator
    const char *m_pszTheme; // freedesktop standard icon name, nullptr when there is none
    const char *m_pszOwn;   // our own picture in :/icons/toolbar/<size>/<name>.png
};

constexpr std::array<CButton, CToolBar32::kPositionCount> s_buttons = {{
    {ID_FILE_NEW, "document-new", "new"},
    {ID_FILE_OPEN, "document-open", "open"},
    {ID_FILE_SAVE, "document-save", "save"},
    {0, nullptr, nullptr},
    {ID_EDIT_CUT, "edit-cut", "cut"},
    {ID_EDIT_COPY, "edit-copy", "copy"},
    {ID_EDIT_PASTE, "edit-paste", "paste"},
    {0, nullptr, nullptr},
    {ID_EDIT_NEW_LINE, nullptr, "newline"},
    {ID_EDIT_DELETE_LINE, nullptr, "deleteline"},
    {0, nullptr, nullptr},
    {ID_EDIT_UNDO, "edit-undo", "undo"},
    {ID_EDIT_REDO, "edit-redo", "redo"},
    {0, nullptr, nullptr},
    {ID_EDIT_FIND, "edit-find", "find"},
    {ID_FIND_PREV, nullptr, "findprev"},
    {ID_FIND_NEXT, nullptr, "findnext"},
    {0, nullptr, nullptr},
    {ID_VIEW_HTML, nullptr, "htmlview"},
}};

// Our own pictures come in these pixel sizes, for screens of device pixel ratio 1 and 2.
constexpr std::array<int, 2> s_scales = {1, 2};

// icon drawn at exactly nPixels square; a theme giving a smaller picture has it centred.
QImage RenderIcon(const QIcon &icon, int nPixels)
{
    QImage image(nPixels, nPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, nPixels, nPixels));
    return image;
}

bool IsBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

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
    bool bThemeUsed = false;
    for (const CButton &button : s_buttons) {
        if (button.m_nCommand == 0) {
            addSeparator();
            continue;
        }
        QAction *pAction = action(button.m_nCommand);
        if (!pAction)
            continue;
        QIcon themeIcon;
        if (button.m_pszTheme && QIcon::hasThemeIcon(QLatin1String(button.m_pszTheme)))
            themeIcon = QIcon::fromTheme(QLatin1String(button.m_pszTheme));
        // A theme may list a name it cannot draw (an SVG-only theme without SVG support).
        if (!themeIcon.isNull() && IsBlank(RenderIcon(themeIcon, kImageSize)))
            themeIcon = QIcon();
        bThemeUsed = bThemeUsed || !themeIcon.isNull();
        QIcon icon;
        for (int nScale : s_scales) {
            const int nPixels = kImageSize * nScale;
            const QImage image = themeIcon.isNull() ? OwnImage(button.m_pszOwn, nPixels)
                                                    : RenderIcon(themeIcon, nPixels);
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
    m_strIconTheme.clear();
    if (bThemeUsed)
        m_strIconTheme =
            QIcon::themeName().isEmpty() ? QIcon::fallbackThemeName() : QIcon::themeName();
}
