/*
 * Checks the settings store from two sides: through CSettingsKey and the getters for single
 * settings, and against the raw bytes of the file behind them. A test stores values through a key
 * or puts prepared bytes in place, then reads them back through a key, a getter or ParseRegText.
 * The fixture's tests share one file path, so the file is removed around each of them. A key has
 * to be opened before it reads or writes anything stored. The history list test needs no file, and
 * the last test lets several threads write to the same section.
 */
#include "platform/regfile.h"
#include "platform/settings.h"
#include "platform/settingskey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A file that cannot be opened gives empty bytes, so a comparison with expected text fails instead
// of stopping the test.
QByteArray ReadSettingsBytes()
{
    QFile file(GetSettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the folder first, because opening a QFile does not create missing folders. The bytes are
// flushed when the QFile goes out of scope, so the caller finds them complete on disk.
void WriteSettingsBytes(const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(GetSettingsFilePath()).absolutePath()));
    QFile file(GetSettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Removing the file before a test gives it the defaults to start from; removing it afterwards
// keeps its values from reaching tests outside this fixture.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(GetSettingsFilePath()); }
    void TearDown() override { QFile::remove(GetSettingsFilePath()); }
};

} // namespace

TEST_F(SettingsTest, SettingsFileLivesUnderXdgConfigHome)
{
    // The expected path is built from the environment, so the test follows whatever configuration
    // folder the run has set.
    EXPECT_EQ(GetSettingsFilePath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + "/Zelvorantix/TovarelEditor.reg");
}

TEST_F(SettingsTest, EveryValueHasItsDefaultWhenNothingIsStored)
{
    // The defaults are spelled out here and not taken from GetSettingTable(), so a default changed
    // by mistake in the table fails the test.
    struct Expected
    {
        const char *key;
        const char *name;
        int def;
    };
    const Expected numbers[] = {
        {"", "Column0", 200},
        {"", "Column1", 200},
        {"", "Column2", 200},
        {"", "Column3", 200},
        {"", "EditHeight", 100},
        {"", "WinZoom", 0},
        {"", "FindColumn", -1},
        {"", "IgnoreCase", 0},
        {"", "WholeWord", 0},
        {"Settings", "FontSize", 0},
        {"Settings", "LineSpace", 4},
        {"Settings", "TagColor", 0x808000},
        {"Settings", "FindColor", 0xFF00FF},
        {"Settings", "BookmarkColor", 0xD5EAFF},
        {"Settings", "EscEdit", 0},
        {"Settings", "NewItemCt", 100},
        {"Settings", "AddBOM", 0},
        {"Settings", "AddHeader", 1},
        {"Settings", "AddBr", 1},
        {"Settings", "Backup", 1},
    };
    for (const Expected &e : numbers)
        EXPECT_EQ(GetSettingInt(QString::fromLatin1(e.key), QString::fromLatin1(e.name)), e.def)
            << e.name;
    // Blocks have no default to fall back on; the getter reports that there is none.
    EXPECT_FALSE(GetSettingBlock(SettingsKey::Root, "WinRect"));
    EXPECT_FALSE(GetSettingBlock(SettingsKey::Root, "CustomColors"));
    EXPECT_EQ(GetEscEdit(), 0);
    EXPECT_EQ(GetNewItemCt(), 100);
    EXPECT_EQ(GetAddBOM(), 0);
    EXPECT_EQ(GetAddHeader(), 1);
    EXPECT_EQ(GetAddBr(), 1);
    EXPECT_EQ(GetBackup(), 1);
    EXPECT_EQ(GetWinZoom(), 0);
    EXPECT_FALSE(GetAlwaysShowWebPictures());
    // The table lists every value exactly once: 22 numbers, 3 strings, 2 blocks.
    EXPECT_EQ(GetSettingTable().size(), 27);
}

