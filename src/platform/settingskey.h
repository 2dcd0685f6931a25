// The per-user settings store: one typed text file in the .reg form
// ($XDG_CONFIG_HOME/Zelvorantix/TovarelEditor.reg), with a "[section]" per key and typed
// values, so that a value is used only when it has the type its reader expects. Several
// running editors share the file: every change takes an advisory lock, re-reads the file
// and replaces it atomically, and nothing is cached between operations.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct CRegValue;

class CSettingsKey
{
public:
    CSettingsKey() = default;
    CSettingsKey(const CSettingsKey &) = delete;
    CSettingsKey &operator=(const CSettingsKey &) = delete;
    ~CSettingsKey() { Close(); }

    // Opens the program's key, or its sub-key subKey, and closes the key opened before.
    // Nothing is created: a missing file or key reads as empty, and the first write makes
    // them. False when the settings file exists but cannot be read; then every read gives
    // its default and every write does nothing.
    bool Open(const QString &subKey = {});
    void Close();
    bool IsOpen() const { return m_bOpen; }

    // A 32-bit number; def when the value is missing or not a number.
    int GetInt(const QString &name, int def);
    void SetInt(const QString &name, int value);
    // A string, cut at its first zero character; empty when missing or not a string.
    QString GetString(const QString &name);
    // Stores text; a null QString (no text at all) deletes the value instead.
    void SetString(const QString &name, const QString &text);
    void DeleteValue(const QString &name);
    // The bytes of a binary value; nothing when missing or of another type.
    std::optional<QByteArray> GetBinary(const QString &name);
    void SetBinary(const QString &name, const QByteArray &data);

    // Reads the values "0", "1", ... into list (replacing its content), at most maxCount,
    // stopping at the first one that is missing, empty or not a string. Returns the count.
    int GetStringList(int maxCount, QStringList &list);
    // Makes the key hold exactly list as "0" to "n-1": every other value is deleted.
    bool SetStringList(const QStringList &list);
    // Reads the list (as GetStringList), lets change edit it and, when change returns true,
    // stores it (as SetStringList), all under one lock of the settings file: another
    // running editor's change of the same list cannot fall between the read and the write.
    // list receives the list as it stands afterwards. False when nothing was stored.
    bool UpdateStringList(int maxCount, QStringList &list,
                          const std::function<bool(QStringList &)> &change);

    // The section name of the program's key or of one of its sub-keys, as written in the file.
    static QString SectionName(const QString &subKey);

private:
    // Replaces the value name of the open key by value (type and content), creating it.
    void StoreValue(const QString &name, const CRegValue &value);

    bool m_bOpen = false;
    QString m_strSection;
};

// The settings file and the lock file beside it that serialises changes.
QString GetSettingsFilePath();
