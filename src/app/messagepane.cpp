/*
 * Keeps the full message apart from the label's text and derives the shown text anew after a
 * change of message, formats or width, so a widened pane regains entries.
 */
#include "app/messagepane.h"

#include "app/elidedlist.h"

#include <QResizeEvent>

#include <algorithm>
#include <utility>

CMessagePane::CMessagePane(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setMinimumWidth(1); // long texts must not widen the window
}

void CMessagePane::SetListFormats(const QStringList &arrFormat, const QString &separator)
{
    m_arrListFormat = arrFormat;
    m_strSeparator = separator;
    Relayout();
}

void CMessagePane::SetMessage(const QString &text)
{
    m_strMessage = text;
    Relayout();
}

void CMessagePane::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Height has no part in the fitting, so a change of height alone needs no new layout.
    if (event->size().width() != event->oldSize().width())
        Relayout();
}

void CMessagePane::Relayout()
{
    CListMessage list;
    bool bList = false;
    for (const QString &format : std::as_const(m_arrListFormat)) {
        // The first format that matches wins, so their order matters.
        bList = ParseListMessage(m_strMessage, format, m_strSeparator, list);
        if (bList)
            break;
    }
    // Other messages stay whole; the label's edge cuts what does not fit, as before.
    QString shown = m_strMessage;
    if (bList) {
        // indent() is -1 while unset; unclamped it would add a pixel: contents 200, margin 2 gives
        // 196, not 197.
        const int width = contentsRect().width() - 2 * margin() - std::max(0, indent());
        shown = ElideListMessage(list, fontMetrics(), width);
    }
    setText(shown);
    setToolTip(shown == m_strMessage ? QString() : m_strMessage);
}