TEST_F(SettingsTest, ValueOfAnotherTypeOrSizeCountsAsTheDefault)
{
    CSettingsKey root;
    ASSERT_TRUE(root.Open());
    // Each value is wrong in its own way: text where a number belongs, 15 bytes where the block
    // has 16, and a number where a block belongs. The text "300" is not converted, so Column0
    // reads as 200.
    root.SetString("Column0", "300");
    root.SetBinary("WinRect", QByteArray(15, '\1'));
    root.SetInt("CustomColors", 5);
    EXPECT_EQ(GetSettingInt(SettingsKey::Root, "Column0"), 200);
    EXPECT_FALSE(GetSettingBlock(SettingsKey::Root, "WinRect"));
    EXPECT_FALSE(GetSettingBlock(SettingsKey::Root, "CustomColors"));
    EXPECT_EQ(root.GetString("Column1"), QString());

    // One byte more makes the block valid, and a write of the right type replaces the unsuitable
    // value under the same name.
    root.SetBinary("WinRect", QByteArray(16, '\2'));
    root.SetInt("Column0", 250);
    EXPECT_EQ(GetSettingBlock(SettingsKey::Root, "WinRect"), QByteArray(16, '\2'));
    EXPECT_EQ(GetSettingInt(SettingsKey::Root, "Column0"), 250);
}

TEST_F(SettingsTest, ValuesAreWrittenAsTypedRegText)
{
    {
        CSettingsKey root;
        ASSERT_TRUE(root.Open());
        root.SetInt("FindColumn", -1);
        root.SetInt("Column0", 200);
        root.SetString("FontColor", "say \"hi\" C:\\x");
        root.SetBinary("WinRect", QByteArray::fromHex("0102ff"));
        CSettingsKey settings;
        ASSERT_TRUE(settings.Open(SettingsKey::Settings));
        settings.SetInt("AddBOM", 1);
    }
    // Values stand in the order they were first written, not sorted. A number is eight hex digits
    // of its 32 bits, so -1 becomes ffffffff and 200 becomes 000000c8 (12 * 16 + 8). Quotes and
    // backslashes inside a string each get a backslash in front.
    EXPECT_EQ(ReadSettingsBytes(),
              QByteArray("Windows Registry Editor Version 5.00\n"
                         "\n[HKEY_CURRENT_USER\\Software\\Zelvorantix\\TovarelEditor]\n"
                         "\"FindColumn\"=dword:ffffffff\n"
                         "\"Column0\"=dword:000000c8\n"
                         "\"FontColor\"=\"say \\\"hi\\\" C:\\\\x\"\n"
                         "\"WinRect\"=hex:01,02,ff\n"
                         "\n[HKEY_CURRENT_USER\\Software\\Zelvorantix\\TovarelEditor\\Settings]\n"
                         "\"AddBOM\"=dword:00000001\n"));
    CSettingsKey root;
    ASSERT_TRUE(root.Open());
    // The fallback is 0, so -1 can only come from the stored ffffffff read as a signed number.
    EXPECT_EQ(root.GetInt("FindColumn", 0), -1);
    EXPECT_EQ(root.GetString("FontColor"), "say \"hi\" C:\\x");
}

TEST_F(SettingsTest, StringsKeepLineBreaksAndNonAsciiAndStopAtZero)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open(SettingsKey::FindText));
    const QString text = QString::fromUtf8("行1\r\n\"x\"\\y\ttab");
    key.SetString("a", text);
    // The zero is added as a QChar because a plain literal would already end there. What follows
    // it, "cd", is not kept.
    key.SetString("b", QString("ab") + QChar(0) + "cd");
    key.SetString("empty", "");
    EXPECT_EQ(key.GetString("a"), text);
    EXPECT_EQ(key.GetString("b"), "ab");
    // GetString gives an empty string for a stored empty value and for a missing one alike, so
    // only the parsed file tells them apart. The parsed document is a temporary that lives to the
    // end of the statement, long enough for the chained Find calls.
    EXPECT_TRUE(ParseRegText(ReadSettingsBytes())
                    .Find(CSettingsKey::SectionName("FindText"))
                    ->Find("empty"));
    key.SetString("empty", QString()); // no text at all deletes the value
    EXPECT_FALSE(ParseRegText(ReadSettingsBytes())
                     .Find(CSettingsKey::SectionName("FindText"))
                     ->Find("empty"));
    key.DeleteValue("a");
    EXPECT_EQ(key.GetString("a"), QString());
}

