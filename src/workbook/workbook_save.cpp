// Writing a workbook file: the byte layout of the body, the backup copy, and the order of
// the steps that keep the old file intact until the new one is complete.
#include "workbook/workbook.h"

#include "platform/errortext.h"
#include "platform/frametitle.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "text/textmatch.h"
#include "text/utf8.h"
#include "workbook/atomicfile.h"
#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QFile>
#include <QFileInfo>

#include <climits>

namespace {

// The description of the format that saved files begin with, in the interface language.
QByteArray FormatDescription()
{
    const QString name = CurrentUiLanguage() == UiLanguage::Japanese
                             ? QStringLiteral(":/format/description.ja.txt")
                             : QStringLiteral(":/format/description.en.txt");
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void AppendLineBreaksToBr(QString &out, QStringView text)
{
    qsizetype pos = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        out.append(text.mid(pos, i - pos));
        out.append(QLatin1String("<br>"));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        pos = i + 1;
    }
    out.append(text.mid(pos));
}

// Whether a field could read back as a blank line: it holds nothing but white space and
// the letters of "<br>" (most fields hold other characters and are decided at once).
bool MayReadAsBlank(QStringView field)
{
    for (QChar c : field) {
        if (!IsWhiteSpace(c) && !QStringView(u"<brBR>").contains(c))
            return false;
    }
    return true;
}

void AppendField(QString &out, const QString &text, QLatin1StringView lineEnd)
{
    const qsizetype start = out.size();
    if (!text.isEmpty())
        AppendLineBreaksToBr(out, text);
    // A cell of only white space or line breaks would be written as a blank line, which
    // ends the set and moves the following cells into another one: it is written as an
    // empty cell instead, like an empty one.
    const QStringView field = QStringView(out).mid(start);
    if (text.isEmpty() || (MayReadAsBlank(field) && CleanWorkbookLine(field).isEmpty())) {
        out.truncate(start);
        out.append(QLatin1String("--"));
    }
    out.append(lineEnd);
}

// Copies the body file into the per-user temporary folder before it is replaced. A backup
// that cannot be made does not stop the save.
void MakeBackup(const QString &bodyPath)
{
    const QFileInfo info(bodyPath);
    if (!info.isFile())
        return;
    QString error;
    if (!PrepareUserTempFolder(error))
        return;
    const QString target = GetUserTempFolder() + info.fileName();
    if (target.size() >= PATH_MAX)
        return;
    QFile source(bodyPath);
    if (!source.open(QIODevice::ReadOnly))
        return;
    try {
        WriteFileAtomically(target, source.readAll());
    } catch (const std::exception &) {
    }
}

} // namespace

QString LineBreaksToBr(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    AppendLineBreaksToBr(out, text);
    return out;
}

CWorkbook::CSaveOptions CWorkbook::CSaveOptions::FromSettings()
{
    CSaveOptions options;
    options.m_bAddBOM = GetAddBOM() != 0;
    options.m_bAddHeader = GetAddHeader() != 0;
    options.m_bAddBr = GetAddBr() != 0;
    options.m_bBackup = GetBackup() != 0;
    return options;
}

QByteArray CWorkbook::MakeBody(const CSaveOptions &options) const
{
    QByteArray out;
    if (options.m_bAddBOM)
        out += "\xEF\xBB\xBF";
    if (options.m_bAddHeader)
        out += FormatDescription();
    if (HasBookmarks()) {
        out += "<!-- bookmark=";
        bool first = true;
        for (size_t i = 0; i < m_arrQSet.size(); ++i) {
            if (!m_arrQSet[i]->m_bBookmark)
                continue;
            if (!first)
                out += ',';
            out += QByteArray::number(qulonglong(i) + 1);
            first = false;
        }
        out += " -->\n";
    }
    const QLatin1StringView lineEnd =
        options.m_bAddBr ? QLatin1StringView("<br>\n") : QLatin1StringView("\n");
    QString blocks;
    qsizetype estimate = 0;
    for (const auto &set : m_arrQSet)
        estimate += set->m_strQuestion.size() + set->m_strAnswer.size() + set->m_strHint.size() +
                    set->m_strSupplement.size() + 24;
    blocks.reserve(estimate);
    for (const auto &set : m_arrQSet) {
        blocks.append(lineEnd);
        AppendField(blocks, set->m_strQuestion, lineEnd);
        AppendField(blocks, set->m_strAnswer, lineEnd);
        if (!set->m_strHint.isEmpty() || !set->m_strSupplement.isEmpty())
            AppendField(blocks, set->m_strHint, lineEnd);
        if (!set->m_strSupplement.isEmpty())
            AppendField(blocks, set->m_strSupplement, lineEnd);
    }
    out += EncodeUtf8(blocks);
    return out;
}

bool CWorkbook::Save(CChangedInfoArray &arrQuestion, CChangedInfoArray &arrAnswer,
                     CChangedInfoArray &arrHint, CChangedInfoArray &arrSupplement,
                     QString &strError)
{
    return Save(arrQuestion, arrAnswer, arrHint, arrSupplement, strError,
                CSaveOptions::FromSettings());
}

bool CWorkbook::Save(CChangedInfoArray &arrQuestion, CChangedInfoArray &arrAnswer,
                     CChangedInfoArray &arrHint, CChangedInfoArray &arrSupplement,
                     QString &strError, const CSaveOptions &options)
{
    CChangedInfoArray *arrChanged[kColumnCount] = {&arrQuestion, &arrAnswer, &arrHint,
                                                   &arrSupplement};
    for (CChangedInfoArray *changes : arrChanged)
        changes->RemoveAll();

    const bool zip = IsZip();
    if (options.m_bBackup)
        MakeBackup(GetBodyPath());

    if (zip) {
        if (!PrepareWorkFolder(false, strError))
            return false;
    } else if (const int code = CreateFolderTree(GetBaseFolder())) {
        strError = GetSystemErrorText(code);
        return false;
    }

    QStringList arrNames;
    if (zip)
        CollectLocalLinks(arrNames, arrChanged);

    try {
        WriteFileAtomically(GetBodyPath(), MakeBody(options));
    } catch (const std::exception &e) {
        strError = QStringLiteral("Workbook save error\n") + GetExceptionText(e);
        return false;
    }

    // A zip workbook is saved only once its archive is: until then the workbook stays
    // modified, so that closing still offers to save it.
    if (zip && !CreateArchive(m_strPath, GetBodyPath(), arrNames, strError))
        return false;

    const bool wasModified = IsModified();
    m_bModified = false;
    for (auto &set : m_arrQSet)
        set->m_bModified = false;
    if (wasModified)
        UpdateFrameTitle();
    if (!zip)
        m_strHtmlFolder = GetFolderPart(m_strPath);
    return true;
}
