// Running tovarel-cli as a separate process, and the fixture of the CLI tests: a temporary
// folder and a settings file removed before and after each test.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/testfiles.h"
#include "workbook/qstringprint.h"

#include <gtest/gtest.h>

struct CRun
{
    int m_nExit = -1;
    QByteArray m_out;
    QByteArray m_err;
};

// Runs the program with args in the given locale; -1 as exit code when it crashed.
CRun RunCli(const QStringList &args, const QString &language = QStringLiteral("C.UTF-8"));
// The entry names of a zip archive, in archive order.
QStringList EntryNames(const QString &path);

class CliTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes as name (folders created) in the temporary folder; gives the path.
    QString Write(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
};
