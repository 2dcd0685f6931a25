/*
 * Paints the button in layers: the style's bevel, the colour, the caption and last the focus
 * frame. Fill and caption both depend on m_color and the enabled state, so SetColor() and
 * changeEvent() only have to request a repaint.
 */
#include "dialogs/colorbutton.h"

#include "table/tablectrl.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

constexpr int kInset = 3;

} // namespace

CColorButton::CColorButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    // Push buttons in a dialog are auto-default, which would let this one take over Enter when
    // focused.
    setAutoDefault(false);
}

QColor CColorButton::CaptionColor(unsigned color, bool bEnabled, const QPalette &palette)
{
    if (!bEnabled)
        return palette.color(QPalette::Disabled, QPalette::ButtonText);
    // Has to precede the sum, where kNoColor would count as white (3 * 255 = 765).
    if (color == kNoColor)
        return palette.color(QPalette::Active, QPalette::ButtonText);
    // 0x0000FFFF (yellow) gives 255 + 255 + 0 = 510 and a black caption; 0x00FF0000 (blue) gives
    // 255 and a white one.
    const int nSum = int(color & 0xFF) + int((color >> 8) & 0xFF) + int((color >> 16) & 0xFF);
    return nSum > 382 ? QColor(Qt::black) : QColor(Qt::white);
}

void CColorButton::SetColor(unsigned color)
{
    m_color = color;
    update();
}

void CColorButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The caption is drawn separately below, in its own colour.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Falls back to a fixed inset when the style reports no usable contents area.
    if (!area.isValid())
        area = rect().adjusted(kInset, kInset, -kInset, -kInset);
    if (isEnabled() && m_color != kNoColor)
        painter.fillRect(area, ColorFromColorRef(m_color));

    painter.setPen(CaptionColor(m_color, isEnabled(), palette()));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(kInset, kInset, -kInset, -kInset);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void CColorButton::changeEvent(QEvent *e)
{
    // A new style or palette changes the frame and the caption colours.
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange)
        update();
    QPushButton::changeEvent(e);
}
