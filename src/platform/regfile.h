// The text form of the settings file: sections of typed values, read and written in the
// .reg layout ("[section]", "name"=dword:0000002a, "name"="text", "name"=hex:01,02).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct CRegValue
{
    enum Type { DWord, String, Binary };
    QString m_strName;
    Type m_type = DWord;
    quint32 m_dw = 0;
    QString m_str;
    QByteArray m_bin;
};

struct CRegSection
{
    QString m_strName;
    QList<CRegValue> m_values;

    // Names compare ignoring case, as the names of a registry do.
    const CRegValue *Find(const QString &name) const;
    CRegValue *Find(const QString &name);
    CRegValue &Put(const QString &name); // the value of that name, appended when missing
    bool Remove(const QString &name);
};

struct CRegDocument
{
    QList<CRegSection> m_sections;

    const CRegSection *Find(const QString &name) const;
    CRegSection *Find(const QString &name);
    CRegSection &Put(const QString &name);
};

// Lines that cannot be understood are skipped, so a damaged file loses only those lines.
CRegDocument ParseRegText(const QByteArray &utf8);
QByteArray FormatRegText(const CRegDocument &doc);

// The current content of the file at path (empty when it is missing or unreadable).
CRegDocument ReadRegFile(const QString &path);
// Under an exclusive advisory lock on path + ".lock": reads the file, lets change edit it,
// and when change returns true replaces the file atomically with the result. False when
// the lock, the folder or the replacement fails (the old file then stays as it was).
bool UpdateRegFile(const QString &path, const std::function<bool(CRegDocument &)> &change);
