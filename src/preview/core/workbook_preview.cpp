// The preview page of a workbook: one HTML table of its question sets (every one, or those a
// print chooses), built in one pass.
#include "workbook/workbook.h"

#include "platform/strings.h"
#include "preview/core/printoptions.h"

#include <charconv>
#include <cstdlib>

namespace {

constexpr int kStrColumnTitle = 5100; // 5100 to 5103: Question, Answer, Hint, Supplement

// The folder as the base element's address: backslashes as "/", and the three characters
// that would end the path part of a URL or start an escape written as escapes, so that
// relative pictures of a folder named "a#b" or "100%" still resolve.
void AppendBaseHref(QString &out, const QString &folder)
{
    for (const QChar c : folder) {
        switch (c.unicode()) {
        case u'\\':
            out += u'/';
            break;
        case u'#':
            out += QLatin1String("%23");
            break;
        case u'?':
            out += QLatin1String("%3F");
            break;
        case u'%':
            out += QLatin1String("%25");
            break;
        default:
            out += c;
        }
    }
}

void AppendNumber(QString &out, int n)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out += QLatin1StringView(buffer, result.ptr);
}

void AppendHexByte(QString &out, unsigned byte)
{
    static const char digits[] = "0123456789abcdef";
    out += QLatin1Char(digits[(byte >> 4) & 0xF]);
    out += QLatin1Char(digits[byte & 0xF]);
}

bool HasLineBreak(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

} // namespace

namespace {

// The page of the sets arrRows (0-based, in order) with the cells of arrColumns, each row
// numbered by its workbook row or, without bWorkbookNumbers, by its place on the page. The
// anchors ("L" and the place) number the rows from 1 whatever they show, so that the
// page can be cut at its rows (CPageSlices); the links lead to the workbook's rows.
QString MakePage(const CWorkbook &book, const QString &title, const QString &fontName,
                 int nPointSize, unsigned crBookmark, int nLogPixelsY,
                 const std::vector<int> &arrRows, const std::vector<int> &arrColumns,
                 bool bWorkbookNumbers)
{
    static constexpr QLatin1StringView kRowStart("<tr>\n\t<td class=\"header\" align=\"right\">"
                                                 "<a name=\"L");
    static constexpr QLatin1StringView kRowHref("\" href=\"about:Workbook#");
    static constexpr QLatin1StringView kRowEnd("</tr>\n");
    static constexpr QLatin1StringView kPlainCell("\t<td>");
    static constexpr QLatin1StringView kMarkedCell("\t<td class=\"bookmarked\">");
    static constexpr QLatin1StringView kCellEnd("</td>\n");

    // One pass to size the page, so that a workbook of half a million sets is built without
    // growing the string again and again.
    const QString base = book.GetBaseFolder();
    qsizetype size = 1024 + title.size() + fontName.size() + 2 * base.size();
    for (const int row : arrRows) {
        const CQSet &set = book.GetQSet(row);
        size += kRowStart.size() + kRowHref.size() + 3 * 7 + 13 + kRowEnd.size();
        size += qsizetype(arrColumns.size()) * (kMarkedCell.size() + kCellEnd.size());
        for (const int column : arrColumns)
            size += set.GetText(column).size();
    }
    QString out;
    out.reserve(size);

    out += QLatin1String("<html>\n<head>\n<title>");
    out += title;
    out += QLatin1String("</title>\n<meta http-equiv=\"Content-Style-Type\" "
                         "content=\"text/css\">\n");
    if (!base.isEmpty()) {
        out += QLatin1String("<base href=\"");
        AppendBaseHref(out, base);
        out += QLatin1String("\">\n");
    }
    out += QLatin1String("<style type=\"text/css\">\n<!--\n");
    out += QLatin1String("body { font-family: \"");
    out += fontName;
    out += QLatin1String("\"; }\n");
    out += QLatin1String("table { border-collapse: collapse; font-size: ");
    AppendNumber(out, PreviewFontPixels(nPointSize, nLogPixelsY));
    out += QLatin1String("px; }\n");
    out += QLatin1String("td { color: #000000; padding: 3px 6px; border: 1px solid #BDBDBD; "
                         "background-color: #FFFFFF; }\n"
                         "td.header { font-weight: bold; background-color: #EAF4FC; }\n");
    out += QLatin1String("td.bookmarked { background-color: #");
    AppendHexByte(out, crBookmark & 0xFF);
    AppendHexByte(out, (crBookmark >> 8) & 0xFF);
    AppendHexByte(out, (crBookmark >> 16) & 0xFF);
    out += QLatin1String("; }\n");
    // A local picture that cannot be shown (its file moved away, a name mistyped) shows its
    // link in a dashed box instead of nothing: the engine draws the content of ::after only
    // for an image it could not load. Web pictures the preview does not load are left out.
    out += QLatin1String("img:not([src^=\"http:\" i]):not([src^=\"https:\" i])::after { "
                         "content: attr(src); display: inline-block; padding: 2px 4px; "
                         "border: 1px dashed #9E9E9E; color: #616161; background-color: #F5F5F5; "
                         "font-size: smaller; }\n");
    out += QLatin1String("-->\n</style>\n</head>\n<body>\n<table>\n<tr align=\"center\">\n"
                         "\t<td class=\"header\">&nbsp;</td>\n");
    for (const int column : arrColumns) {
        out += QLatin1String("\t<td class=\"header\">");
        out += LoadString(kStrColumnTitle + column);
        out += kCellEnd;
    }
    out += kRowEnd;

    int place = 0;
    for (const int row : arrRows) {
        const CQSet &set = book.GetQSet(row);
        ++place;
        out += kRowStart;
        AppendNumber(out, place);
        out += kRowHref;
        AppendNumber(out, row + 1);
        out += QLatin1String("\">");
        AppendNumber(out, bWorkbookNumbers ? row + 1 : place);
        out += QLatin1String("</a></td>\n");
        const QLatin1StringView cellStart = set.m_bBookmark ? kMarkedCell : kPlainCell;
        for (const int column : arrColumns) {
            const QString &text = set.GetText(column);
            out += cellStart;
            if (HasLineBreak(text))
                out += LineBreaksToBr(text);
            else
                out += text;
            out += kCellEnd;
        }
        out += kRowEnd;
    }
    out += QLatin1String("</table>\n</body>\n</html>\n");
    return out;
}

} // namespace

int PreviewFontPixels(int nPointSize, int nLogPixelsY)
{
    const qint64 product = qint64(nPointSize) * nLogPixelsY;
    const qint64 px = (std::abs(product) + 36) / 72;
    return int(product < 0 ? -px : px);
}

QString CWorkbook::MakePreviewPage(const QString &title, const QString &fontName, int nPointSize,
                                   unsigned crBookmark, int nLogPixelsY) const
{
    CPrintOptions all;
    return MakePage(*this, title, fontName, nPointSize, crBookmark, nLogPixelsY,
                    PrintedRows(*this, all), PrintedColumns(all), true);
}

QString CWorkbook::MakePreviewPage(const QString &title, const QString &fontName, int nPointSize,
                                   unsigned crBookmark, const CPrintOptions &options) const
{
    return MakePage(*this, title, fontName, nPointSize, crBookmark, 96, PrintedRows(*this, options),
                    PrintedColumns(options), options.m_bWorkbookNumbers);
}
