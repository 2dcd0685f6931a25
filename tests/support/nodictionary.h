// A machine without spelling dictionaries, for a forked child: an empty temporary
// filesystem is mounted over every folder where the installed dictionaries live, in a
// mount namespace of the child's own.
#pragma once

#include "support/childrun.h"

#include <QDir>
#include <QFileInfo>

// In a child: hides the installed dictionaries. Empty, or kChildSkip and why the machine
// does not allow it.
inline std::string HideInstalledDictionaries()
{
    if (std::string reason = EnterPrivateMounts(); !reason.empty())
        return reason;
    // Where Hunspell, Nuspell, MySpell and Aspell dictionaries are installed, and the
    // folders below the data folders that Enchant searches as well.
    const QStringList folders = {
        QStringLiteral("/usr/share/hunspell"),     QStringLiteral("/usr/share/myspell"),
        QStringLiteral("/usr/share/nuspell"),      QStringLiteral("/usr/lib/aspell"),
        QStringLiteral("/usr/share/enchant"),      QStringLiteral("/usr/local/share/hunspell"),
        QStringLiteral("/usr/local/share/myspell")};
    for (const QString &folder : folders) {
        if (!QFileInfo(folder).isDir())
            continue;
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
            return kChildSkip + "cannot mount over " + folder.toStdString() + ": " +
                   std::strerror(errno);
    }
    return {};
}
