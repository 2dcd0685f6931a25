/*
 * Turns a workbook's sets into delimited text and such text back into sets. On export each cell
 * passes through link replacement, line break conversion and the formula guard, in that order,
 * before CDelimitedWriter quotes it. On import the bytes are decoded, the header lines are
 * consumed, and a table saying where each field goes is built before CDelimitedReader delivers the
 * records. The position and line number left by the header step are handed to the reader, so that
 * errors name lines of the file.
 */
#include "workbook/delimitedsets.h"

#include "platform/strings.h"
#include "text/htmlscan.h"
#include "text/textmatch.h"
#include "text/utf8.h"
#include "workbook/delimitedreader.h"
#include "workbook/delimitedwriter.h"
#include "workbook/formulaguard.h"
#include "workbook/workbook.h"

#include <QStringDecoder>

#include <cstring>
#include <optional>

namespace {

// The column number is added to this, so the title strings must be numbered in column order.
constexpr int kStrFirstColumnTitle = 5100;
const QLatin1StringView kBookmarkTag("bookmarked");

// The 1-based line of the byte at offset; CR LF, CR and LF each end a line.
// (View is a QByteArrayView or a QStringView.)
template <typename View> int LineOfOffset(View text, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// The first line of bytes that is not valid UTF-8, each line decoded on its own.
int FirstBadUtf8Line(QByteArrayView bytes)
{
    // Cutting at CR and LF cannot split a character, since these bytes never occur inside a
    // multi-byte UTF-8 sequence. CR LF merely yields an extra empty piece.
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString line = decoder.decode(bytes.sliced(start, end - start));
        if (decoder.hasError())
            return LineOfOffset(bytes, start);
        start = end + 1;
    }
    // Reached when each line decodes by itself; the last line is then named, so the result is
    // never 0, which DecodeText's caller would take for success.
    return LineOfOffset(bytes, bytes.size());
}

// The text of bytes, or the line at which they stop being text (0 when they are text).
int DecodeText(const QByteArray &bytes, QString &text)
{
    // The byte order mark has to be looked at before the search for zero bytes below, because
    // plain Latin text in UTF-16 has a zero byte in every character.
    std::optional<QStringConverter::Encoding> utf16;
    if (bytes.startsWith("\xFF\xFE"))
        utf16 = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        utf16 = QStringConverter::Utf16BE;
    if (utf16) {
        QStringDecoder decoder(*utf16, QStringConverter::Flag::Stateless);
        text = decoder.decode(bytes);
        // A NUL character counts as not text even where the decoder accepts it. Of the first NUL
        // and the first replacement character, the earlier one gives the line.
        qsizetype bad = text.indexOf(QChar(0));
        if (decoder.hasError()) {
            const qsizetype replaced = text.indexOf(QChar::ReplacementCharacter);
            bad = bad < 0 ? replaced : qMin(bad, replaced);
        }
        if (bad < 0)
            return 0;
        // The line count of the decoded text up to the first character that is not text.
        return LineOfOffset(QStringView(text), bad);
    }
    const void *zero = std::memchr(bytes.constData(), 0, size_t(bytes.size()));
    if (zero)
        return LineOfOffset(QByteArrayView(bytes),
                            static_cast<const char *>(zero) - bytes.constData());
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text = decoder.decode(bytes);
    if (decoder.hasError())
        return FirstBadUtf8Line(bytes);
    // A mark left in front would hide the "#" of a first header line from ReadHeaders, or the
    // opening quote of a first field from the reader.
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return 0;
}

// The separator a "#separator:" header names: a name of flash-card programs or the
// character itself; a null QChar when it is neither.
QChar SeparatorNamed(QStringView raw)
{
    // Tested before trimming, since a tab or space given as the character itself would be trimmed
    // away.
    if (raw.size() == 1)
        return raw[0];
    const QStringView value = raw.trimmed();
    static const struct
    {
        const char *name;
        char16_t separator;
    } kNames[] = {{"tab", u'\t'},  {"comma", u','}, {"semicolon", u';'},
                  {"space", u' '}, {"pipe", u'|'},  {"colon", u':'}};
    for (const auto &named : kNames) {
        if (EqualsNoCaseAscii(value, QLatin1StringView(named.name)))
            return QChar(named.separator);
    }
    return value.size() == 1 ? value[0] : QChar();
}

bool HasBookmarkTag(QStringView tags)
{
    // Whole tags are compared, ignoring case: "hard Bookmarked" matches, "bookmarked2" does not.
    for (const QStringView tag : tags.split(u' ', Qt::SkipEmptyParts)) {
        if (EqualsNoCaseAscii(tag.trimmed(), kBookmarkTag))
            return true;
    }
    return false;
}

// A cell of only white space and "<br>" would be written as a line that the workbook reader
// takes for the end of a set; such a cell is empty.
bool IsBlankCell(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsWhiteSpace(text[i]))
            continue;
        if (text[i] == u'<' && EqualsNoCaseAscii(text.mid(i, 4), QLatin1StringView("<br>"))) {
            // Together with the loop's own step this passes the four characters of "<br>".
            i += 3;
            continue;
        }
        return false;
    }
    return true;
}

