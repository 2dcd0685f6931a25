/*
 * Paints one plain area by filling the whole widget with m_color.
 */
#include "dialogs/colorstatic.h"

#include <QPainter>

CColorStatic::CColorStatic(QWidget *parent) : QWidget(parent)
{
    // Qt need not erase the background before paintEvent fills the area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorStatic::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}
