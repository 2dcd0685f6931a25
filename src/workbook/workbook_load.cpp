// Reading a workbook file: the zip preparation, the decoding and the line format.
#include "workbook/workbook.h"

#include "platform/errortext.h"
#include "platform/pathutil.h"
#include "platform/strings.h"
#include "text/htmlscan.h"
#include "text/textarena.h"
#include "text/textmatch.h"
#include "text/utf8.h"
#include "workbook/qsetblocks.h"
#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStrNoIndexHtml = 5303;

// The reading steps run alike on decoded text (char16_t) and on the UTF-8 bytes of a file
// (char): every mark they look for is ASCII, an ASCII byte never stands inside the UTF-8 form
// of another character, and the decoder never takes an ASCII byte into a malformed sequence.
// So the marks fall at the same places in both, and the bytes between two ASCII characters
// decode to exactly the characters between them in the decoded text.
template <typename Unit> using TextView = std::basic_string_view<Unit>;

qsizetype FindUnit(std::string_view text, qsizetype from, char ch)
{
    if (from >= qsizetype(text.size()))
        return -1;
    const void *found = std::memchr(text.data() + from, ch, text.size() - size_t(from));
    return found ? static_cast<const char *>(found) - text.data() : -1;
}

qsizetype FindUnit(std::u16string_view text, qsizetype from, char16_t ch)
{
    return QStringView(text.data(), qsizetype(text.size())).indexOf(QChar(ch), from);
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

template <typename Unit> Unit ToLowerAscii(Unit ch)
{
    return ch >= Unit('A') && ch <= Unit('Z') ? Unit(ch + 0x20) : ch;
}

// needle in bytes at or after from; -1 when none. Jumps with memchr between occurrences of
// one byte of the needle and compares the rest there, which costs less per call than a
// general search, both on the short distance to a line end and across a whole file. The
// byte is the first, which is rare in text ("\r" of a line end in a file of LF line ends,
// "-" of "-->"), except for tags: "<" begins every "<br>" of a saved file, their second
// byte is rarer.
qsizetype FindBytes(std::string_view text, qsizetype from, std::string_view needle)
{
    if (from >= qsizetype(text.size()))
        return -1;
    if (needle.size() < 2) {
        const void *found =
            memmem(text.data() + from, text.size() - size_t(from), needle.data(), needle.size());
        return found ? static_cast<const char *>(found) - text.data() : -1;
    }
    const size_t key = needle[0] == '<' ? 1 : 0;
    const char *data = text.data();
    const char *end = data + text.size();
    for (const char *p = data + from + key; p < end;) {
        const void *hit = memchr(p, needle[key], size_t(end - p));
        if (!hit)
            return -1;
        const char *start = static_cast<const char *>(hit) - key;
        if (size_t(end - start) < needle.size())
            return -1;
        if (std::memcmp(start, needle.data(), needle.size()) == 0)
            return start - data;
        p = start + key + 1;
    }
    return -1;
}

// needle (ASCII) in text at or after from, exactly; -1 when none. Text jumps between
// occurrences of the needle's first character, which is far quicker on large texts than a
// general search.
template <typename Unit>
qsizetype FindExact(TextView<Unit> text, qsizetype from, std::string_view needle)
{
    if constexpr (std::is_same_v<Unit, char>) {
        return FindBytes(text, from, needle);
    } else {
        const qsizetype last = qsizetype(text.size()) - qsizetype(needle.size());
        for (qsizetype at = FindUnit(text, from, Unit(needle.front())); at >= 0 && at <= last;
             at = FindUnit(text, at + 1, Unit(needle.front()))) {
            if (std::equal(needle.begin() + 1, needle.end(), text.begin() + at + 1,
                           [](char a, Unit b) { return Unit(a) == b; }))
                return at;
        }
        return -1;
    }
}

// The next "<" at or after from that may start pattern; -1 when none. Bytes jump between
// the pattern's first two characters in either case, since a saved file has a "<" (of
// "<br>") on every line; text jumps from one "<" to the next.
template <typename Unit>
qsizetype FindTagStart(TextView<Unit> text, qsizetype from, std::string_view pattern)
{
    if constexpr (std::is_same_v<Unit, char>) {
        const char lower = pattern[1];
        const char upper = lower >= 'a' && lower <= 'z' ? char(lower - 0x20) : lower;
        const char lowerPair[] = {'<', lower};
        const char upperPair[] = {'<', upper};
        const qsizetype atLower = FindBytes(text, from, std::string_view(lowerPair, 2));
        if (upper == lower)
            return atLower;
        // The other case only matters before the first of this one.
        const std::string_view before = atLower < 0 ? text : text.substr(0, size_t(atLower) + 1);
        const qsizetype atUpper = FindBytes(before, from, std::string_view(upperPair, 2));
        return atUpper < 0 ? atLower : atUpper;
    } else {
        return FindUnit(text, from, Unit('<'));
    }
}

// The first tag-like pattern (lower-case ASCII, starting with "<" and one more character;
// ASCII case ignored in text) at or after from; -1 when none.
template <typename Unit>
qsizetype FindTagNoCase(TextView<Unit> text, qsizetype from, std::string_view pattern)
{
    const qsizetype last = qsizetype(text.size()) - qsizetype(pattern.size());
    for (qsizetype at = FindTagStart(text, from, pattern); at >= 0;
         at = FindTagStart(text, at + 1, pattern)) {
        if (at > last)
            return -1;
        if (std::equal(pattern.begin() + 1, pattern.end(), text.begin() + at + 1,
                       [](char a, Unit b) { return Unit(a) == ToLowerAscii(b); }))
            return at;
    }
    return -1;
}

QByteArrayView ViewOfBytes(std::string_view bytes)
{
    return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
}

TextView<char16_t> ViewOf(QStringView text)
{
    return TextView<char16_t>(text.utf16(), size_t(text.size()));
}

// UTF-8 as the reader decodes it: malformed sequences become U+FFFD, and a byte order mark
// stays a character (the reader removes the first one itself). The reader of decoded text
// takes Qt's converter itself, so that the tests compare the byte reader with it.
QString ConvertUtf8(std::string_view bytes, bool bWithQt)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    const QChar *end =
        bWithQt ? DecodeUtf8WithConverter(text.data(), view) : DecodeUtf8(text.data(), view);
    text.truncate(end - text.constData());
    return text;
}

