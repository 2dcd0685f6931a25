// Extracting an arbitrary file as a zip workbook. The archive is extracted into a folder
// inside a fresh parent folder; an entry that escaped the extraction folder would show up
// in the parent.
#include "fuzzinput.h"
#include "workbook/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir parent;
    FUZZ_CHECK(parent.isValid());
    const QString archivePath = parent.filePath(QStringLiteral("input.zip"));
    {
        QFile file(archivePath);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    const QString folder = parent.filePath(QStringLiteral("work")) + u'/';
    FUZZ_CHECK(QDir().mkpath(folder));
    QString strError;
    ExtractArchive(archivePath, folder, strError);
    const QStringList left =
        QDir(parent.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    FUZZ_CHECK(left.size() == 2); // input.zip and work, nothing else
    return 0;                     // QTemporaryDir removes both
}