// What the header lines said.
struct CHeaders
{
    // Begins as the caller's separator; a "#separator:" line replaces it.
    QChar m_chSeparator;
    int m_nTagsColumn = -1;             // 0-based
    // Grown only as far as the highest column named, so an index past its end means an ordinary
    // column.
    std::vector<bool> m_arrOtherColumn; // 0-based: guid, note type and deck columns
    bool m_bAllBookmarked = false;
};

// Reads the header lines at the start of text; false on an unknown separator.
bool ReadHeaders(const QString &text, qsizetype &pos, int &line, CHeaders &headers,
                 CSetImport &result)
{
    // pos and line move on together, one header at a time, and end at the first line without "#",
    // where the records begin. An unknown separator stops the import, while other lines that make
    // no sense are only noted and passed over.
    while (pos < text.size() && text[pos] == u'#') {
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView header = QStringView(text).mid(pos + 1, end - pos - 1);
        const qsizetype colon = header.indexOf(u':');
        const QString name = header.left(colon).trimmed().toString().toLower();
        const QStringView value = header.mid(colon + 1);
        bool ok = true;
        // Without a colon, or with nothing before it, there is no name: "# my notes" is noted as
        // skipped.
        if (colon <= 0) {
            ok = false;
        } else if (name == QLatin1String("separator")) {
            headers.m_chSeparator = SeparatorNamed(value);
            // A quote or line end as separator would clash with the reader's own use of these
            // characters.
            if (headers.m_chSeparator.isNull() || headers.m_chSeparator == u'"' ||
                headers.m_chSeparator == u'\r' || headers.m_chSeparator == u'\n') {
                result.m_error = CSetImport::UnknownSeparator;
                result.m_nLine = line;
                return false;
            }
        } else if (name.endsWith(QLatin1String(" column"))) {
            // The file counts columns from 1: "#tags column:5" gives 4. The upper limit bounds the
            // tables that are sized by this number.
            const int column = value.trimmed().toInt(&ok) - 1;
            ok = ok && column >= 0 && column < 1000;
            if (ok && name == QLatin1String("tags column")) {
                headers.m_nTagsColumn = column;
            } else if (ok && (name == QLatin1String("guid column") ||
                              name == QLatin1String("notetype column") ||
                              name == QLatin1String("deck column"))) {
                headers.m_arrOtherColumn.resize(
                    qMax(headers.m_arrOtherColumn.size(), size_t(column) + 1));
                headers.m_arrOtherColumn[size_t(column)] = true;
            } else {
                ok = false;
            }
        } else if (name == QLatin1String("tags")) {
            headers.m_bAllBookmarked = HasBookmarkTag(value);
        } else {
            // These names are recognised, so they are not reported as skipped, but their values
            // have no effect here.
            ok = name == QLatin1String("html") || name == QLatin1String("columns") ||
                 name == QLatin1String("notetype") || name == QLatin1String("deck") ||
                 name == QLatin1String("if matches");
        }
        if (!ok)
            result.m_arrSkippedHeader.push_back(line);
        pos = end;
        // CR LF is passed as one line end, as the reader does, so that line stays right for the
        // records.
        if (pos < text.size() && text[pos] == u'\r')
            ++pos;
        if (pos < text.size() && text[pos] == u'\n')
            ++pos;
        ++line;
    }
    return true;
}

} // namespace