QString TextOf(std::string_view bytes)
{
    return ConvertUtf8(bytes, false);
}

QString TextOf(std::u16string_view text)
{
    return QStringView(text.data(), qsizetype(text.size())).toString();
}

constexpr std::string_view kBookmarkStart = "<!-- bookmark=";

// 0-based numbers of the bookmarked sets, as flags per set index below the limit, from the
// first "<!-- bookmark=" of text, at start (-1 for none).
template <typename Unit> std::vector<char> ReadBookmarks(TextView<Unit> text, qsizetype start)
{
    std::vector<char> marks;
    if (start < 0)
        return marks;
    const qsizetype from = start + qsizetype(kBookmarkStart.size());
    const qsizetype end = FindExact(text, from, "-->");
    if (end < 0)
        return marks;
    const QString list = TextOf(text.substr(size_t(from), size_t(end - from)));
    std::vector<qint64> indexes;
    for (QStringView piece : QStringView(list).split(u',')) {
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

// Where removed text joined what stood before and after it. Bytes that meet there are
// decoded apart, as they were before the removal: a malformed sequence must not become a
// character with the bytes after a comment.
using JointList = std::vector<qsizetype>;

void AddJoint(JointList *joints, qsizetype at)
{
    if (joints && (joints->empty() || joints->back() != at))
        joints->push_back(at);
}

// Pieces of a text to remove, [first, second), in order and apart.
using RangeList = std::vector<std::pair<qsizetype, qsizetype>>;

// Removes the ranges from the text at data (size units), which then starts at data and has
// size units. The text left joins up in place: either what follows the first range moves
// down or what precedes the last one moves up and the text starts later, whichever moves
// less. The comments and the head block stand at the top of a saved file, so the removals
// of a large file cost little.
template <typename Unit> void CutRanges(Unit *&data, qsizetype &size, const RangeList &ranges)
{
    if (ranges.empty())
        return;
    qsizetype removed = 0;
    for (const auto &[first, second] : ranges)
        removed += second - first;
    const qsizetype keptBeforeLast = ranges.back().second - removed;
    const qsizetype keptAfterFirst = size - ranges.front().first - removed;
    if (keptAfterFirst <= keptBeforeLast) {
        qsizetype write = ranges.front().first;
        for (size_t i = 0; i < ranges.size(); ++i) {
            const qsizetype from = ranges[i].second;
            const qsizetype to = i + 1 < ranges.size() ? ranges[i + 1].first : size;
            std::memmove(data + write, data + from, size_t(to - from) * sizeof(Unit));
            write += to - from;
        }
    } else {
        qsizetype write = ranges.back().second;
        for (size_t i = ranges.size(); i-- > 0;) {
            const qsizetype from = i > 0 ? ranges[i - 1].second : 0;
            const qsizetype to = ranges[i].first;
            write -= to - from;
            std::memmove(data + write, data + from, size_t(to - from) * sizeof(Unit));
        }
        data += removed;
    }
    size -= removed;
}

// The comments of a text: every complete "<!--" ... "-->", and an unclosed one, which cuts
// the text there (then the last range, to the end of the text).
struct CComments
{
    RangeList m_ranges;
    bool m_bCut = false;
    // The first "<!-- bookmark=" of the text, -1 for none. Looked for in the comments only,
    // which finds the same: the mark begins with "<!--", which outside a comment starts one,
    // and no "-->" can begin inside the mark, so it cannot reach past a comment's end.
    qsizetype m_nBookmarkAt = -1;
};

template <typename Unit> CComments FindComments(TextView<Unit> text)
{
    CComments comments;
    for (qsizetype start = FindExact(text, 0, "<!--"); start >= 0;) {
        const qsizetype end = FindExact(text, start + 4, "-->");
        comments.m_bCut = end < 0;
        const qsizetype stop = comments.m_bCut ? qsizetype(text.size()) : end + 3;
        comments.m_ranges.emplace_back(start, stop);
        if (comments.m_nBookmarkAt < 0)
            comments.m_nBookmarkAt = FindExact(text.substr(0, size_t(stop)), start, kBookmarkStart);
        if (comments.m_bCut)
            break;
        start = FindExact(text, stop, "<!--");
    }
    return comments;
}

// Removes the comments found in the text at data.
template <typename Unit>
void RemoveComments(Unit *&data, qsizetype &size, const CComments &comments, JointList *joints)
{
    // The text joins where each complete comment was.
    const RangeList &ranges = comments.m_ranges;
    qsizetype removed = 0;
    for (size_t i = 0; i < ranges.size() - (comments.m_bCut ? 1 : 0); ++i) {
        AddJoint(joints, ranges[i].first - removed);
        removed += ranges[i].second - ranges[i].first;
    }
    CutRanges(data, size, ranges);
}

// Removes the first "<head>" ... "</head>" block; joints after it move along.
template <typename Unit> void RemoveHead(Unit *&data, qsizetype &size, JointList *joints)
{
    const TextView<Unit> text(data, size_t(size));
    const qsizetype head = FindTagNoCase(text, 0, "<head>");
    if (head < 0)
        return;
    const qsizetype end = FindTagNoCase(text, head + 6, "</head>");
    if (end < 0)
        return;
    const qsizetype tail = end + 7;
    CutRanges(data, size, RangeList{{head, tail}});
    if (!joints)
        return;
    JointList result;
    result.reserve(joints->size() + 1);
    for (const qsizetype joint : *joints) {
        if (joint < head)
            AddJoint(&result, joint);
    }
    AddJoint(&result, head);
    for (const qsizetype joint : *joints) {
        if (joint >= tail) // those inside the block went with it
            AddJoint(&result, joint - (tail - head));
    }
    joints->swap(result);
}

// Whether line holds a "<" (bTag), and a CR or LF (bBreak); one pass over the line, eight
// units at a time where the processor allows, for less than a search for each.
void FindTagOrBreak(QStringView line, bool &bTag, bool &bBreak)
{
    const char16_t *unit = line.utf16();
    const char16_t *const end = unit + line.size();
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi16('<');
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    __m128i tags = _mm_setzero_si128();
    __m128i breaks = _mm_setzero_si128();
    for (; end - unit >= 8; unit += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(unit));
        tags = _mm_or_si128(tags, _mm_cmpeq_epi16(block, lt));
        breaks = _mm_or_si128(breaks,
                              _mm_or_si128(_mm_cmpeq_epi16(block, cr), _mm_cmpeq_epi16(block, lf)));
    }
    bTag = _mm_movemask_epi8(tags) != 0;
    bBreak = _mm_movemask_epi8(breaks) != 0;
#endif
    for (; unit < end; ++unit) {
        bTag |= *unit == u'<';
        bBreak |= *unit == u'\r' || *unit == u'\n';
    }
}

// Whether line ends with "<br>", ASCII case ignored.
bool EndsWithBr(QStringView line)
{
    if (line.size() < 4)
        return false;
    const QChar *tail = line.end() - 4;
    // Only 'B' and 'b' give 'b' with the 0x20 bit set, only 'R' and 'r' give 'r'.
    return tail[0] == u'<' && (tail[1].unicode() | 0x20) == u'b' &&
           (tail[2].unicode() | 0x20) == u'r' && tail[3] == u'>';
}

bool TrimTrailingWhiteSpace(QStringView &line)
{
    const qsizetype size = line.size();
    while (!line.isEmpty() && IsWhiteSpace(line.last()))
        line.chop(1);
    return line.size() != size;
}

// A cell text is one line of the file with "<br>" at the end dropped, the others as CR LF,
// white space before line breaks and at the end removed.
// The first step: line trimmed at its end (white space, a "<br>", white space); true when
// the rest of the line needs CleanInPlace. bMayHoldBreaks: the line may contain a lone CR
// or LF (only in files that mix line ends).
bool TrimLineEnd(QStringView &line, bool bMayHoldBreaks)
{
    TrimTrailingWhiteSpace(line);
    if (EndsWithBr(line)) {
        line.chop(4);
        TrimTrailingWhiteSpace(line);
    }
    // Most lines hold neither a tag nor a line break; then the trimming is already complete.
    bool bTag = false;
    bool bBreak = false;
    FindTagOrBreak(line, bTag, bBreak);
    return bTag || (bMayHoldBreaks && bBreak);
}

// The rest of the cleaning, in one pass over a trimmed line at data, which it rewrites in
// place (the result is never longer, and never written ahead of what is read); returns the
// cell's size. Each "<br>" becomes CR LF, white space before a line break goes as the break
// is written, and white space at the end goes last. (A line that may not hold a lone CR or
// LF holds none, so every CR and LF met is a break of the cell.)
qsizetype CleanInPlace(char16_t *data, qsizetype size)
{
    char16_t *const begin = data;
    char16_t *out = begin;
    const auto dropSpaceBeforeBreak = [&] {
        while (out > begin && out[-1] != u'\r' && out[-1] != u'\n' && IsWhiteSpace(out[-1]))
            --out;
    };
    const char16_t *in = data;
    const char16_t *const end = in + size;
    while (in < end) {
        if (*in == u'<' && end - in >= 4 && (in[1] | 0x20) == u'b' && (in[2] | 0x20) == u'r' &&
            in[3] == u'>') {
            dropSpaceBeforeBreak();
            *out++ = u'\r';
            *out++ = u'\n';
            in += 4;
            continue;
        }
        if (*in == u'\r' || *in == u'\n')
            dropSpaceBeforeBreak();
        *out++ = *in++;
    }
    while (out > begin && IsWhiteSpace(out[-1]))
        --out;
    return out - begin;
}

// One line of the file as a cell text, in a string of its own.
QString CleanLine(QStringView line, bool bMayHoldBreaks)
{
    const bool bRest = TrimLineEnd(line, bMayHoldBreaks);
    QString value = line.toString();
    if (bRest)
        value.truncate(CleanInPlace(reinterpret_cast<char16_t *>(value.data()), value.size()));
    return value;
}

// The last CR LF and the last CR of a file's bytes (-1 for none). A splitter that knows them
// never searches past the end of the line it reads: after them there is no CR LF (or CR)
// to look for, and before them the next one ends the line.
struct CLastBreaks
{
    qsizetype m_nCrLf = -1;
    qsizetype m_nCr = -1;

    static CLastBreaks Of(std::string_view text)
    {
        const auto lastCrBefore = [&](size_t end) -> qsizetype {
            const void *found = memrchr(text.data(), '\r', end);
            return found ? static_cast<const char *>(found) - text.data() : -1;
        };
        CLastBreaks last;
        last.m_nCr = lastCrBefore(text.size());
        last.m_nCrLf = last.m_nCr;
        while (last.m_nCrLf >= 0 &&
               (size_t(last.m_nCrLf) + 1 >= text.size() || text[size_t(last.m_nCrLf) + 1] != '\n'))
            last.m_nCrLf = lastCrBefore(size_t(last.m_nCrLf));
        return last;
    }
};

// Finds the ends of lines: a CR LF pair while one follows anywhere; once none is left, a
// lone CR, and once none of those is left either, a lone LF. Started at the start of any
// line, it finds the same lines from there on as when started at the beginning.
template <typename Unit> class CLineSplitter
{
public:
    // pLast, if given, holds the last CR LF and CR of a file's bytes (and outlives this).
    CLineSplitter(TextView<Unit> text, const CLastBreaks *pLast) : m_text(text), m_pLast(pLast) {}

    // The line [start, end) from pos; false (and the rest of the text as line) at the end.
    bool Next(qsizetype &pos, qsizetype &start, qsizetype &end)
    {
        start = pos;
        if (!m_bNoCrLf && m_nCrLf < pos) {
            m_bNoCrLf = m_pLast && pos > m_pLast->m_nCrLf;
            if (!m_bNoCrLf) {
                m_nCrLf = FindExact(m_text, pos, "\r\n");
                m_bNoCrLf = m_nCrLf < 0;
            }
        }
        if (!m_bNoCrLf)
            return Take(pos, end, m_nCrLf, 2);
        if (!m_bNoCr && m_nCr < pos) {
            m_bNoCr = m_pLast && pos > m_pLast->m_nCr;
            if (!m_bNoCr) {
                m_nCr = FindUnit(m_text, pos, Unit('\r'));
                m_bNoCr = m_nCr < 0;
            }
        }
        if (!m_bNoCr)
            return Take(pos, end, m_nCr, 1);
        if (!m_bNoLf && m_nLf < pos) {
            m_nLf = FindUnit(m_text, pos, Unit('\n'));
            m_bNoLf = m_nLf < 0;
        }
        if (!m_bNoLf)
            return Take(pos, end, m_nLf, 1);
        end = pos = qsizetype(m_text.size());
        return false;
    }

    // Lines ended by CR LF may hold a lone CR or LF, lines ended by CR a lone LF; once only
    // LF ends lines, there is no CR left, so lines hold neither.
    bool LinesMayHoldBreaks() const { return !m_bNoCrLf || !m_bNoCr; }

private:
    static bool Take(qsizetype &pos, qsizetype &end, qsizetype lineEnd, qsizetype breakLength)
    {
        end = lineEnd;
        pos = lineEnd + breakLength;
        return true;
    }

    TextView<Unit> m_text;
    const CLastBreaks *m_pLast = nullptr;
    qsizetype m_nCrLf = -1;
    qsizetype m_nCr = -1;
    qsizetype m_nLf = -1;
    bool m_bNoCrLf = false;
    bool m_bNoCr = false;
    bool m_bNoLf = false;
};

using QSetArray = std::vector<std::unique_ptr<CQSet>>;

// The lines of text from pos (the start of a line, where no set is under construction) as
// question sets made in blocks and appended to arrQSet; stops at the end, at the largest
// number of sets, or at the first set boundary at or after stop. fnCell(start, end,
// bMayHoldBreaks) gives the cleaned cell text of a line. pLast, if given, holds the text's
// last line breaks.
template <typename Unit, typename FnCell>
void SplitLines(TextView<Unit> text, qsizetype pos, qsizetype stop, FnCell &&fnCell,
                CQSetBlocks &blocks, QSetArray &arrQSet, const CLastBreaks *pLast = nullptr)
{
    CLineSplitter<Unit> splitter(text, pLast);
    int field = 0;
    std::unique_ptr<CQSet> current;
    bool atEnd = pos >= stop;
    // The cell is built straight in value: a move from a returned temporary would read it
    // back before its stores complete, which costs more than the rest of a short line.
    const auto nextCell = [&]() -> QString {
        if (atEnd)
            return QString();
        qsizetype start = 0;
        qsizetype end = 0;
        atEnd = !splitter.Next(pos, start, end);
        return fnCell(start, end, splitter.LinesMayHoldBreaks());
    };
    for (;;) {
        QString value = nextCell();
        if (!value.isEmpty()) {
            if (value == QLatin1String("--"))
                value.clear();
            switch (field) {
            case 0:
                current = blocks.Make(std::move(value));
                break;
            case 1:
                current->m_strAnswer = std::move(value);
                break;
            case 2:
                current->m_strHint = std::move(value);
                break;
            case 3:
                current->m_strSupplement = std::move(value);
                break;
            default:
                break;
            }
            ++field;
            continue;
        }
        if (current) {
            arrQSet.push_back(std::exchange(current, nullptr));
            if (arrQSet.size() >= size_t(kMaxQSetCount))
                return;
            field = 0;
        }
        if (atEnd || pos >= stop)
            return;
    }
}

// Marks the new sets, from index first on, that the bookmark flags name (indexes count from
// the start of arrQSet). Sets are read unmarked, so only the marked ones are visited.
void ApplyBookmarks(QSetArray &arrQSet, size_t first, const std::vector<char> &marks)
{
    for (size_t index = first; index < arrQSet.size() && index < marks.size(); ++index) {
        if (marks[index])
            arrQSet[index]->m_bBookmark = true;
    }
}

// A set takes two lines at least; reserving avoids regrowing a large array.
void ReserveSets(QSetArray &arrQSet, qsizetype textSize)
{
    arrQSet.reserve(arrQSet.size() + size_t(qMin<qsizetype>(kMaxQSetCount, textSize / 24 + 16)));
}

// The body's bytes after the steps before the split: cut at a zero byte, without the byte
// order mark, comments and head block; with the bookmarks and the joints of the removals.
struct CWorkbookBytes
{
    QByteArray m_bytes;
    qsizetype m_nStart = 0; // past the byte order mark and what the removals moved up
    JointList m_arrJoint;
    std::vector<char> m_arrBookmark;

    std::string_view View() const
    {
        return std::string_view(m_bytes.constData() + m_nStart, size_t(m_bytes.size() - m_nStart));
    }
};

CWorkbookBytes PrepareWorkbookBytes(QByteArray bytes)
{
    CWorkbookBytes prepared;
    const void *zero = std::memchr(bytes.constData(), 0, size_t(bytes.size()));
    if (zero)
        bytes.truncate(static_cast<const char *>(zero) - bytes.constData());
    // Only a complete U+FEFF is the mark; a malformed start decodes to U+FFFD.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        prepared.m_nStart = 3;
    char *data = bytes.data() + prepared.m_nStart;
    qsizetype size = bytes.size() - prepared.m_nStart;
    const TextView<char> text(data, size_t(size));
    const CComments comments = FindComments(text);
    prepared.m_arrBookmark = ReadBookmarks(text, comments.m_nBookmarkAt);
    RemoveComments(data, size, comments, &prepared.m_arrJoint);
    RemoveHead(data, size, &prepared.m_arrJoint);
    prepared.m_nStart = data - bytes.constData();
    bytes.truncate(prepared.m_nStart + size);
    prepared.m_bytes = std::move(bytes);
    return prepared;
}

// Gives the pages of a file's bytes that reading has passed back to the system as it goes,
// so that a large file and the sets read from it are never both held in full. Only pages
// wholly inside the reader's own part go (a page shared with the part before or after is
// kept), and nothing reads them again: lines are read forward.
class CBytesReleaser
{
public:
    CBytesReleaser(const char *base, qsizetype partStart)
        : m_base(base), m_nNext(PageUp(reinterpret_cast<uintptr_t>(base + partStart)))
    {
    }

    // Every byte before pos has been read for the last time.
    void Passed(qsizetype pos)
    {
        const uintptr_t end = PageDown(reinterpret_cast<uintptr_t>(m_base + pos));
        if (end < m_nNext + kStep)
            return;
        // The reading goes on whether or not the system takes the pages back.
        madvise(reinterpret_cast<void *>(m_nNext), end - m_nNext, MADV_DONTNEED);
        m_nNext = end;
    }

private:
    static constexpr uintptr_t kStep = 256 << 10;
    static uintptr_t PageSize()
    {
        static const uintptr_t size = uintptr_t(sysconf(_SC_PAGESIZE));
        return size;
    }
    // Page sizes are powers of two: a mask, not a division for every line.
    static uintptr_t PageDown(uintptr_t at) { return at & ~(PageSize() - 1); }
    static uintptr_t PageUp(uintptr_t at) { return PageDown(at + PageSize() - 1); }

    const char *m_base;
    uintptr_t m_nNext; // the first page not given back
};

// Decodes the lines of prepared bytes one by one. A decoder given an arena decodes each line
// straight into it and cleans it there, so that a cell's text is written once and not
// allocated on its own; longer lines, and the lines of a decoder without an arena, are
// decoded into a buffer kept between them and each cell is built from there at its size.
class CLineDecoder
{
public:
    explicit CLineDecoder(const CWorkbookBytes &prepared) : m_prepared(prepared) {}
    // A decoder into arena that also gives back the bytes it has passed, from the start of
    // its part on.
    CLineDecoder(const CWorkbookBytes &prepared, qsizetype partStart, CTextArena &arena)
        : m_prepared(prepared), m_releaser(std::in_place, prepared.View().data(), partStart),
          m_pArena(&arena)
    {
    }

    QString operator()(qsizetype start, qsizetype end, bool bMayHoldBreaks)
    {
        // A line decodes to at most as many units as it has bytes.
        const qsizetype length = end - start;
        const bool bInArena = m_pArena && length <= CTextArena::kMaxTextUnits;
        QChar *const begin =
            bInArena ? reinterpret_cast<QChar *>(m_pArena->Reserve(length)) : BufferOf(length);
        const QStringView decoded(begin, Decode(start, end, begin) - begin);
        // The line's bytes are read for the last time: a very long line gives them back
        // before its cell is made.
        if (m_releaser)
            m_releaser->Passed(end);
        if (!bInArena)
            return CleanLine(decoded, bMayHoldBreaks);
        QStringView line = decoded;
        const bool bRest = TrimLineEnd(line, bMayHoldBreaks);
        return m_pArena->Take(bRest ? CleanInPlace(reinterpret_cast<char16_t *>(begin), line.size())
                                    : line.size());
    }

private:
    QChar *BufferOf(qsizetype length)
    {
        if (m_buffer.size() < length)
            m_buffer.resize(length);
        return m_buffer.data();
    }

    // The bytes [start, end) decoded at out, each run between joints apart; returns the end
    // of what was written.
    QChar *Decode(qsizetype start, qsizetype end, QChar *out)
    {
        const std::string_view text = m_prepared.View();
        const JointList &joints = m_prepared.m_arrJoint;
        // Lines come in order, so the next joint inside a line is found by stepping on.
        while (m_nJoint < joints.size() && joints[m_nJoint] <= start)
            ++m_nJoint;
        qsizetype from = start;
        for (; m_nJoint < joints.size() && joints[m_nJoint] < end; ++m_nJoint) {
            out = DecodeUtf8(
                out, ViewOfBytes(text.substr(size_t(from), size_t(joints[m_nJoint] - from))));
            from = joints[m_nJoint];
        }
        return DecodeUtf8(out, ViewOfBytes(text.substr(size_t(from), size_t(end - from))));
    }

    const CWorkbookBytes &m_prepared;
    std::optional<CBytesReleaser> m_releaser;
    CTextArena *m_pArena = nullptr;
    QString m_buffer;
    size_t m_nJoint = 0;
};

// Files from this size on are read on several threads.
constexpr qsizetype kParallelSplitBytes = 1 << 20;
// Parts per thread: the threads take the next part as they finish one, so that one slower
// at allocating (the one that freed the old sets) does not hold the others up.
constexpr int kPartsPerThread = 4;
// How many lines past a place a blank line is looked for.
constexpr int kBoundarySearchLines = 4096;

// The start of the first line that begins after place, by the rule of CLineSplitter: up to
// the last CR LF every CR LF ends a line, then up to the last CR every CR, then every LF.
// -1 when no line begins after place.
qsizetype LineStartAfter(std::string_view text, const CLastBreaks &last, qsizetype place)
{
    if (last.m_nCrLf >= place)
        return FindExact(text, place, "\r\n") + 2;
    const qsizetype afterCrLf = last.m_nCrLf < 0 ? 0 : last.m_nCrLf + 2;
    if (last.m_nCr >= qMax(place, afterCrLf))
        return FindUnit(text, qMax(place, afterCrLf), '\r') + 1;
    const qsizetype lf = FindUnit(text, qMax(place, last.m_nCr < 0 ? 0 : last.m_nCr + 2), '\n');
    return lf < 0 ? -1 : lf + 1;
}

// The position just after a blank line at or soon after place, where no set is under
// construction, so that one thread can read the sets before it and another those after;
// -1 when none is found. Lines read from any line start are the lines read from the start.
qsizetype FindSetBoundaryAfter(const CWorkbookBytes &prepared, const CLastBreaks &last,
                               qsizetype place)
{
    const std::string_view text = prepared.View();
    qsizetype pos = LineStartAfter(text, last, place);
    if (pos < 0)
        return -1;
    CLineSplitter<char> splitter(text, &last);
    CLineDecoder decoder(prepared);
    for (int line = 0; line < kBoundarySearchLines; ++line) {
        qsizetype start = 0;
        qsizetype end = 0;
        if (!splitter.Next(pos, start, end))
            return -1;
        if (decoder(start, end, splitter.LinesMayHoldBreaks()).isEmpty())
            return pos;
    }
    return -1;
}

// Where the parts read by threads start: 0 and set boundaries near equal steps through the
// text; the text's size ends the last part.
std::vector<qsizetype> FindPartStarts(const CWorkbookBytes &prepared, const CLastBreaks &last,
                                      int threads)
{
    const qsizetype size = qsizetype(prepared.View().size());
    std::vector<qsizetype> starts = {0};
    const int parts = threads * kPartsPerThread;
    for (int part = 1; threads > 1 && part < parts; ++part) {
        const qsizetype start = FindSetBoundaryAfter(prepared, last, size * part / parts);
        if (start > starts.back() && start < size)
            starts.push_back(start);
    }
    starts.push_back(size);
    return starts;
}

void SplitWorkbookBytes(const CWorkbookBytes &prepared, QSetArray &arrQSet)
{
    const std::string_view text = prepared.View();
    const qsizetype size = qsizetype(text.size());
    const CLastBreaks last = CLastBreaks::Of(text);
    const int threads = size >= kParallelSplitBytes ? qBound(1, QThread::idealThreadCount(), 8) : 1;
    const std::vector<qsizetype> starts = FindPartStarts(prepared, last, threads);
    const size_t partCount = starts.size() - 1;

    // Decoding and cleaning the cells take the most time, and they are independent per set;
    // each thread takes the next part when it is done with one, reads it into a list of its
    // own and gives its bytes back as it goes. No line of a part ends in another, so no
    // thread looks at bytes another has given back. Each thread writes the cells and the
    // sets into blocks of its own.
    std::vector<QSetArray> parts(partCount);
    std::vector<std::exception_ptr> errors(partCount);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // A byte decodes to two at most, with a header per line.
        CTextArena arena(size_t(size / threads) * 3);
        CQSetBlocks blocks;
        for (size_t part = next++; part < partCount; part = next++) {
            try {
                const qsizetype start = starts[part];
                const qsizetype stop = starts[part + 1];
                // Filled here and moved into place when complete: the lists of neighbouring
                // parts share cache lines, which threads appending to them took in turns.
                QSetArray sets;
                ReserveSets(sets, stop - start);
                CLineDecoder decoder(prepared, start, arena);
                SplitLines(text, start, stop, decoder, blocks, sets, &last);
                parts[part] = std::move(sets);
            } catch (...) {
                errors[part] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads));
    for (int thread = 1; thread < threads && size_t(thread) < partCount; ++thread) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error &) {
            break; // the threads there are take all the parts
        }
    }
    work();
    for (std::thread &worker : workers)
        worker.join();
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }

    // Reading stops at the largest number of sets, wherever a part ended.
    const size_t first = arrQSet.size();
    if (first == 0 && partCount == 1 && parts[0].size() <= size_t(kMaxQSetCount)) {
        arrQSet.swap(parts[0]);
        ApplyBookmarks(arrQSet, first, prepared.m_arrBookmark);
        return;
    }
    size_t total = first;
    for (const QSetArray &part : parts)
        total += part.size();
    arrQSet.reserve(qMin(total, qMax(first, size_t(kMaxQSetCount))));
    for (QSetArray &part : parts) {
        const size_t room = size_t(kMaxQSetCount) - qMin(arrQSet.size(), size_t(kMaxQSetCount));
        const size_t take = qMin(room, part.size());
        arrQSet.insert(arrQSet.end(), std::make_move_iterator(part.begin()),
                       std::make_move_iterator(part.begin() + qsizetype(take)));
    }
    ApplyBookmarks(arrQSet, first, prepared.m_arrBookmark);
}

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
    return ConvertUtf8(std::string_view(data, size_t(size)), true);
}

