// The edit pane presents a cell's text with CR LF line breaks, and every position it takes
// or reports counts UTF-16 code units of that text. The text widget underneath keeps one
// character per line break. These functions are the one translation between the two forms;
// everything in the pane that crosses the boundary (text, selection, snapshots, find,
// tag insertion) goes through them.
#pragma once

#include <QString>
#include <QStringView>

// The widget form: every CR LF pair, lone CR and lone LF becomes one "\n".
QString ToWidgetText(QStringView paneText);

// The pane form of the widget's text: every "\n", every paragraph separator (U+2029, the
// block separator of a text document) and every line separator (U+2028, Shift+Enter in the
// text box) becomes CR LF.
QString ToPaneText(QStringView widgetText);

// The length of ToPaneText(widgetText), without building that text.
int ToPaneLength(QStringView widgetText);

// The widget position of pane position pos in paneText (a text whose line breaks are all
// CR LF). A position between CR and LF counts as after the line break. pos is clamped to
// the text.
int ToWidgetPos(QStringView paneText, int pos);

// The pane position of widget position pos in widgetText ("\n" line breaks). pos is clamped
// to the text.
int ToPanePos(QStringView widgetText, int pos);
