// Word and line boundaries in the edit pane's text (CR LF line breaks). A word is a run of
// characters of one class (IsSameWordClass), so runs of spaces and punctuation are words of
// their own; a CR LF pair is always crossed as a whole.
#pragma once

#include <QStringView>

// The start of the run that ends just before i; a line break before i is one step.
int PrevWordBreak(QStringView text, int i);
// The end of the run that begins at i; a line break at i is one step.
int NextWordBreak(QStringView text, int i);
// The position after the first line break that follows i, or the text length.
int NextLineStart(QStringView text, int i);
// The position after the nearest CR or LF before i, or 0.
int LineStart(QStringView text, int i);