CWorkbookText PrepareWorkbookText(QString text)
{
    CWorkbookText prepared;
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *data = begin + (text.startsWith(QChar(0xFEFF)) ? 1 : 0);
    qsizetype size = text.size() - (data - begin);
    const TextView<char16_t> view(data, size_t(size));
    const CComments comments = FindComments(view);
    prepared.m_arrBookmark = ReadBookmarks(view, comments.m_nBookmarkAt);
    RemoveComments(data, size, comments, nullptr);
    RemoveHead(data, size, nullptr);
    const qsizetype start = data - begin;
    text.truncate(start + size);
    if (start > 0)
        text.remove(0, start);
    prepared.m_strText = std::move(text);
    return prepared;
}

void SplitWorkbookText(const CWorkbookText &prepared, std::vector<std::unique_ptr<CQSet>> &arrQSet)
{
    const TextView<char16_t> text = ViewOf(prepared.m_strText);
    const size_t first = arrQSet.size();
    ReserveSets(arrQSet, qsizetype(text.size()));
    CQSetBlocks blocks;
    SplitLines(
        text, 0, qsizetype(text.size()),
        [&](qsizetype start, qsizetype end, bool bMayHoldBreaks) {
            return CleanLine(QStringView(prepared.m_strText).mid(start, end - start),
                             bMayHoldBreaks);
        },
        blocks, arrQSet);
    ApplyBookmarks(arrQSet, first, prepared.m_arrBookmark);
}

