// Helpers of the dialog tests: a clean settings file per test, stored values read back, and
// a way to tell whether a press wrote the settings file at all.
#pragma once

#include "platform/settings.h"
#include "platform/settingskey.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Every test starts without any stored setting.
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(GetSettingsFilePath()); }
    void TearDown() override { QFile::remove(GetSettingsFilePath()); }
};

inline QStringList StoredList(const QString &section)
{
    QStringList list;
    CSettingsKey key;
    if (key.Open(section))
        key.GetStringList(kHistoryMax, list);
    return list;
}

inline void StoreList(const QString &section, const QStringList &list)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open(section));
    ASSERT_TRUE(key.SetStringList(list));
}

// The stored number, or def when it is missing.
inline int StoredInt(const QString &section, const QString &name, int def = -12345)
{
    CSettingsKey key;
    if (!key.Open(section))
        return def;
    return key.GetInt(name, def);
}

inline void StoreInt(const QString &section, const QString &name, int value)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open(section));
    key.SetInt(name, value);
}

// The settings file is replaced as a whole on every write, so a new file (a new inode)
// means something was written; 0 when there is no file.
inline unsigned long long SettingsFileId()
{
    struct stat st = {};
    if (::stat(GetSettingsFilePath().toLocal8Bit().constData(), &st) != 0)
        return 0;
    return st.st_ino;
}

// Every text a dialog shows in its labels, buttons and group boxes, and its caption.
QStringList VisibleTexts(const QWidget *dialog);
