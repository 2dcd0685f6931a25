// The local files a workbook's cells link to, copied side by side into one folder, as
// flash-card programs keep the pictures of a deck in their media folder; and the link values
// that name the copies there.
#pragma once

#include <QString>
#include <QStringList>

class CWorkbook;

struct CExportMedia
{
    // Link values as the cells write them, and the file names in the media folder that
    // replace them in the exported cells.
    QStringList m_arrOld;
    QStringList m_arrNew;
    // Link values whose file does not exist; their links stay as they are.
    QStringList m_arrMissing;
    // Files copied (a file the folder already held with the same bytes is not copied again).
    int m_nCopied = 0;
};

// Copies every local file the cells of book link to (relative links resolved against its
// base folder: beside an HTML workbook, the extracted archive of a zip workbook) into
// strFolder under its own file name, made unique as "name-2.png", "name-3.png", ... when a
// different file of that name is there already. False (with strError) when a copy fails.
bool CopyLinkedMedia(const CWorkbook &book, const QString &strFolder, CExportMedia &media,
                     QString &strError);
