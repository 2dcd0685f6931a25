// Reading a workbook file: the zip preparation, the decoding and the line format.
#include "workbook/workbook.h"

#include "platform/errortext.h"
#include "platform/frametitle.h"
#include "platform/pathutil.h"
#include "platform/strings.h"
#include "text/htmlscan.h"
#include "text/textmatch.h"
#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStrNoIndexHtml = 5303;

// needle in text at or after from (exact); -1 when none. Jumps between occurrences of the
// needle's first character, which is far quicker on large texts than a general search.
qsizetype FindExact(QStringView text, qsizetype from, QStringView needle)
{
    const qsizetype last = text.size() - needle.size();
    for (qsizetype at = text.indexOf(needle.front(), from); at >= 0 && at <= last;
         at = text.indexOf(needle.front(), at + 1)) {
        if (text.mid(at, needle.size()) == needle)
            return at;
    }
    return -1;
}

// The whole file; others may go on reading and writing it meanwhile. The bytes are read
// straight into the buffer, which is sized from the file and grows if the file does.
QByteArray ReadWholeFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw CFileException(path, errno);
    struct stat st;
    QByteArray bytes;
    bytes.resize(::fstat(fd, &st) == 0 && st.st_size > 0 ? qsizetype(st.st_size) + 1 : 4096);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw CFileException(path, error);
        }
        if (n == 0)
            break;
        size += n;
    }
    ::close(fd);
    bytes.truncate(size);
    return bytes;
}

// 0-based numbers of the bookmarked sets, as flags per set index below the limit.
std::vector<char> ReadBookmarks(const QString &text)
{
    std::vector<char> marks;
    static constexpr QStringView kStart = u"<!-- bookmark=";
    const qsizetype start = FindExact(text, 0, kStart);
    if (start < 0)
        return marks;
    const qsizetype from = start + kStart.size();
    const qsizetype end = FindExact(text, from, u"-->");
    if (end < 0)
        return marks;
    std::vector<qint64> indexes;
    for (QStringView piece : QStringView(text).mid(from, end - from).split(u',')) {
        if (piece.isEmpty())
            continue;
        // Compared before the step to an index, as the number may be the smallest long.
        const qint64 number = LeadingNumber(piece);
        if (number >= 1 && number <= kMaxQSetCount)
            indexes.push_back(number - 1);
    }
    if (indexes.empty())
        return marks;
    marks.assign(size_t(*std::max_element(indexes.begin(), indexes.end())) + 1, 0);
    for (const qint64 index : indexes)
        marks[size_t(index)] = 1;
    return marks;
}

// Removes every complete "<!--" ... "-->" comment; an unclosed one cuts the text there.
// The text is compacted in place, since it can be large.
void RemoveComments(QString &text)
{
    qsizetype start = FindExact(text, 0, u"<!--");
    if (start < 0)
        return;
    QChar *data = text.data();
    qsizetype write = start;
    for (;;) {
        const qsizetype end = FindExact(text, start + 4, u"-->");
        if (end < 0)
            break;
        // After a removal the search goes on where the comment began, which in the
        // remaining text is just after its end.
        const qsizetype pos = end + 3;
        start = FindExact(text, pos, u"<!--");
        const qsizetype keep = (start < 0 ? text.size() : start) - pos;
        std::memmove(data + write, data + pos, size_t(keep) * sizeof(QChar));
        write += keep;
        if (start < 0)
            break;
    }
    text.truncate(write);
}

// The first tag-like pattern ("<...", ASCII case ignored) at or after from; -1 when none.
// Jumps from one "<" to the next, which is what makes large texts quick to scan.
qsizetype FindTagNoCase(QStringView text, qsizetype from, QLatin1StringView pattern)
{
    for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
        if (at + pattern.size() > text.size())
            return -1;
        if (EqualsNoCaseAscii(text.mid(at, pattern.size()), pattern))
            return at;
    }
    return -1;
}

