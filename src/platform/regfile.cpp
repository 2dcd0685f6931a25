/*
 * Turns settings text into sections of typed values and back, and rewrites the file on disk.
 * ParseRegText reads line by line through ParseValue and ReadQuoted, and FormatRegText writes the
 * same forms with AppendQuoted, so an escape or value form changed on one side must change on the
 * other. UpdateRegFile joins both: it takes the lock, parses the stored bytes, lets the callback
 * edit the document and writes the result while the lock is still held.
 */
#include "platform/regfile.h"

#include "text/utf8.h"
#include "workbook/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// ParseRegText skips this line because it comes before the first section.
const QByteArray kFileHeader = "Windows Registry Editor Version 5.00\n";

// Backslash and double quote are escaped as in .reg files; line breaks and the zero
// character are escaped too, so that every value stays on one line. The text is encoded as
// a whole, so that a surrogate pair stays one character.
void AppendQuoted(QByteArray &out, const QString &text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            quoted += QLatin1String("\\\\");
            break;
        case u'"':
            quoted += QLatin1String("\\\"");
            break;
        case u'\n':
            quoted += QLatin1String("\\n");
            break;
        case u'\r':
            quoted += QLatin1String("\\r");
            break;
        case 0:
            quoted += QLatin1String("\\0");
            break;
        default:
            quoted += c;
            break;
        }
    }
    quoted += u'"';
    out += EncodeUtf8(quoted);
}

// Reads a quoted string starting at line[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(QStringView line, qsizetype &pos, QString &text)
{
    if (pos >= line.size() || line[pos] != u'"')
        return false;
    text.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return true;
        }
        // A backslash that ends the line is kept as text; the closing quote is then missing and
        // the string is refused.
        if (c == u'\\' && pos + 1 < line.size()) {
            const QChar e = line[++pos];
            switch (e.unicode()) {
            case u'n':
                text += u'\n';
                break;
            case u'r':
                text += u'\r';
                break;
            case u'0':
                text += QChar(0);
                break;
            // Covers the escaped backslash and quote; an unknown escape gives its character
            // without the backslash.
            default:
                text += e;
                break;
            }
            continue;
        }
        text += c;
    }
    return false;
}

// value may be half filled when this returns false, so use it only on success.
bool ParseValue(QStringView line, CRegValue &value)
{
    qsizetype pos = 0;
    if (!ReadQuoted(line, pos, value.m_strName) || pos >= line.size() || line[pos] != u'=')
        return false;
    const QStringView rest = line.mid(pos + 1);
    if (rest.startsWith(u'"')) {
        qsizetype p = 0;
        value.m_type = CRegValue::String;
        // Only white space may follow the closing quote.
        return ReadQuoted(rest, p, value.m_str) && rest.mid(p).trimmed().isEmpty();
    }
    if (rest.startsWith(u"dword:")) {
        bool ok = false;
        const QStringView digits = rest.mid(6).trimmed();
        value.m_type = CRegValue::DWord;
        // More than eight digits leave ok false, which drops the line; "0000002a" gives 42.
        value.m_dw = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
        return ok;
    }
    if (rest.startsWith(u"hex:")) {
        value.m_type = CRegValue::Binary;
        value.m_bin.clear();
        const QStringView bytes = rest.mid(4).trimmed();
        // An empty binary value is written as "hex:" alone; splitting it would give one empty
        // piece, which fails below.
        if (bytes.isEmpty())
            return true;
        for (QStringView piece : bytes.split(u',')) {
            bool ok = false;
            piece = piece.trimmed();
            // Two digits at most keep the number within one byte. An empty piece, as in "01,,02",
            // fails and refuses the whole value.
            const uint byte = piece.size() <= 2 ? piece.toUInt(&ok, 16) : 0;
            if (!ok)
                return false;
            value.m_bin += char(byte);
        }
        return true;
    }
    return false;
}

// An advisory lock held for the lifetime of the object; the file descriptor closes with it.
class CFileLock
{
public:
    explicit CFileLock(const QString &path)
    {
        // The lock belongs to the open file, so a started program that inherited the descriptor
        // could keep it held; O_CLOEXEC prevents that.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            int rc;
            // flock waits until the other holder lets go; a signal can interrupt the wait, which
            // is then resumed.
            do {
                rc = ::flock(m_fd, LOCK_EX);
            } while (rc != 0 && errno == EINTR);
            if (rc != 0) {
                ::close(m_fd);
                // Makes IsLocked report the failure and keeps the destructor from closing the
                // descriptor twice.
                m_fd = -1;
            }
        }
    }
    ~CFileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    // A copy would close the same descriptor and release the lock early.
    CFileLock(const CFileLock &) = delete;
    CFileLock &operator=(const CFileLock &) = delete;
    bool IsLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace

