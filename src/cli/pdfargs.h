// The arguments of `tovarel-cli pdf`, read the same way by tovarel-cli (which checks them
// before it hands the work over) and by tovarel-cli-pdf (which does the work).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct CPdfArgs
{
    enum Paper { PaperOfLocale, PaperA4, PaperLetter };

    QString m_strIn;
    QString m_strOut;
    Paper m_paper = PaperOfLocale;
    bool m_bLandscape = false;
    // Whether the document may show files from outside the workbook's own folders.
    bool m_bGatherOutside = false;
    std::optional<QString> m_font;
    std::optional<int> m_size;
    // The columns printed, in this order (every column when not given).
    std::optional<std::vector<int>> m_columns;
    // Only the bookmarked sets, each with its own row number of the workbook.
    bool m_bBookmarked = false;
};

// ExitOk, or the usage error (printed) as ExitUsage.
int ParsePdfArgs(const QStringList &args, CPdfArgs &parsed);