void RemoveHead(QString &text)
{
    const qsizetype head = FindTagNoCase(text, 0, QLatin1StringView("<head>"));
    if (head < 0)
        return;
    const qsizetype end = FindTagNoCase(text, head + 6, QLatin1StringView("</head>"));
    if (end >= 0)
        text.remove(head, end + 7 - head);
}

bool TrimTrailingWhiteSpace(QStringView &line)
{
    const qsizetype size = line.size();
    while (!line.isEmpty() && IsWhiteSpace(line.last()))
        line.chop(1);
    return line.size() != size;
}

// One line of the file as a cell text: "<br>" at the end dropped, the others as CR LF,
// white space before line breaks and at the end removed.
// bMayHoldBreaks: the line may contain a lone CR or LF (only in files that mix line ends).
QString CleanLine(QStringView line, bool bMayHoldBreaks)
{
    static const QLatin1StringView kBr("<br>");
    TrimTrailingWhiteSpace(line);
    if (line.size() >= 4 && EqualsNoCaseAscii(line.right(4), kBr)) {
        line.chop(4);
        TrimTrailingWhiteSpace(line);
    }
    qsizetype br = FindTagNoCase(line, 0, kBr);
    if (br < 0) {
        // Most lines hold no line break at all; then the trimming is already complete.
        if (!bMayHoldBreaks || (!line.contains(u'\n') && !line.contains(u'\r')))
            return line.toString();
        QString value = line.toString();
        TrimBeforeBreaks(value);
        return value;
    }
    QString value;
    value.reserve(line.size() + 8);
    qsizetype pos = 0;
    while (br >= 0) {
        value.append(line.mid(pos, br - pos));
        value.append(QLatin1String("\r\n"));
        pos = br + 4;
        br = FindTagNoCase(line, pos, kBr);
    }
    value.append(line.mid(pos));
    TrimBeforeBreaks(value);
    return value;
}

// Finds the ends of lines: a CR LF pair while one follows anywhere; once none is left, a
// lone CR, and once none of those is left either, a lone LF.
class CLineSplitter
{
public:
    explicit CLineSplitter(const QString &text) : m_text(text) {}

    // The next line from pos; false (and the rest of the text as line) at the end.
    bool Next(qsizetype &pos, QStringView &line)
    {
        if (!m_bNoCrLf && m_nCrLf < pos) {
            m_nCrLf = FindExact(m_text, pos, u"\r\n");
            m_bNoCrLf = m_nCrLf < 0;
        }
        if (!m_bNoCrLf)
            return Take(pos, m_nCrLf, 2, line);
        if (!m_bNoCr && m_nCr < pos) {
            m_nCr = m_text.indexOf(u'\r', pos);
            m_bNoCr = m_nCr < 0;
        }
        if (!m_bNoCr)
            return Take(pos, m_nCr, 1, line);
        if (!m_bNoLf && m_nLf < pos) {
            m_nLf = m_text.indexOf(u'\n', pos);
            m_bNoLf = m_nLf < 0;
        }
        if (!m_bNoLf)
            return Take(pos, m_nLf, 1, line);
        line = QStringView(m_text).mid(pos);
        pos = m_text.size();
        return false;
    }

    // Lines ended by CR LF may hold a lone CR or LF, lines ended by CR a lone LF; once only
    // LF ends lines, there is no CR left, so lines hold neither.
    bool LinesMayHoldBreaks() const { return !m_bNoCrLf || !m_bNoCr; }

private:
    bool Take(qsizetype &pos, qsizetype end, qsizetype breakLength, QStringView &line)
    {
        line = QStringView(m_text).mid(pos, end - pos);
        pos = end + breakLength;
        return true;
    }

    const QString &m_text;
    qsizetype m_nCrLf = -1;
    qsizetype m_nCr = -1;
    qsizetype m_nLf = -1;
    bool m_bNoCrLf = false;
    bool m_bNoCr = false;
    bool m_bNoLf = false;
};

} // namespace

