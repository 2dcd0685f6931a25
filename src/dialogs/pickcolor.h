// The colour chooser of the colour buttons. Its sixteen custom colours are kept in the
// settings ("CustomColors"), so they survive between runs and are shared by all windows.
#pragma once

class QWidget;

// Lets the user choose a colour starting from clrInOut (0x00BBGGRR), in a dialog owned by
// pParent. True when a colour was chosen; it is then in clrInOut. The custom colours are
// written back only when they changed (or none were stored).
bool PickColor(unsigned &clrInOut, QWidget *pParent);