const CRegValue *CRegSection::Find(const QString &name) const
{
    for (const CRegValue &value : m_values) {
        if (value.m_strName.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

CRegValue *CRegSection::Find(const QString &name)
{
    return const_cast<CRegValue *>(std::as_const(*this).Find(name));
}

CRegValue &CRegSection::Put(const QString &name)
{
    if (CRegValue *value = Find(name))
        return *value;
    // A new value starts as the number 0. The returned reference points into the list, so don't
    // keep it across a later Put or Remove.
    m_values.append(CRegValue{name, CRegValue::DWord, 0, {}, {}});
    return m_values.last();
}

bool CRegSection::Remove(const QString &name)
{
    // Stops at the first match, which is enough while values are added through Put, as it keeps
    // one per name.
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (m_values[i].m_strName.compare(name, Qt::CaseInsensitive) == 0) {
            m_values.removeAt(i);
            return true;
        }
    }
    return false;
}

const CRegSection *CRegDocument::Find(const QString &name) const
{
    for (const CRegSection &section : m_sections) {
        if (section.m_strName.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

CRegSection *CRegDocument::Find(const QString &name)
{
    return const_cast<CRegSection *>(std::as_const(*this).Find(name));
}

CRegSection &CRegDocument::Put(const QString &name)
{
    if (CRegSection *section = Find(name))
        return *section;
    m_sections.append(CRegSection{name, {}});
    return m_sections.last();
}

CRegDocument ParseRegText(const QByteArray &utf8)
{
    CRegDocument doc;
    CRegSection *current = nullptr;
    const QString text = QString::fromUtf8(utf8);
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Put may move the sections in memory, so current is taken anew at each header. A
            // repeated header continues the section already there.
            current = &doc.Put(line.mid(1, line.size() - 2).toString());
            continue;
        }
        CRegValue value;
        // Of two lines with the same name the later wins, including its spelling of the name.
        if (current && line.startsWith(u'"') && ParseValue(line, value))
            current->Put(value.m_strName) = value;
    }
    return doc;
}

QByteArray FormatRegText(const CRegDocument &doc)
{
    QByteArray out = kFileHeader;
    for (const CRegSection &section : doc.m_sections) {
        out += "\n[" + section.m_strName.toUtf8() + "]\n";
        for (const CRegValue &value : section.m_values) {
            AppendQuoted(out, value.m_strName);
            out += '=';
            switch (value.m_type) {
            case CRegValue::DWord:
                // Padded to eight digits: 42 becomes "0000002a".
                out += "dword:" + QByteArray::number(value.m_dw, 16).rightJustified(8, '0');
                break;
            case CRegValue::String:
                AppendQuoted(out, value.m_str);
                break;
            case CRegValue::Binary:
                out += "hex:" + value.m_bin.toHex(',');
                break;
            }
            out += '\n';
        }
    }
    return out;
}

// Takes no lock, so don't base a later write on this result: another editor may have changed the
// file in between. Make such changes inside UpdateRegFile's callback.
CRegDocument ReadRegFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseRegText(file.readAll());
}

bool UpdateRegFile(const QString &path, const std::function<bool(CRegDocument &)> &change)
{
    // The folder has to exist before the lock file can be created in it.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The lock is on a file of its own because the settings file gets replaced, and a lock on it
    // could stay with the old one. It is held until the function returns, so reading and writing
    // form one step.
    const CFileLock lock(path + QStringLiteral(".lock"));
    if (!lock.IsLocked())
        return false;
    // A file that exists but cannot be read is left alone: writing the change into an empty
    // document would replace every value stored in it.
    QFile file(path);
    QByteArray stored;
    if (file.open(QIODevice::ReadOnly)) {
        stored = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
    } else if (file.exists()) {
        return false;
    }
    // With no file yet, stored is empty and change starts from an empty document.
    CRegDocument doc = ParseRegText(stored);
    // Nothing to write counts as success, so true does not tell the caller that the file changed.
    if (!change(doc))
        return true;
    // change runs outside this block, so an exception it throws reaches the caller; the lock is
    // released on that way too.
    try {
        WriteFileAtomically(path, FormatRegText(doc)); // as workbooks are saved
    } catch (const std::exception &) {
        return false;
    }
    return true;
}