QString CleanWorkbookLine(QStringView line)
{
    return CleanLine(line, true);
}

QString DecodeWorkbookBytes(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const void *zero = std::memchr(data, 0, size_t(bytes.size()));
    const qsizetype size = zero ? static_cast<const char *>(zero) - data : bytes.size();
    // QString::fromUtf8 drops a leading byte order mark by itself; it is kept here, since
    // preparing the text removes exactly one.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(data, size));
}

CWorkbookText PrepareWorkbookText(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    CWorkbookText prepared;
    prepared.m_arrBookmark = ReadBookmarks(text);
    RemoveComments(text);
    RemoveHead(text);
    prepared.m_strText = std::move(text);
    return prepared;
}

void SplitWorkbookText(const CWorkbookText &prepared, std::vector<std::unique_ptr<CQSet>> &arrQSet)
{
    const QString &text = prepared.m_strText;
    const std::vector<char> &marks = prepared.m_arrBookmark;
    // A set takes two lines at least; reserving avoids regrowing a large array.
    arrQSet.reserve(arrQSet.size() + size_t(qMin<qsizetype>(kMaxQSetCount, text.size() / 24 + 16)));

    CLineSplitter splitter(text);
    qsizetype pos = 0;
    int field = 0;
    std::unique_ptr<CQSet> current;
    bool atEnd = false;
    for (;;) {
        QString value;
        if (!atEnd) {
            QStringView line;
            atEnd = !splitter.Next(pos, line);
            value = CleanLine(line, splitter.LinesMayHoldBreaks());
        }
        if (!value.isEmpty()) {
            if (value == QLatin1String("--"))
                value.clear();
            switch (field) {
            case 0:
                current = std::make_unique<CQSet>(value);
                break;
            case 1:
                current->m_strAnswer = value;
                break;
            case 2:
                current->m_strHint = value;
                break;
            case 3:
                current->m_strSupplement = value;
                break;
            default:
                break;
            }
            ++field;
            continue;
        }
        if (current) {
            const size_t index = arrQSet.size();
            current->m_bBookmark = index < marks.size() && marks[index];
            arrQSet.push_back(std::exchange(current, nullptr));
            if (arrQSet.size() >= size_t(kMaxQSetCount))
                return;
            field = 0;
        }
        if (atEnd)
            return;
    }
}

void ParseWorkbookText(QString text, std::vector<std::unique_ptr<CQSet>> &arrQSet)
{
    SplitWorkbookText(PrepareWorkbookText(std::move(text)), arrQSet);
}

bool CWorkbook::Load(QString &strError)
{
    const bool zip =
        m_strPath.size() >= 4 && m_strPath.right(4).compare(u".zip", Qt::CaseInsensitive) == 0;
    if (zip) {
        if (!PrepareWorkFolder(true, strError))
            return false;
        if (!ExtractArchive(m_strPath, GetWorkFolder(), strError))
            return false;
        if (!QFileInfo(GetWorkFolder() + QStringLiteral("index.html")).isFile()) {
            strError = LoadString(kStrNoIndexHtml);
            return false;
        }
    }
    try {
        // The text is read and prepared before the old sets go, so that freeing them
        // does not interleave with the large allocations of reading. Nothing can observe
        // the difference: a failure leaves no sets either way.
        const CWorkbookText prepared =
            PrepareWorkbookText(DecodeWorkbookBytes(ReadWholeFile(GetBodyPath())));
        RemoveAll();
        SplitWorkbookText(prepared, m_arrQSet);
    } catch (const std::exception &e) {
        RemoveAll();
        strError = QStringLiteral("Workbook load error\n") + GetExceptionText(e);
        return false;
    }
    MarkFreshContent();
    m_strHtmlFolder = zip ? QString() : PathFolderOf(m_strPath);
    return true;
}
