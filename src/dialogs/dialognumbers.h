// How the dialogs read numbers typed into their edit fields.
#pragma once

#include <QString>

// The whole text as a signed decimal number (surrounding white space allowed); 0 when it is
// not one. A number beyond the range of int gives the nearest limit.
int ReadSignedInt(const QString &text);

// The number at the start of text, the way the C library's integer conversion reads it
// (leading white space, a sign, then digits; anything after them is ignored); 0 when text
// does not start with one. A number beyond the range of int gives the nearest limit.
int LeadingInt(const QString &text);
