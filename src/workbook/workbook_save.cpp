// Writing a workbook file: the byte layout of the body, the backup copy, and the order of
// the steps that keep the old file intact until the new one is complete.
#include "workbook/workbook.h"

#include "platform/errortext.h"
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
    return MakeBody(options, nullptr);
}

QByteArray CWorkbook::MakeBody(const CSaveOptions &options,
                               const CChangedInfoArray *const arrChanged[kColumnCount]) const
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
    // A cell the save is about to rewrite is written with its new text (the changes of
    // each column come in row order).
    int nextChange[kColumnCount] = {};
    const QString *texts[kColumnCount];
    for (size_t row = 0; row < m_arrQSet.size(); ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            texts[column] = &m_arrQSet[row]->GetText(column);
            const CChangedInfoArray *changes = arrChanged ? arrChanged[column] : nullptr;
            if (changes && nextChange[column] < changes->GetSize() &&
                changes->GetAt(nextChange[column]).m_nRow == int(row))
                texts[column] = &changes->GetAt(nextChange[column]++).m_strNew;
        }
        const QString &hint = *texts[ColumnHint];
        const QString &supplement = *texts[ColumnSupplement];
        blocks.append(lineEnd);
        AppendField(blocks, *texts[ColumnQuestion], lineEnd);
        AppendField(blocks, *texts[ColumnAnswer], lineEnd);
        if (!hint.isEmpty() || !supplement.isEmpty())
            AppendField(blocks, hint, lineEnd);
        if (!supplement.isEmpty())
            AppendField(blocks, supplement, lineEnd);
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
    const auto forgetChanges = [&] {
        for (CChangedInfoArray *changes : arrChanged)
            changes->RemoveAll();
    };
    forgetChanges();

    const bool zip = IsZip();
    if (options.m_bBackup)
        MakeBackup(GetBodyPath());

    m_arrSavedFiles.clear();
    if (!zip) {
        if (const int code = CreateFolderTree(GetBaseFolder())) {
            strError = GetSystemErrorText(code);
            return false;
        }
        try {
            WriteFileAtomically(m_strPath, MakeBody(options));
        } catch (const std::exception &e) {
            strError = QStringLiteral("Workbook save error\n") + GetExceptionText(e);
            return false;
        }
    } else {
        if (!PrepareExtractFolder(m_strExtractFolder, strError))
            return false;
        // Everything the archive needs is gathered first and the cells are left as they
        // are: a save that fails changes nothing, neither the archive on disk nor a cell.
        QStringList arrNames;
        QStringList arrCopies;
        if (!GatherLocalLinks(options.m_bGatherOutside, arrNames, arrCopies, arrChanged,
                              strError)) {
            forgetChanges();
            return false;
        }
        const auto undoGathering = [&] {
            for (const QString &copy : std::as_const(arrCopies))
                QFile::remove(m_strExtractFolder + copy);
            forgetChanges();
        };
        QByteArray body;
        try {
            body = MakeBody(options, arrChanged);
        } catch (const std::exception &e) {
            undoGathering();
            strError = QStringLiteral("Workbook save error\n") + GetExceptionText(e);
            return false;
        }
        if (!CreateArchive(m_strPath, body, m_strExtractFolder, arrNames, strError)) {
            undoGathering();
            return false;
        }
        // The folder keeps the body as the archive holds it, for the next backup copy. The
        // archive is complete without it, so a failure here changes nothing.
        try {
            WriteFileAtomically(GetBodyPath(), body);
        } catch (const std::exception &) {
        }
        m_arrSavedFiles = arrNames;
    }
    m_savedStamp = CFileStamp::Take(m_strPath);
    if (options.m_bUpdateWorkbook)
        MarkSaved(arrChanged);
    return true;
}

void CWorkbook::AcceptSave(const CChangedInfoArray &arrQuestion, const CChangedInfoArray &arrAnswer,
                           const CChangedInfoArray &arrHint, const CChangedInfoArray &arrSupplement)
{
    const CChangedInfoArray *const arrChanged[kColumnCount] = {&arrQuestion, &arrAnswer, &arrHint,
                                                               &arrSupplement};
    MarkSaved(arrChanged);
}

void CWorkbook::MarkSaved(const CChangedInfoArray *const arrChanged[kColumnCount])
{
    const bool wasModified = IsModified();
    for (int column = 0; column < kColumnCount; ++column) {
        for (int i = 0; i < arrChanged[column]->GetSize(); ++i) {
            const CChangedInfo &change = arrChanged[column]->GetAt(i);
            GetQSet(change.m_nRow).SetText(column, change.m_strNew);
        }
    }
    m_bModified = false;
    for (auto &set : m_arrQSet)
        set->m_bModified = false;
    if (wasModified)
        TellObserver();
    if (IsZip()) {
        for (const QString &name : std::as_const(m_arrSavedFiles))
            m_setFolderFiles.insert(name);
    } else {
        m_strHtmlFolder = GetFolderPart(m_strPath);
    }
    m_arrSavedFiles.clear();
    m_fileStamp = std::move(m_savedStamp);
    m_savedStamp = CFileStamp();
}
