// The per-process folder into which zip workbooks are extracted and from which they are
// packed again: "<temp>/tovarel/<pid in lower-case hex>/".
#pragma once

#include <QString>

// The work folder's path with a trailing "/". It is not created here.
QString GetWorkFolder();
