#include "edit/panetext.h"

#include <QtGlobal>

QString ToWidgetText(QStringView paneText)
{
    QString out;
    out.reserve(paneText.size());
    for (qsizetype i = 0; i < paneText.size(); ++i) {
        const QChar c = paneText[i];
        if (c == u'\r') {
            if (i + 1 < paneText.size() && paneText[i + 1] == u'\n')
                ++i;
            out.append(u'\n');
        } else {
            out.append(c);
        }
    }
    return out;
}

// The widget's line breaks: "\n" from text put in, U+2029 between blocks, and U+2028, which
// the text box inserts for Shift+Enter.
static bool IsWidgetBreak(QChar c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

QString ToPaneText(QStringView widgetText)
{
    // The text between line breaks is copied in runs: this runs on every keystroke over the
    // whole text (the pane's snapshots), so it must stay close to a copy.
    QString out;
    out.reserve(widgetText.size() + widgetText.size() / 16);
    qsizetype nRun = 0;
    for (qsizetype i = 0; i < widgetText.size(); ++i) {
        if (IsWidgetBreak(widgetText[i])) {
            out.append(widgetText.sliced(nRun, i - nRun));
            out.append(u"\r\n");
            nRun = i + 1;
        }
    }
    out.append(widgetText.sliced(nRun));
    return out;
}

int ToPaneLength(QStringView widgetText)
{
    qsizetype nLength = widgetText.size();
    for (const QChar c : widgetText) {
        if (IsWidgetBreak(c))
            ++nLength;
    }
    return int(nLength);
}

int ToWidgetPos(QStringView paneText, int pos)
{
    pos = qBound(0, pos, int(paneText.size()));
    int widgetPos = pos;
    // Each LF that completes a CR LF pair before pos is the second half of one widget
    // character. An LF at pos itself is not counted, so a position inside a pair maps to
    // the widget position after the break.
    for (int i = 1; i < pos; ++i) {
        if (paneText[i] == u'\n' && paneText[i - 1] == u'\r')
            --widgetPos;
    }
    return widgetPos;
}

int ToPanePos(QStringView widgetText, int pos)
{
    pos = qBound(0, pos, int(widgetText.size()));
    int panePos = pos;
    for (int i = 0; i < pos; ++i) {
        if (IsWidgetBreak(widgetText[i]))
            ++panePos;
    }
    return panePos;
}
