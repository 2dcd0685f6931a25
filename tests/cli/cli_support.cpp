/*
 * Runs the command line program as a child process and supplies the tests with input files and zip
 * listings. Parent and child meet in the settings file, which a test may write before it calls
 * RunCli. The fixture therefore deletes that file on both sides of a test, so stored options do
 * not leak into the next one.
 */
#include "cli_support.h"

#include "platform/settings.h"
#include "platform/settingskey.h"

#include <QProcess>

#include <unzip.h>

CRun RunCli(const QStringList &args, const QString &language)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES take precedence over LANG, so a value inherited from the caller would
    // defeat the language argument.
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.insert("LANG", language);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TOVAREL_CLI_PATH), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

QStringList EntryNames(const QString &path)
{
    QStringList names;
    unzFile unz = unzOpen64(QFile::encodeName(path).constData());
    if (!unz)
        return names;
    for (int err = unzGoToFirstFile(unz); err == UNZ_OK; err = unzGoToNextFile(unz)) {
        // One byte less than the buffer is offered below, so the zero filling still ends a name
        // that is cut.
        char name[512] = {};
        unzGetCurrentFileInfo64(unz, nullptr, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        names << QString::fromUtf8(name);
    }
    unzClose(unz);
    return names;
}

void CliTest::SetUp()
{
    QFile::remove(GetSettingsFilePath());
}

void CliTest::TearDown()
{
    QFile::remove(GetSettingsFilePath());
}

QString CliTest::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.path() + u'/' + name;
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    // Closed when it goes out of scope, so a program started after the return reads the complete
    // bytes.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}
