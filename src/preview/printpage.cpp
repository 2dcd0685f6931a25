#include "preview/printpage.h"

namespace {

constexpr QByteArrayView kHeadEnd("</head>\n<body>\n<table>\n");
constexpr QByteArrayView kHeaderRowStart("<tr align=\"center\">\n");
constexpr QByteArrayView kPageEnd("</table>\n</body>\n</html>\n");

constexpr double kMarginMillimetres = 15;

// Only for paper. The header row is a table head, which the engine repeats at the top of
// every page; a row is broken across pages only when it is taller than a page. Backgrounds
// (the header's and the bookmarks' colours) are printed. The margins are the paper's own,
// long words wrap instead of running off the page, and the row numbers, links only inside
// the editor, print as plain numbers.
constexpr QByteArrayView
    kPrintStyle("<style type=\"text/css\">\n"
                "html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }\n"
                "body { margin: 0; }\n"
                "thead { display: table-header-group; }\n"
                "tr { break-inside: avoid; page-break-inside: avoid; }\n"
                "td { overflow-wrap: anywhere; }\n"
    "td.header a { color: inherit; text-decoration: none; }\n"
                "img { max-width: 100%; height: auto; }\n"
                "</style>\n");

} // namespace

QByteArray MakePrintPage(QByteArrayView page, qsizetype nHeadSize)
{
    if (nHeadSize < 0 || nHeadSize > page.size() - kPageEnd.size() || !page.endsWith(kPageEnd))
        return {};
    // The head ends with the header row, which holds only the column titles: the last start
    // of the body and its table in the head is the real one, whatever a title, a font name or
    // a folder in front of it holds.
    const QByteArray head = page.first(nHeadSize).toByteArray();
    const qsizetype body = head.lastIndexOf(kHeadEnd.toByteArray() + kHeaderRowStart.toByteArray());
    if (body < 0)
        return {};
    const qsizetype headerRow = body + kHeadEnd.size();
    const QByteArrayView rows = page.sliced(nHeadSize, page.size() - kPageEnd.size() - nHeadSize);

    QByteArray out;
    out.reserve(page.size() + kPrintStyle.size() + 64);
    out += QByteArrayView(head).first(body);
    out += kPrintStyle;
    out += kHeadEnd;
    out += "<thead>\n";
    out += QByteArrayView(head).sliced(headerRow);
    out += "</thead>\n<tbody>\n";
    out += rows;
    out += "</tbody>\n";
    out += kPageEnd;
    return out;
}

QPageSize::PageSizeId PaperOfLocale(const QLocale &locale)
{
    switch (locale.territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
        return QPageSize::Letter;
    default:
        return QPageSize::A4;
    }
}

QPageLayout MakePrintLayout(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation)
{
    return QPageLayout(
        QPageSize(paper), orientation,
        QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
        QPageLayout::Millimeter);
}
