/*
 * Reads single stored values through one table that holds their types, defaults and block sizes. A
 * reader finds the row by key and name, takes the default or size from it, then opens a
 * CSettingsKey of its own for that one read, so no value is kept between calls. The named getters
 * only pick a row for this path. AddHistoryItem stands apart: it edits the caller's list in memory
 * and stores nothing.
 */
#include "platform/settings.h"

#include "platform/settingskey.h"

const QList<CSettingInfo> &GetSettingTable()
{
    using T = CSettingInfo;
    const QString &root = SettingsKey::Root;
    const QString &settings = SettingsKey::Settings;
    // Built at the first call and kept for the rest of the run, so the pointers FindSetting takes
    // into it stay valid. Fields go by position: a block has to write an unused default before its
    // size, as in 0, 16 for WinRect.
    static const QList<CSettingInfo> table = {
        {root, QStringLiteral("Column0"), T::Number, 200},
        {root, QStringLiteral("Column1"), T::Number, 200},
        {root, QStringLiteral("Column2"), T::Number, 200},
        {root, QStringLiteral("Column3"), T::Number, 200},
        {root, QStringLiteral("EditHeight"), T::Number, 100},
        {root, QStringLiteral("WinRect"), T::Block, 0, 16},
        {root, QStringLiteral("WinZoom"), T::Number, 0},
        {root, QStringLiteral("FindColumn"), T::Number, -1},
        {root, QStringLiteral("IgnoreCase"), T::Number, 0},
        {root, QStringLiteral("WholeWord"), T::Number, 0},
        {root, QStringLiteral("FontColor"), T::String},
        {root, QStringLiteral("CustomColors"), T::Block, 0, 64},
        {settings, QStringLiteral("FontName"), T::String},
        {settings, QStringLiteral("FontSize"), T::Number, 0},
        {settings, QStringLiteral("LineSpace"), T::Number, 4},
        {settings, QStringLiteral("TagColor"), T::Number, 0x808000},
        {settings, QStringLiteral("FindColor"), T::Number, 0xFF00FF},
        {settings, QStringLiteral("BookmarkColor"), T::Number, 0xD5EAFF},
        {settings, QStringLiteral("EscEdit"), T::Number, 0},
        {settings, QStringLiteral("NewItemCt"), T::Number, 100},
        {settings, QStringLiteral("AddBOM"), T::Number, 0},
        {settings, QStringLiteral("AddHeader"), T::Number, 1},
        {settings, QStringLiteral("AddBr"), T::Number, 1},
        {settings, QStringLiteral("Backup"), T::Number, 1},
        {settings, QStringLiteral("WebPictures"), T::Number, 0},
        {settings, QStringLiteral("SpellCheck"), T::Number, 1},
        {settings, QStringLiteral("SpellLanguage"), T::String},
    };
    return table;
}

namespace {

const CSettingInfo *FindSetting(const QString &key, const QString &name)
{
    for (const CSettingInfo &info : GetSettingTable()) {
        if (info.m_strKey == key && info.m_strName == name)
            return &info;
    }
    return nullptr;
}

} // namespace

int GetSettingInt(const QString &key, const QString &name)
{
    const CSettingInfo *info = FindSetting(key, name);
    // A name without a row still reads its stored number, with 0 as the default.
    const int def = info ? info->m_nDefault : 0;
    CSettingsKey reg;
    // Reached only when the file cannot be read; a missing file opens, and GetInt then gives def,
    // 100 for EditHeight.
    if (!reg.Open(key))
        return def;
    return reg.GetInt(name, def);
}

std::optional<QByteArray> GetSettingBlock(const QString &key, const QString &name)
{
    const CSettingInfo *info = FindSetting(key, name);
    CSettingsKey reg;
    if (!info || !reg.Open(key))
        return std::nullopt;
    auto block = reg.GetBinary(name);
    // The length must match exactly: a WinRect of 15 or 17 bytes counts as not stored.
    if (!block || block->size() != info->m_nBlockSize)
        return std::nullopt;
    return block;
}

int GetEscEdit()
{
    return GetSettingInt(SettingsKey::Settings, QStringLiteral("EscEdit"));
}

int GetNewItemCt()
{
    return GetSettingInt(SettingsKey::Settings, QStringLiteral("NewItemCt"));
}

int GetAddBOM()
{
    return GetSettingInt(SettingsKey::Settings, QStringLiteral("AddBOM"));
}

int GetAddHeader()
{
    return GetSettingInt(SettingsKey::Settings, QStringLiteral("AddHeader"));
}

int GetAddBr()
{
    return GetSettingInt(SettingsKey::Settings, QStringLiteral("AddBr"));
}

int GetBackup()
{
    return GetSettingInt(SettingsKey::Settings, QStringLiteral("Backup"));
}

bool GetAlwaysShowWebPictures()
{
    // Any number but 0 means yes, negative ones included.
    return GetSettingInt(SettingsKey::Settings, QStringLiteral("WebPictures")) != 0;
}

int GetWinZoom()
{
    return GetSettingInt(SettingsKey::Root, QStringLiteral("WinZoom"));
}

bool AddHistoryItem(QStringList &list, const QString &text)
{
    if (text.isEmpty())
        return false;
    if (!list.isEmpty() && list.first() == text)
        return false;
    // Equal entries go before the new one is put in front, so a repeated text moves up: A, B, C
    // with C added becomes C, A, B.
    list.removeAll(text);
    list.prepend(text);
    // A full list of 16 grows to 17 and loses its oldest entry; the loop also shortens a list that
    // came in longer.
    while (list.size() > kHistoryMax)
        list.removeLast();
    return true;
}
