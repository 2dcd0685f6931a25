// The settings file under faults: a file that may not be read, a damaged one, and two
// running editors changing it over and over while a third reads it.
#include "platform/regfile.h"
#include "platform/settingskey.h"
#include "support/childrun.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kStored = "Windows Registry Editor Version 5.00\n\n"
                           "[HKEY_CURRENT_USER\\Software\\Zelvorantix\\TovarelEditor\\Settings]\n"
                           "\"AddBr\"=dword:00000000\n"
                           "\"FindHistory\"=\"kept\"\n";

class SettingsFaultTest : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(GetSettingsFilePath()); }
    void TearDown() override { QFile::remove(GetSettingsFilePath()); }
};

} // namespace

// A change reads the file first and writes it back whole: when the file cannot be read,
// writing would replace every stored value by the one change, so nothing is written. As
// root the permission bits stop no read, so the editor runs as an unprivileged user.
TEST_F(SettingsFaultTest, FileThatMayNotBeReadIsNeverReplaced)
{
    QTemporaryDir shared(QStringLiteral("/tmp/tovarel-settings-XXXXXX"));
    ASSERT_TRUE(QFile::setPermissions(shared.path(), QFile::Permissions(0x7755)));
    const QString folder = shared.path() + "/Zelvorantix";
    const QString path = folder + "/TovarelEditor.reg";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteBytes(path, kStored));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));

    const std::string result = RunInChild([&]() -> std::string {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(shared.path()));
        if (std::string reason = BecomeUnprivileged(); !reason.empty())
            return reason;
        if (GetSettingsFilePath() != path)
            return "the settings file is elsewhere: " + GetSettingsFilePath().toStdString();
        if (QFile(path).open(QIODevice::ReadOnly))
            return kChildSkip + "the file can be read all the same";
        CSettingsKey key;
        const bool opened = key.Open(QStringLiteral("Settings"));
        key.SetInt(QStringLiteral("AddBr"), 1);
        QStringList list;
        key.UpdateStringList(16, list, [](QStringList &items) {
            items.append(QStringLiteral("new"));
            return true;
        });
        if (opened)
            return "the key of an unreadable file was opened";
        if (UpdateRegFile(path, [](CRegDocument &doc) {
                doc.Put(QStringLiteral("Other"));
                return true;
            }))
            return "a change of an unreadable file was stored";
        return {};
    });
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (result.rfind(kChildSkip, 0) == 0)
        GTEST_SKIP() << result.substr(kChildSkip.size());
    EXPECT_EQ(result, "");
    EXPECT_EQ(ReadBytes(path), kStored);
}

// Damage of every kind (binary bytes, zero bytes, invalid UTF-8, a line of a megabyte, a
// line cut short) costs only the lines it hits; the next change writes a clean file that
// keeps every value that could be read.
TEST_F(SettingsFaultTest, DamagedFileKeepsItsReadableValuesThroughAChange)
{
    QByteArray binary(4096, '\0');
    std::mt19937 random(3);
    for (char &byte : binary)
        byte = char(random());
    const QByteArray damaged = kStored + binary + "\n\"Broken\"=\"\xC3(\xFF\"\n" +
                               QByteArray(1 << 20, 'x') + QByteArray("\n\"Zero\"=\"a\0b\"\n", 14) +
                               "\"Column1\"=dword:0000012c\n\"Cut\"=\"no end";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(GetSettingsFilePath()).absolutePath()));
    ASSERT_TRUE(WriteBytes(GetSettingsFilePath(), damaged));

    CSettingsKey key;
    ASSERT_TRUE(key.Open(QStringLiteral("Settings")));
    EXPECT_EQ(key.GetInt(QStringLiteral("AddBr"), 7), 0);
    EXPECT_EQ(key.GetString(QStringLiteral("FindHistory")), "kept");
    EXPECT_EQ(key.GetInt(QStringLiteral("Cut"), 7), 7);
    key.SetString(QStringLiteral("Added"), QString::fromUtf8("\xF0\x9F\x98\x80 emoji"));

    const QByteArray after = ReadBytes(GetSettingsFilePath());
    EXPECT_EQ(FormatRegText(ParseRegText(after)), after); // every line of it is understood
    EXPECT_EQ(key.GetInt(QStringLiteral("AddBr"), 7), 0);
    EXPECT_EQ(key.GetString(QStringLiteral("FindHistory")), "kept");
    EXPECT_EQ(key.GetInt(QStringLiteral("Column1"), 7), 300);
    EXPECT_EQ(key.GetString(QStringLiteral("Added")), QString::fromUtf8("\xF0\x9F\x98\x80 emoji"));
}

