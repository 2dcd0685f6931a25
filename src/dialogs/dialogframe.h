// The frame of the program's dialogs: a title and a close button, nothing to minimize or
// maximize. Left to choose, a window manager may offer to minimize a modal dialog, which
// leaves its owner blocked by a window that cannot be seen.
#pragma once

class QDialog;

void UseDialogFrame(QDialog *pDialog);
