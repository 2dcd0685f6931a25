#include "workbook/workfolder.h"

#include <QCoreApplication>
#include <QDir>

QString GetWorkFolder()
{
    return QDir::tempPath() + QStringLiteral("/tovarel/")
           + QString::number(QCoreApplication::applicationPid(), 16) + u'/';
}