// Two editors change single values and one list over and over while a third process reads
// the file: every read finds a whole file, the list keeps every entry of both, in each
// editor's order, and each single value holds the last write of one of them.
TEST_F(SettingsFaultTest, TwoEditorsChangingTheFileInALoopTearNothingAndLoseNoListEntry)
{
    constexpr int kRounds = 60;
    const QString path = GetSettingsFilePath();
    const auto edit = [&](const QString &who) {
        CSettingsKey values, list;
        if (!values.Open(QStringLiteral("LoopValues")) || !list.Open(QStringLiteral("LoopList")))
            ::_exit(2);
        for (int i = 0; i < kRounds; ++i) {
            values.SetInt(QStringLiteral("Shared"), i);
            values.SetString(QStringLiteral("Last"), who + QString::number(i));
            values.SetInt(who, i);
            QStringList items;
            if (!list.UpdateStringList(1000, items, [&](QStringList &current) {
                    current.append(who + QString::number(i));
                    return true;
                }))
                ::_exit(3);
        }
        ::_exit(0);
    };
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0)
            edit(c == 0 ? QStringLiteral("a") : QStringLiteral("b"));
    }
    int reads = 0, torn = 0, running = 2;
    int status[2] = {};
    while (running > 0) {
        const QByteArray bytes = ReadBytes(path);
        if (!bytes.isEmpty()) {
            ++reads;
            if (!bytes.startsWith("Windows Registry Editor Version 5.00\n") ||
                FormatRegText(ParseRegText(bytes)) != bytes)
                ++torn;
        }
        for (int c = 0; c < 2; ++c) {
            if (children[c] > 0 && ::waitpid(children[c], &status[c], WNOHANG) == children[c]) {
                children[c] = 0;
                --running;
            }
        }
    }
    for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(WIFEXITED(status[c]));
        EXPECT_EQ(WEXITSTATUS(status[c]), 0);
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);

    CSettingsKey values, list;
    ASSERT_TRUE(values.Open(QStringLiteral("LoopValues")));
    ASSERT_TRUE(list.Open(QStringLiteral("LoopList")));
    EXPECT_EQ(values.GetInt(QStringLiteral("Shared"), -1), kRounds - 1);
    const QString last = values.GetString(QStringLiteral("Last"));
    EXPECT_TRUE(last == "a" + QString::number(kRounds - 1) ||
                last == "b" + QString::number(kRounds - 1))
        << last.toStdString();
    EXPECT_EQ(values.GetInt(QStringLiteral("a"), -1), kRounds - 1);
    EXPECT_EQ(values.GetInt(QStringLiteral("b"), -1), kRounds - 1);
    QStringList items;
    ASSERT_EQ(list.GetStringList(1000, items), 2 * kRounds);
    for (const QString &who : {QStringLiteral("a"), QStringLiteral("b")}) {
        QStringList own = items;
        own.removeIf([&](const QString &item) { return !item.startsWith(who); });
        QStringList expected;
        for (int i = 0; i < kRounds; ++i)
            expected << who + QString::number(i);
        EXPECT_EQ(own, expected);
    }
}

// A settings file kept elsewhere (a dotfiles folder) and reached through links: a change is
// written into the file at the end of the chain, the links stay links, and nothing is left
// beside it.
TEST_F(SettingsFaultTest, FileReachedThroughAChainOfLinksStaysBehindItsLinks)
{
    QTemporaryDir dir;
    const QString real = dir.path() + "/dotfiles/TovarelEditor.reg";
    ASSERT_TRUE(WriteBytes(real, kStored));
    const QString middle = dir.path() + "/middle.reg";
    const QString first = dir.path() + "/config/TovarelEditor.reg";
    ASSERT_TRUE(QFile::link(real, middle));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/config"));
    ASSERT_TRUE(QFile::link(middle, first));

    ASSERT_TRUE(UpdateRegFile(first, [](CRegDocument &doc) {
        doc.Put(QStringLiteral("S")).Put(QStringLiteral("Added")).m_dw = 7;
        return true;
    }));
    EXPECT_EQ(QFileInfo(first).symLinkTarget(), middle);
    EXPECT_EQ(QFileInfo(middle).symLinkTarget(), real);
    EXPECT_TRUE(ReadBytes(real).startsWith(kStored));
    EXPECT_TRUE(ReadBytes(real).contains("\"Added\"=dword:00000007"));
    EXPECT_EQ(QDir(dir.path() + "/dotfiles").entryList(QDir::Files | QDir::Hidden),
              QStringList{"TovarelEditor.reg"});
}