TEST_F(SettingsTest, ReadingLeavesTheFileAsItIsAndSkipsDamagedLines)
{
    // "zz" is no hex number, so Column0 falls back to 200, while the intact line after it still
    // counts: 0x12c is 300.
    const QByteArray damaged =
        "garbage\n[HKEY_CURRENT_USER\\Software\\Zelvorantix\\TovarelEditor]\n"
        "\"Column0\"=dword:zz\n\"Column1\"=dword:0000012c\n\"x\"=weird\n";
    WriteSettingsBytes(damaged);
    CSettingsKey settings;
    // Opening succeeds although the file has no such section. The fallback of 7 differs from the
    // table's default of 1, which shows that GetInt on a key uses the caller's value and not the
    // table.
    ASSERT_TRUE(settings.Open(SettingsKey::Settings));
    EXPECT_EQ(settings.GetInt("AddBr", 7), 7);
    EXPECT_EQ(GetSettingInt(SettingsKey::Root, "Column0"), 200);
    EXPECT_EQ(GetSettingInt(SettingsKey::Root, "Column1"), 300);
    settings.DeleteValue("AddBr"); // nothing to delete
    // Neither the missing key nor a cleaned-up file was written.
    EXPECT_EQ(ReadSettingsBytes(), damaged);
}

// A program that only reads settings (tovarel-cli convert, an editor closed before it
// stored anything) leaves no settings file, lock or folder behind.
TEST_F(SettingsTest, ReadingEverySettingCreatesNoFileOrFolder)
{
    // The fixture removes only the file, so a folder left by an earlier test has to go here or the
    // check for it below would fail.
    const QString folder = QFileInfo(GetSettingsFilePath()).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    for (const CSettingInfo &info : GetSettingTable()) {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(info.m_strKey)) << info.m_strName.toStdString();
        switch (info.m_type) {
        case CSettingInfo::Number:
            EXPECT_EQ(GetSettingInt(info.m_strKey, info.m_strName), info.m_nDefault);
            break;
        case CSettingInfo::String:
            EXPECT_EQ(key.GetString(info.m_strName), QString());
            break;
        case CSettingInfo::Block:
            EXPECT_FALSE(GetSettingBlock(info.m_strKey, info.m_strName));
            break;
        }
    }
    // Lists are read by a call of their own, so they are tried separately. Deleting a value that
    // is not stored is a change with no effect and must not create the file either.
    for (const QString &section : {SettingsKey::RecentFiles, SettingsKey::FindText}) {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(section));
        QStringList list;
        EXPECT_EQ(key.GetStringList(16, list), 0);
        key.SetString("0", QString()); // deleting a value that is not there
    }
    EXPECT_FALSE(QFileInfo::exists(folder));

    // The first write makes them.
    CSettingsKey key;
    ASSERT_TRUE(key.Open(SettingsKey::Settings));
    // The default is 1, so reading 0 afterwards proves that the stored value was used.
    key.SetInt("AddBr", 0);
    EXPECT_EQ(GetAddBr(), 0);
    EXPECT_TRUE(QFileInfo::exists(GetSettingsFilePath()));
}

TEST_F(SettingsTest, ClosedKeyReadsDefaultsAndWritesNothing)
{
    // This key is never opened. Reads give the caller's fallback, 77 and not the table's 200, and
    // SetStringList reports the failure by returning false.
    CSettingsKey key;
    key.SetInt("Column0", 5);
    EXPECT_EQ(key.GetInt("Column0", 77), 77);
    QStringList list{"x"};
    EXPECT_EQ(key.GetStringList(16, list), 0);
    EXPECT_FALSE(key.SetStringList({"a"}));
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath()));
}