bool IsEmptyQSet(const CQSet &set)
{
    // Only the length counts: a cell holding one space keeps its set, and a bookmark alone does
    // not.
    for (int column = 0; column < kColumnCount; ++column) {
        if (!set.GetText(column).isEmpty())
            return false;
    }
    return true;
}

QByteArray MakeDelimitedSets(const CWorkbook &book, const CSetExportOptions &options)
{
    const bool csv = options.m_format == DelimitedFormat::Csv;
    const QChar separator = csv ? u',' : u'\t';
    CDelimitedWriter writer(separator, csv ? QLatin1StringView("\r\n") : QLatin1StringView("\n"));
    // Only a guess that saves reallocations: the additions leave room for separators, the tag and
    // the line end. Doubled quotes or "<br>" may exceed it, and the text then simply grows.
    qsizetype estimate = 256;
    for (const auto &set : book.GetQSets()) {
        for (const int column : options.m_arrColumn)
            estimate += set->GetText(column).size() + 2;
        estimate += 12;
    }
    writer.Reserve(estimate);

    if (options.m_bFlashcards) {
        // Header lines go through AppendLine because AppendField would quote a leading "#".
        writer.AppendLine(csv ? u"#separator:comma" : u"#separator:tab");
        writer.AppendLine(u"#html:true");
        QString titles = QStringLiteral("#columns:");
        for (const int column : options.m_arrColumn)
            titles += LoadString(kStrFirstColumnTitle + column) + separator;
        titles += QLatin1String("Tags");
        writer.AppendLine(titles);
        // The tags follow the chosen columns, counted from 1: four columns give "#tags column:5",
        // which ReadHeaders turns back into index 4.
        writer.AppendLine(QStringLiteral("#tags column:%1").arg(options.m_arrColumn.size() + 1));
    }
    const bool relink = !options.m_arrLinkOld.isEmpty();
    for (const auto &set : book.GetQSets()) {
        if (options.m_bLeaveOutEmpty && IsEmptyQSet(*set))
            continue;
        for (const int column : options.m_arrColumn) {
            QString text = set->GetText(column);
            if (relink && text.contains(u'<')) {
                // An empty result leaves the cell's text as it was.
                QString relinked = ReplaceLinks(text, options.m_arrLinkOld, options.m_arrLinkNew);
                if (!relinked.isEmpty())
                    text = std::move(relinked);
            }
            if (text.contains(u'\r') || text.contains(u'\n'))
                text = LineBreaksToBr(text);
            // The guard looks at the field as written, after the line breaks became "<br>".
            if (options.m_bEscapeFormulas)
                text = GuardFormula(std::move(text));
            writer.AppendField(text);
        }
        // The field is written even when empty, so that every record has the tags column the
        // header announces.
        if (options.m_bFlashcards)
            writer.AppendField(set->m_bBookmark ? QStringView(u"bookmarked") : QStringView());
        writer.EndRecord();
    }
    QByteArray bytes = csv ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += EncodeUtf8(writer.GetText());
    return bytes;
}

