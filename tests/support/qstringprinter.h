// Failure messages show texts as text, not as lists of UTF-16 code units.
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << "\"" << text.toStdString() << "\"";
}
