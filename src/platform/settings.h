// Every stored setting by name, type and default, and the readers that apply the default
// when a value is missing or has another type. Lists (recent files, histories) keep their
// entries as the values "0", "1", ... of their own key.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Keys below the program's key; the empty name is the program's key itself.
namespace SettingsKey {
inline const QString Root;
inline const QString Settings = QStringLiteral("Settings");
inline const QString RecentFiles = QStringLiteral("RecentFiles");
inline const QString FindText = QStringLiteral("FindText");
inline const QString ReplaceText = QStringLiteral("ReplaceText");
inline const QString AnchorUrl = QStringLiteral("AnchorUrl");
inline const QString ImageUrl = QStringLiteral("ImageUrl");
// The last choices of the Export and Import dialogs.
inline const QString Export = QStringLiteral("Export");
inline const QString Import = QStringLiteral("Import");
// The last choices of what a print or a PDF shows.
inline const QString Print = QStringLiteral("Print");
} // namespace SettingsKey

constexpr int kRecentFileMax = 9; // "0" to "8"
constexpr int kHistoryMax = 16;   // "0" to "15"

// One stored value: its key, name, type and default (numbers only; strings default to
// empty and blocks to none).
struct CSettingInfo
{
    enum Type { Number, String, Block };
    QString m_strKey;
    QString m_strName;
    Type m_type;
    int m_nDefault = 0;
    int m_nBlockSize = 0; // the exact size a block must have
};

// Every single value the program stores (the lists are described by the constants above).
const QList<CSettingInfo> &GetSettingTable();

// A number of the table read from its key, or its default when missing or of another type.
int GetSettingInt(const QString &key, const QString &name);
// A block of the table, only when stored with exactly its size.
std::optional<QByteArray> GetSettingBlock(const QString &key, const QString &name);

int GetEscEdit();
int GetNewItemCt();
int GetAddBOM();
int GetAddHeader();
int GetAddBr();
int GetBackup();
int GetWinZoom();
// Whether pictures from the web are shown in every workbook's preview and print ("Always").
bool GetAlwaysShowWebPictures();

// Puts text at the front of a history list (removing equal entries, keeping 16 at most).
// False, with the list unchanged, when text is empty or already the first entry.
bool AddHistoryItem(QStringList &list, const QString &text);
