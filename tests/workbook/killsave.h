// An editor killed in the middle of its save, over and over: a child process saves two
// versions of a workbook of a few megabytes in turn and is killed by SIGKILL at moments
// spread over the time one save takes; after each kill the file must be one of the two
// versions, byte for byte.
#pragma once

#include "support/testfiles.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iostream>

#include <memory>

#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

// Saving without header, backup or settings, so that only the sets shape the bytes.
inline CWorkbook::CSaveOptions PlainOptions()
{
    CWorkbook::CSaveOptions options;
    options.m_bAddHeader = false;
    options.m_bBackup = false;
    return options;
}

struct CKillDuringSaveResult
{
    std::string m_strError; // why the run itself could not go on; empty normally
    int m_nRounds = 0;
    int m_nMixed = 0;       // kills after which the file was neither version
    int m_nDuringWrite = 0; // kills that left the half-written new file beside the old one
    int m_nOld = 0;         // kills after which the version before the killed save was in place
};

inline CKillDuringSaveResult KillDuringSave(const QString &path, int nRounds)
{
    CKillDuringSaveResult result;
    CWorkbook books[2];
    QByteArray bytes[2];
    for (int v = 0; v < 2; ++v) {
        books[v].SetPath(path);
        for (int i = 0; i < 20000; ++i) {
            books[v].AppendReadQSet(std::make_unique<CQSet>(
                QStringLiteral("version %1, question %2: how is this said?").arg(v).arg(i),
                QStringLiteral("answer %1 of version %2, long enough to make the file large, "
                               "a few megabytes in all")
                    .arg(i)
                    .arg(v),
                QString(), QString()));
        }
        bytes[v] = books[v].MakeBody(PlainOptions());
    }
    CChangedInfoArray changed[kColumnCount];
    QString error;
    const auto save = [&](int v) {
        return books[v].Save(changed[0], changed[1], changed[2], changed[3], error, PlainOptions());
    };
    // How long a save takes, and how much of it goes to building the bytes before the new
    // file is begun: the kills are aimed mostly at the writing that follows.
    QElapsedTimer timer;
    timer.start();
    if (!save(1) || !save(0)) {
        result.m_strError = "saving failed: " + error.toStdString();
        return result;
    }
    const double saveNs = double(timer.nsecsElapsed()) / 2;
    timer.restart();
    books[1].MakeBody(PlainOptions());
    const double writeFrom = qBound(0.0, double(timer.nsecsElapsed()) / saveNs, 0.9);

    // The machine's pace varies (other programs write to the same disk), so the aim is
    // corrected after each kill: later after one that came before the writing, earlier
    // after one that came after the save.
    double scale = 1.0;
    const QString folder = QFileInfo(path).absolutePath();
    const QString name = QFileInfo(path).fileName();
    for (int round = 0; round < nRounds; ++round) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            result.m_strError = "pipe failed";
            return result;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            result.m_strError = "fork failed";
            return result;
        }
        if (child == 0) {
            ::close(pipeFds[0]);
            for (int v = 1;; v = 1 - v) {
                if (::write(pipeFds[1], "s", 1) != 1 || !save(v))
                    ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        // The child's own pace, from the start of its first save (version 1) to the start
        // of its second (version 0), which is the one killed.
        char started = 0;
        const bool began = ::read(pipeFds[0], &started, 1) == 1;
        timer.restart();
        const bool second = began && ::read(pipeFds[0], &started, 1) == 1;
        const double periodNs = double(timer.nsecsElapsed());
        // From a little before the writing begins to about the end of the save (the first
        // save, which sets the pace, is the slower one), in twelve steps.
        const double from = writeFrom * 0.8;
        const double phase = from + (0.9 - from) * (round % 12) / 11.0;
        const qint64 delayNs = qint64(periodNs * phase * scale);
        const timespec delay{time_t(delayNs / 1000000000), long(delayNs % 1000000000)};
        ::nanosleep(&delay, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        if (!second) {
            result.m_strError = "the saving child did not start";
            return result;
        }
        ++result.m_nRounds;

        const QByteArray now = ReadBytes(path);
        if (now == bytes[1])
            ++result.m_nOld;
        else if (now != bytes[0])
            ++result.m_nMixed;
        // A killed save cannot remove its temporary file; it is the only thing left over.
        bool during = false;
        for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (entry == name)
                continue;
            if (!entry.startsWith(QStringLiteral(".tovarel-")) || !entry.endsWith(".tmp")) {
                result.m_strError = "unexpected file " + entry.toStdString();
                return result;
            }
            during = true;
            QFile::remove(folder + u'/' + entry);
        }
        result.m_nDuringWrite += during ? 1 : 0;
        if (!during)
            scale = qBound(0.05, scale * (now == bytes[1] ? 1.2 : 0.8), 5.0);
    }
    return result;
}

// The editor killed nRounds times while saving path: after every kill the file is the old
// version or the new one, and some kills fell into the writing (or the run proved nothing).
inline void ExpectOldOrNewFileAfterKills(const QString &path, int nRounds)
{
    const CKillDuringSaveResult result = KillDuringSave(path, nRounds);
    ASSERT_EQ(result.m_strError, "");
    EXPECT_EQ(result.m_nRounds, nRounds);
    EXPECT_EQ(result.m_nMixed, 0);
    EXPECT_GT(result.m_nDuringWrite, 0);
    std::cout << "[ kill ] " << result.m_nRounds << " kills, " << result.m_nDuringWrite
              << " while the new file was being written, " << result.m_nOld
              << " left the old file, " << (result.m_nRounds - result.m_nOld) << " the new one\n";
}
