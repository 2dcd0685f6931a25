/*
 * Shows each font family by name together with a sample drawn in that font. FillFonts lists the
 * installed families through AddFont, which keeps the items sorted, caches a preview font for each
 * and records the widest name and sample. The popup's delegate and paintEvent both draw through
 * DrawItem, so list rows and the closed field share one layout, and showPopup sizes the list from
 * the recorded widths. The offsets in DrawItem and showPopup therefore depend on each other.
 */
#include "dialogs/fontpreviewcombo.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kGlyphWidth = 15;
constexpr int kGlyphHeight = 12;

// Two overlapping letters T, the customary mark of an outline font.
QPixmap MakeGlyph()
{
    QPixmap pixmap(kGlyphWidth, kGlyphHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const auto drawT = [&painter](int x, int y, const QColor &color) {
        painter.fillRect(x, y, 8, 2, color);
        painter.fillRect(x + 3, y, 2, 9, color);
    };
    drawT(0, 0, QColor(128, 128, 128));
    // Reaches down to 3 + 9 = 12, the full height of the pixmap, and right to 6 + 8 = 14 of its 15
    // pixels; a larger shift down would cut off the stem.
    drawT(6, 3, QColor(0, 0, 0));
    return pixmap;
}

} // namespace

class CFontPreviewCombo::CItemDelegate : public QStyledItemDelegate
{
public:
    explicit CItemDelegate(CFontPreviewCombo *combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        m_combo->DrawItem(painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                          option.state & QStyle::State_HasFocus, true);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The height comes from the preview size and not from the item's own font, so rows stay
        // equally high even for fonts with generous line spacing.
        return {option.rect.width(), m_combo->m_nFontHeight + 4};
    }

private:
    CFontPreviewCombo *m_combo;
};

CFontPreviewCombo::CFontPreviewCombo(QWidget *parent)
    : QComboBox(parent), m_clrSample(palette().color(QPalette::WindowText))
{
    setEditable(false);
    setItemDelegate(new CItemDelegate(this));
    setMinimumContentsLength(24);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void CFontPreviewCombo::FillFonts()
{
    m_pixGlyph = MakeGlyph();
    clear();
    // Has to be emptied together with the list: AddFont refuses names found in the map, so
    // leftovers would keep those families out of the refilled list.
    m_mapFonts.clear();
    for (const QString &family : QFontDatabase::families()) {
        AddFont(family, QFontDatabase::isSmoothlyScalable(family) ? kTrueTypeFontType : 0);
    }
    // The first family added became current and stayed so while others were inserted above it;
    // this moves the selection to the top of the sorted list, or to none when it is empty.
    setCurrentIndex(count() > 0 ? 0 : -1);
}

bool CFontPreviewCombo::AddFont(const QString &strName, int nFontType)
{
    // On Windows a leading "@" marks the vertical-writing variant of a font. Refusing names
    // already in the map gives each family one item and one preview font.
    if (strName.isEmpty() || strName.startsWith(u'@') || m_mapFonts.count(strName))
        return false;

    // Sorted like a sorted list box: letter case does not decide the order.
    int nPos = 0;
    // With "Arial" and "Times" listed, "courier" passes the first, stops at the second and goes in
    // at position 1. A name that differs from a listed one only in case goes after it.
    while (nPos < count() && QString::compare(itemText(nPos), strName, Qt::CaseInsensitive) <= 0)
        ++nPos;
    // The font type travels as the item's data, where DrawItem tests it to decide on the glyph.
    insertItem(nPos, strName, nFontType);

    QFont preview(strName);
    preview.setPixelSize(m_nFontHeight);
    preview.setWeight(QFont::Normal);
    preview.setItalic(false);
    preview.setUnderline(false);
    preview.setStrikeOut(false);
    m_mapFonts.emplace(strName, preview);

    // The maxima grow as fonts are added and are measured with the sample text and font height of
    // that moment, so both should be set before the list is filled.
    m_nMaxNameWidth = std::max(m_nMaxNameWidth, fontMetrics().horizontalAdvance(strName));
    m_nMaxSampleWidth =
        std::max(m_nMaxSampleWidth, QFontMetrics(preview).horizontalAdvance(m_strSample));
    return true;
}

QFont CFontPreviewCombo::PreviewFont(const QString &strName) const
{
    const auto it = m_mapFonts.find(strName);
    return it != m_mapFonts.end() ? it->second : font();
}

void CFontPreviewCombo::DrawItem(QPainter *painter, const QRect &rect, int nIndex, bool bSelected,
                                 bool bFocus, bool bInList) const
{
    if (bFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    // A combo box without a selection passes -1 here; its focus frame has been drawn by then, and
    // nothing more follows.
    if (nIndex < 0 || nIndex >= count())
        return;

    const QPalette &pal = palette();
    QColor nameColor = pal.color(QPalette::Text);
    QColor sampleColor = m_clrSample;
    if (bSelected) {
        painter->fillRect(rect, pal.color(QPalette::Highlight));
        nameColor = sampleColor = pal.color(QPalette::HighlightedText);
    } else if (bInList) {
        // Only list rows are filled. In the closed field the style has already painted the
        // background, which a fill would cover.
        painter->fillRect(rect, pal.color(QPalette::Base));
    }

    painter->save();
    // The glyph is 15 pixels wide and starts at 5, so it ends at 20, ahead of the name at 15 + 10
    // = 25.
    if (itemData(nIndex).toInt() & kTrueTypeFontType)
        painter->drawPixmap(rect.left() + 5, rect.top() + 4, m_pixGlyph);

    const QString strName = itemText(nIndex);
    const int x = rect.left() + 15;
    const int nNameX = x + 10;
    // In the list the widest name sets the distance, so the samples line up in a column: at 150
    // pixels they start at 15 + 150 + 20 = 185, 10 past the end of that name. In the closed field
    // the sample follows its own name directly.
    const int nNameWidth = bInList ? m_nMaxNameWidth : fontMetrics().horizontalAdvance(strName);
    painter->setFont(font());
    painter->setPen(nameColor);
    painter->drawText(QRect(nNameX, rect.top(), rect.right() - nNameX, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, strName);

    // The sample keeps its place from the item's left, not from the name: the list is made
    // just wide enough for the widest name and sample measured that way.
    const int nSampleX = x + nNameWidth + 20;
    painter->setFont(PreviewFont(strName));
    painter->setPen(sampleColor);
    painter->drawText(
        QRect(nSampleX, rect.top(), std::max(0, rect.right() - nSampleX), rect.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strSample);
    painter->restore();
}

void CFontPreviewCombo::showPopup()
{
    // Wide enough for the widest name and the widest sample side by side.
    const int nWidth =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent) + m_nMaxSampleWidth + m_nMaxNameWidth + 35;
    // The 35 is the 15 and 20 that DrawItem puts around the name's width to place the sample, so
    // these numbers have to change together. The scroll bar's width is added because it takes its
    // space from the rows.
    view()->setMinimumWidth(nWidth);
    QComboBox::showPopup();
}

void CFontPreviewCombo::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style is to draw only the box and its arrow; the item's text is left to DrawItem, which
    // adds the sample.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Keeps long names and samples from running over the arrow button.
    painter.setClipRect(field);
    DrawItem(&painter, field, currentIndex(), hasFocus(), false, false);
}
