// Advances of single characters in one font, looked up once and then read from a table.
// Wrapping sums these advances character by character (no kerning), and measuring every
// cell of a large workbook would otherwise ask the font engine millions of times.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>

#include <vector>

class CCharWidthCache
{
public:
    explicit CCharWidthCache(const QFont &font);

    const QFont &GetFont() const { return m_font; }
    const QFontMetrics &GetMetrics() const { return m_metrics; }

    // Advance of one UTF-16 code unit.
    int GetAdvance(char16_t c)
    {
        const int cached = m_arrWidth[c];
        return cached >= 0 ? cached : MeasureUnit(c);
    }
    // Advance of a character outside the Basic Multilingual Plane (a surrogate pair).
    int GetAdvance(char32_t ucs4);

private:
    int MeasureUnit(char16_t c);

    QFont m_font;
    QFontMetrics m_metrics;
    std::vector<int> m_arrWidth; // -1 until measured
    QHash<char32_t, int> m_mapWide;
};
