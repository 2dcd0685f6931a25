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

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStrNoIndexHtml = 5303;

// The whole file; others may go on reading and writing it meanwhile.
QByteArray ReadWholeFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw CFileException(path, errno);
    struct stat st;
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(qsizetype(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw CFileException(path, error);
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    ::close(fd);
    return bytes;
}

// wcstol of base 10 on the start of piece: white space, a sign, digits; 0 without digits.
qint64 LeadingNumber(QStringView piece)
{
    qsizetype i = 0;
    while (i < piece.size() && IsWhiteSpace(piece[i]))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-'))
        negative = piece[i++] == u'-';
    qint64 value = 0;
    for (; i < piece.size() && piece[i] >= u'0' && piece[i] <= u'9'; ++i) {
        value = value * 10 + (piece[i].unicode() - u'0');
        if (value > LONG_MAX) {
            value = LONG_MAX; // wcstol saturates
            break;
        }
    }
    return negative ? -value : value;
}

// 0-based numbers of the bookmarked sets, as flags per set index below the limit.
std::vector<char> ReadBookmarks(const QString &text)
{
    std::vector<char> marks;
    static const QString kStart = QStringLiteral("<!-- bookmark=");
    const qsizetype start = text.indexOf(kStart);
    if (start < 0)
        return marks;
    const qsizetype from = start + kStart.size();
    const qsizetype end = text.indexOf(QLatin1String("-->"), from);
    if (end < 0)
        return marks;
    for (QStringView piece : QStringView(text).mid(from, end - from).split(u',')) {
        if (piece.isEmpty())
            continue;
        const qint64 index = LeadingNumber(piece) - 1;
        if (index >= 0 && index < kMaxQSetCount) {
            if (marks.size() <= size_t(index))
                marks.resize(size_t(index) + 1, 0);
            marks[size_t(index)] = 1;
        }
    }
    return marks;
}

// Removes every complete "<!--" ... "-->" comment; an unclosed one cuts the text there.
QString RemoveComments(const QString &text)
{
    qsizetype start = text.indexOf(QLatin1String("<!--"));
    if (start < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (start >= 0) {
        out.append(QStringView(text).mid(pos, start - pos));
        const qsizetype end = text.indexOf(QLatin1String("-->"), start + 4);
        if (end < 0)
            return out;
        // After a removal the search goes on where the comment began, which in the
        // remaining text is just after its end.
        pos = end + 3;
        start = text.indexOf(QLatin1String("<!--"), pos);
    }
    out.append(QStringView(text).mid(pos));
    return out;
}

void RemoveHead(QString &text)
{
    const int head = FindNoCase(text, 0, u"<head>");
    if (head < 0)
        return;
    const int end = FindNoCase(text, head + 6, u"</head>");
    if (end >= 0)
        text.remove(head, end + 7 - head);
}

// One line of the file as a cell text: "<br>" at the end dropped, the others as CR LF,
// white space before line breaks and at the end removed.
QString CleanLine(QStringView line)
{
    while (!line.isEmpty() && IsWhiteSpace(line.last()))
        line.chop(1);
    if (line.size() >= 4 && EqualsNoCaseAscii(line.right(4), QLatin1String("<br>")))
        line.chop(4);
    QString value;
    int br = FindNoCase(line, 0, u"<br>");
    if (br < 0) {
        value = line.toString();
    } else {
        value.reserve(line.size());
        qsizetype pos = 0;
        while (br >= 0) {
            value.append(line.mid(pos, br - pos));
            value.append(QLatin1String("\r\n"));
            pos = br + 4;
            br = FindNoCase(line, int(pos), u"<br>");
        }
        value.append(line.mid(pos));
    }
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
        static const QString kCrLf = QStringLiteral("\r\n");
        if (!m_bNoCrLf && m_nCrLf < pos) {
            m_nCrLf = m_text.indexOf(kCrLf, pos);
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

QString DecodeWorkbookBytes(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const void *zero = std::memchr(data, 0, size_t(bytes.size()));
    const qsizetype size = zero ? static_cast<const char *>(zero) - data : bytes.size();
    return QString::fromUtf8(data, size);
}

void ParseWorkbookText(QString text, std::vector<std::unique_ptr<CQSet>> &arrQSet)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const std::vector<char> marks = ReadBookmarks(text);
    text = RemoveComments(text);
    RemoveHead(text);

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
            value = CleanLine(line);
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
            arrQSet.push_back(std::move(current));
            if (arrQSet.size() >= size_t(kMaxQSetCount))
                return;
            field = 0;
        }
        if (atEnd)
            return;
    }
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
    RemoveAll();
    try {
        ParseWorkbookText(DecodeWorkbookBytes(ReadWholeFile(GetBodyPath())), m_arrQSet);
    } catch (const std::exception &e) {
        RemoveAll();
        strError = QStringLiteral("Workbook load error\n") + GetExceptionText(e);
        return false;
    }
    const bool wasModified = m_bModified;
    m_bModified = false;
    for (auto &set : m_arrQSet)
        set->m_bModified = false;
    if (wasModified)
        UpdateFrameTitle();
    m_bPreviewDirty = true;
    m_strHtmlFolder = zip ? QString() : PathFolderOf(m_strPath);
    return true;
}
