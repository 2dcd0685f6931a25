/*
 * Splits paths and recognises URLs by scanning their text alone.
 */
#include "platform/pathutil.h"

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

bool PathIsURL(const QString &path)
{
    if (path.isEmpty() || !IsAsciiLetter(path[0]))
        return false;
    qsizetype i = 1;
    while (i < path.size()
           && (IsAsciiLetter(path[i]) || (path[i] >= u'0' && path[i] <= u'9') || path[i] == u'+'
               || path[i] == u'-' || path[i] == u'.'))
        ++i;
    // At least two characters are needed, so "C:/x", which stops at i = 1, is not a URL.
    return i >= 2 && i < path.size() && path[i] == u':';
}

QString PathFindExtension(const QString &path)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // For "/a.b/c" nameStart is 5 and dot 2: the folder's dot does not count.
    if (dot < nameStart)
        return {};
    return path.mid(dot);
}

QString PathFolderOf(const QString &path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}