CSetImport ReadDelimitedSets(const QByteArray &bytes, QChar separator,
                             const std::vector<int> &arrColumn, bool bSkipFirstRow)
{
    CSetImport result;
    QString text;
    if (const int badLine = DecodeText(bytes, text)) {
        result.m_error = CSetImport::NotText;
        result.m_nLine = badLine;
        return result;
    }

    qsizetype pos = 0;
    int line = 1;
    CHeaders headers;
    headers.m_chSeparator = separator;
    if (!ReadHeaders(text, pos, line, headers, result))
        return result;

    // Where each field of a record goes: a column, the tags, or nowhere.
    constexpr int kTags = -1;
    // Both marks are negative, so that a target of 0 or more is a real column.
    constexpr int kIgnored = -2;
    std::vector<int> target;
    size_t mapped = 0;
    // Special fields take a place without using up a column. With question and answer wanted and
    // "#tags column:2", field 0 is the question, field 1 the tags and field 2 the answer.
    for (size_t field = 0; mapped < arrColumn.size(); ++field) {
        if (int(field) == headers.m_nTagsColumn)
            target.push_back(kTags);
        else if (field < headers.m_arrOtherColumn.size() && headers.m_arrOtherColumn[field])
            target.push_back(kIgnored);
        else
            target.push_back(arrColumn[mapped++]);
    }
    // The loop stops once all columns are placed, which may be before the tags. With two columns
    // and "#tags column:5" the table grows from 2 to 5 entries: fields 2 and 3 are ignored and
    // field 4 holds the tags.
    if (headers.m_nTagsColumn >= int(target.size())) {
        target.resize(size_t(headers.m_nTagsColumn) + 1, kIgnored);
        target.back() = kTags;
    }

    CDelimitedReader reader(QStringView(text).mid(pos), headers.m_chSeparator, line);
    QStringList fields;
    result.m_arrQSet.reserve(size_t(qMin<qsizetype>(kMaxQSetCount, text.size() / 16 + 16)));
    // The title row is read as a record, not skipped as a line, because a quoted title may contain
    // line breaks.
    if (bSkipFirstRow)
        reader.Next(fields);
    // A blank line is a record of one empty field, so it becomes a set too.
    while (reader.Next(fields)) {
        if (result.m_arrQSet.size() >= size_t(kMaxQSetCount)) {
            // Reading goes on past the limit to count the dropped rows and still find an unclosed
            // quote; only the first dropped row sets the line.
            if (result.m_nDroppedRows++ == 0)
                result.m_nLine = reader.GetLine();
            continue;
        }
        auto set = std::make_unique<CQSet>(QString());
        set->m_bBookmark = headers.m_bAllBookmarked;
        const qsizetype count = qMin(fields.size(), qsizetype(target.size()));
        for (qsizetype i = 0; i < count; ++i) {
            QString &field = fields[i];
            if (target[size_t(i)] == kTags) {
                // A tag can only add the bookmark; it never clears one that a "#tags:" line gave
                // to all sets.
                set->m_bBookmark = set->m_bBookmark || HasBookmarkTag(field);
            } else if (target[size_t(i)] >= 0) {
                if (!field.isEmpty() && IsBlankCell(field))
                    field.clear();
                // The values of arrColumn index this table, so its order must be that of the
                // column numbers and each value must be below kColumnCount.
                QString *cell[kColumnCount] = {&set->m_strQuestion, &set->m_strAnswer,
                                               &set->m_strHint, &set->m_strSupplement};
                *cell[target[size_t(i)]] = std::move(field);
            }
        }
        result.m_arrQSet.push_back(std::move(set));
    }
    // An unclosed quote outranks dropped rows and replaces their line number. The sets read before
    // it stay in the result; the broken record is not added.
    if (reader.HasUnterminatedQuote()) {
        result.m_error = CSetImport::UnterminatedQuote;
        result.m_nLine = reader.GetLine();
    } else if (result.m_nDroppedRows > 0) {
        result.m_error = CSetImport::TooManyRows;
    }
    return result;
}
