// Path helpers with the contracts the workbook code relies on, on POSIX paths ("/").
#pragma once

#include <QString>

// True when the value starts with a scheme name (a letter, then letters, digits, "+", "-"
// or ".", two characters at least) and a colon: "http://x", "mailto:a@b", "file:///p".
bool PathIsURL(const QString &path);

// The extension of the file name of path, from its last dot ("" when the name has no dot).
QString PathFindExtension(const QString &path);

// The folder part of path including its trailing "/" ("" when path has no "/").
QString PathFolderOf(const QString &path);
