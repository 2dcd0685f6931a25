#include "table/charwidthcache.h"

#include <QString>

CCharWidthCache::CCharWidthCache(const QFont &font)
    : m_font(font), m_metrics(font), m_arrWidth(0x10000, -1)
{
}

int CCharWidthCache::MeasureUnit(char16_t c)
{
    // A lone surrogate has no glyph of its own; pairs are measured as a whole.
    const int width = QChar::isSurrogate(c) ? 0 : m_metrics.horizontalAdvance(QString(QChar(c)));
    m_arrWidth[c] = width;
    return width;
}

int CCharWidthCache::GetAdvance(char32_t ucs4)
{
    if (ucs4 < 0x10000)
        return GetAdvance(char16_t(ucs4));
    auto it = m_mapWide.constFind(ucs4);
    if (it != m_mapWide.constEnd())
        return *it;
    const int width = m_metrics.horizontalAdvance(QString::fromUcs4(&ucs4, 1));
    m_mapWide.insert(ucs4, width);
    return width;
}