void ParseWorkbookText(QString text, std::vector<std::unique_ptr<CQSet>> &arrQSet)
{
    SplitWorkbookText(PrepareWorkbookText(std::move(text)), arrQSet);
}

void ReadWorkbookBytes(QByteArray bytes, std::vector<std::unique_ptr<CQSet>> &arrQSet)
{
    SplitWorkbookBytes(PrepareWorkbookBytes(std::move(bytes)), arrQSet);
}

bool CWorkbook::Load(QString &strError)
{
    const bool zip =
        m_strPath.size() >= 4 && m_strPath.right(4).compare(u".zip", Qt::CaseInsensitive) == 0;
    // A zip is extracted into a folder of its own; until the read has succeeded, the files of
    // the workbook that is open now stay where they are.
    QString folder;
    QStringList extracted;
    // Taken before the file is read: a write during the read then shows as a change.
    CFileStamp stamp = CFileStamp::Take(m_strPath);
    if (zip) {
        folder = NewExtractFolder();
        if (!PrepareExtractFolder(folder, strError))
            return false;
        if (!ExtractArchive(m_strPath, folder, strError, &extracted)) {
            DeleteFolderTree(folder, true);
            return false;
        }
        if (!QFileInfo(folder + ArchiveBodyName()).isFile()) {
            DeleteFolderTree(folder, true);
            strError = LoadString(kStrNoIndexHtml);
            return false;
        }
    }
    try {
        // The text is read and prepared before the old sets go, so that freeing them
        // does not interleave with the large allocations of reading. Nothing can observe
        // the difference: a failure leaves no sets either way.
        const CWorkbookBytes prepared = PrepareWorkbookBytes(
            ReadWholeFile(zip ? folder + ArchiveBodyName() : m_strPath));
        RemoveAll(); // the old content goes, and with it the files it used
        if (zip) {
            // The workbook takes the new folder; the old one's name (its folder is gone
            // now) is not used again.
            m_strExtractFolder.swap(folder);
            m_setFolderFiles = QSet<QString>(extracted.begin(), extracted.end());
        }
        SplitWorkbookBytes(prepared, m_arrQSet);
    } catch (const std::exception &e) {
        RemoveAll();
        if (!folder.isEmpty())
            DeleteFolderTree(folder, true);
        strError = QStringLiteral("Workbook load error\n") + GetExceptionText(e);
        return false;
    }
    MarkFreshContent();
    m_strHtmlFolder = zip ? QString() : PathFolderOf(m_strPath);
    m_fileStamp = std::move(stamp);
    return true;
}
