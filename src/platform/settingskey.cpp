#include "platform/settingskey.h"

#include "platform/regfile.h"

#include <QFile>
#include <QStandardPaths>

namespace {

const QString kRootSection =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Zelvorantix\\TovarelEditor");

// The value of the open section, when it exists and has the wanted type.
std::optional<CRegValue> ReadValue(const QString &section, const QString &name,
                                   CRegValue::Type type)
{
    const CRegDocument doc = ReadRegFile(GetSettingsFilePath());
    const CRegSection *key = doc.Find(section);
    const CRegValue *value = key ? key->Find(name) : nullptr;
    if (!value || value->m_type != type)
        return std::nullopt;
    return *value;
}

// Strings are used up to their first zero character, as the registry's readers do.
QString CutAtZero(const QString &text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

// The values "0", "1", ... of a section, up to the first missing, empty or non-string one.
QStringList ListOfSection(const CRegSection *section, int maxCount)
{
    QStringList list;
    for (int i = 0; section && i < maxCount; ++i) {
        const CRegValue *value = section->Find(QString::number(i));
        if (!value || value->m_type != CRegValue::String)
            break;
        const QString text = CutAtZero(value->m_str);
        if (text.isEmpty())
            break;
        list.append(text);
    }
    return list;
}

// Makes section hold exactly list as "0" to "n-1".
void PutList(CRegSection &section, const QStringList &list)
{
    section.m_values.clear();
    for (qsizetype i = 0; i < list.size(); ++i)
        section.m_values.append(CRegValue{QString::number(i), CRegValue::String, 0, list[i], {}});
}

} // namespace

QString GetSettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Zelvorantix/TovarelEditor.reg");
}

QString CSettingsKey::SectionName(const QString &subKey)
{
    return subKey.isEmpty() ? kRootSection : kRootSection + u'\\' + subKey;
}

bool CSettingsKey::Open(const QString &subKey)
{
    Close();
    // Opening only names the key: the file, the key and its values are made by the first
    // write, so that a program that only reads settings (tovarel-cli convert) leaves the
    // folder as it found it. A file that exists but cannot be read is refused: its values
    // would read as defaults, and a change would replace them all.
    QFile file(GetSettingsFilePath());
    if (file.exists() && !file.open(QIODevice::ReadOnly))
        return false;
    m_strSection = SectionName(subKey);
    m_bOpen = true;
    return true;
}

void CSettingsKey::Close()
{
    m_bOpen = false;
    m_strSection.clear();
}

int CSettingsKey::GetInt(const QString &name, int def)
{
    if (!m_bOpen)
        return def;
    const auto value = ReadValue(m_strSection, name, CRegValue::DWord);
    return value ? int(value->m_dw) : def;
}

void CSettingsKey::SetInt(const QString &name, int value)
{
    CRegValue stored;
    stored.m_type = CRegValue::DWord;
    stored.m_dw = quint32(value);
    StoreValue(name, stored);
}

QString CSettingsKey::GetString(const QString &name)
{
    if (!m_bOpen)
        return {};
    const auto value = ReadValue(m_strSection, name, CRegValue::String);
    return value ? CutAtZero(value->m_str) : QString();
}

void CSettingsKey::SetString(const QString &name, const QString &text)
{
    if (!m_bOpen)
        return;
    if (text.isNull()) {
        DeleteValue(name);
        return;
    }
    CRegValue stored;
    stored.m_type = CRegValue::String;
    stored.m_str = text;
    StoreValue(name, stored);
}

void CSettingsKey::DeleteValue(const QString &name)
{
    if (!m_bOpen)
        return;
    // Nothing to delete makes no file, lock or folder.
    const CRegDocument current = ReadRegFile(GetSettingsFilePath());
    const CRegSection *stored = current.Find(m_strSection);
    if (!stored || !stored->Find(name))
        return;
    UpdateRegFile(GetSettingsFilePath(), [&](CRegDocument &doc) {
        CRegSection *section = doc.Find(m_strSection);
        return section && section->Remove(name);
    });
}

std::optional<QByteArray> CSettingsKey::GetBinary(const QString &name)
{
    if (!m_bOpen)
        return std::nullopt;
    const auto value = ReadValue(m_strSection, name, CRegValue::Binary);
    if (!value)
        return std::nullopt;
    return value->m_bin;
}

void CSettingsKey::SetBinary(const QString &name, const QByteArray &data)
{
    CRegValue stored;
    stored.m_type = CRegValue::Binary;
    stored.m_bin = data;
    StoreValue(name, stored);
}

void CSettingsKey::StoreValue(const QString &name, const CRegValue &value)
{
    if (!m_bOpen)
        return;
    UpdateRegFile(GetSettingsFilePath(), [&](CRegDocument &doc) {
        CRegValue &stored = doc.Put(m_strSection).Put(name);
        stored.m_type = value.m_type;
        stored.m_dw = value.m_dw;
        stored.m_str = value.m_str;
        stored.m_bin = value.m_bin;
        return true;
    });
}

int CSettingsKey::GetStringList(int maxCount, QStringList &list)
{
    list.clear();
    if (!m_bOpen)
        return 0;
    // One read of the file gives a consistent list even while another editor rewrites it.
    const CRegDocument doc = ReadRegFile(GetSettingsFilePath());
    list = ListOfSection(doc.Find(m_strSection), maxCount);
    return int(list.size());
}

bool CSettingsKey::SetStringList(const QStringList &list)
{
    if (!m_bOpen)
        return false;
    return UpdateRegFile(GetSettingsFilePath(), [&](CRegDocument &doc) {
        PutList(doc.Put(m_strSection), list);
        return true;
    });
}

bool CSettingsKey::UpdateStringList(int maxCount, QStringList &list,
                                    const std::function<bool(QStringList &)> &change)
{
    if (!m_bOpen) {
        list.clear();
        change(list);
        return false;
    }
    bool changed = false;
    const bool stored = UpdateRegFile(GetSettingsFilePath(), [&](CRegDocument &doc) {
        list = ListOfSection(doc.Find(m_strSection), maxCount);
        changed = change(list);
        if (changed)
            PutList(doc.Put(m_strSection), list);
        return changed;
    });
    return stored && changed;
}
