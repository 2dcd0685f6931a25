// The page that is printed: the preview page with rules of its own for paper (the header
// row on every page, a set kept on one page, backgrounds printed), and the paper it goes on.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QPageLayout>

// The print page of a preview page (or of a slice of one) whose head, up to its first row,
// is nHeadSize bytes long (CPageSlices::GetHeadSize). Empty when page is not a workbook's
// preview page.
QByteArray MakePrintPage(QByteArrayView page, qsizetype nHeadSize);

// Letter where the locale's territory uses it (the United States and Canada), else A4.
QPageSize::PageSizeId PaperOfLocale(const QLocale &locale);
// The paper with 15 mm margins on every side.
QPageLayout MakePrintLayout(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation);