TEST_F(SettingsTest, SetStringListLeavesExactlyTheList)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open(SettingsKey::ReplaceText));
    ASSERT_TRUE(key.SetStringList({"0", "1", "2", "3", "4", "5"}));
    key.SetInt("other", 3);
    // The shorter list replaces the whole section, including the unrelated "other". If "2" to "5"
    // stayed behind, reading would run on from the new entries into the old ones.
    ASSERT_TRUE(key.SetStringList({"new", "old"}));
    // The document must outlive the section pointer into it.
    const CRegDocument doc = ParseRegText(ReadSettingsBytes());
    const CRegSection *section = doc.Find(CSettingsKey::SectionName("ReplaceText"));
    ASSERT_TRUE(section);
    ASSERT_EQ(section->m_values.size(), 2);
    EXPECT_EQ(section->m_values[0].m_strName, "0");
    EXPECT_EQ(section->m_values[0].m_str, "new");
    EXPECT_EQ(section->m_values[1].m_strName, "1");
    EXPECT_EQ(section->m_values[1].m_str, "old");
}

TEST_F(SettingsTest, GetStringListStopsAtMaxCountAndAtTheFirstGap)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open(SettingsKey::AnchorUrl));
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many << QString("u%1").arg(i);
    // All 20 entries are stored; the limit belongs to the read, which returns u0 to u15.
    ASSERT_TRUE(key.SetStringList(many));
    QStringList list;
    EXPECT_EQ(key.GetStringList(16, list), 16);
    EXPECT_EQ(list.last(), "u15");

    // An empty string ends the list like a missing entry: 0, 1 and 2 are read, and "4" onwards
    // stay unread although they are still stored. Each step below moves the gap further forward,
    // until without "0" the list comes back empty.
    key.SetString("3", "");
    EXPECT_EQ(key.GetStringList(16, list), 3);
    key.SetInt("1", 7); // a number is not a list entry
    EXPECT_EQ(key.GetStringList(16, list), 1);
    key.DeleteValue("0");
    EXPECT_EQ(key.GetStringList(16, list), 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST(HistoryList, AddHistoryItemFollowsTheListRules)
{
    QStringList list{"a", "b", "c"};
    // The result tells whether the list changed. Empty text and an item that is already first
    // change nothing.
    EXPECT_FALSE(AddHistoryItem(list, ""));
    EXPECT_FALSE(AddHistoryItem(list, "a"));
    EXPECT_EQ(list, QStringList({"a", "b", "c"}));
    // An item further down moves to the front without leaving a duplicate. "B" is a new item
    // beside "b", since letter case counts.
    EXPECT_TRUE(AddHistoryItem(list, "b"));
    EXPECT_EQ(list, QStringList({"b", "a", "c"}));
    EXPECT_TRUE(AddHistoryItem(list, "B"));
    EXPECT_EQ(list, QStringList({"B", "b", "a", "c"}));

    QStringList full;
    for (int i = 0; i < 16; ++i)
        full << QString::number(i);
    // The list holds 16 items at most, so "new" at the front pushes "15" off the end.
    EXPECT_TRUE(AddHistoryItem(full, "new"));
    EXPECT_EQ(full.size(), 16);
    EXPECT_EQ(full.first(), "new");
    EXPECT_EQ(full.last(), "14");

    QStringList empty;
    EXPECT_TRUE(AddHistoryItem(empty, "x"));
    EXPECT_EQ(empty, QStringList({"x"}));
}

TEST_F(SettingsTest, ConcurrentWritersLoseNoValue)
{
    // Every change re-reads the file under the lock; without it, writers that read the
    // same old content would overwrite each other's values.
    constexpr int kThreads = 4;
    constexpr int kValues = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The lambda takes t by value, as the loop changes it while the threads run. Each thread
        // opens its own key, so the file is all they share. A thread whose key does not open
        // writes nothing, and its values then show up as missing in the last check.
        threads.emplace_back([t] {
            CSettingsKey key;
            if (!key.Open(SettingsKey::Settings))
                return;
            for (int i = 0; i < kValues; ++i)
                key.SetInt(QString("v%1_%2").arg(t).arg(i), t * 1000 + i);
        });
    }
    // Reading must wait until every writer is done, and destroying a std::thread that was not
    // joined would end the program.
    for (auto &thread : threads)
        thread.join();
    CSettingsKey key;
    ASSERT_TRUE(key.Open(SettingsKey::Settings));
    // Names and values are unique to each writer, for example v2_7 holds 2007, so all 4 * 25 = 100
    // must be there and a -1 marks a lost write.
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(key.GetInt(QString("v%1_%2").arg(t).arg(i), -1), t * 1000 + i);
    }
}
