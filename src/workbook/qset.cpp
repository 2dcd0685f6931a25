/*
 * Gives a set's four texts access by column number and records when they change. The setters all
 * go through StoreText, which calls MarkChanged only when the text differs. The sort keys are
 * derived from the same texts, the kana key from the plain one.
 */
#include "workbook/qset.h"

#include "text/htmlscan.h"
#include "text/textmatch.h"

CQSet::CQSet(const QString &question, const QString &answer, const QString &hint,
             const QString &supplement)
    : m_strQuestion(question), m_strAnswer(answer), m_strHint(hint), m_strSupplement(supplement)
{
}

CQSet::CQSet(QString question) : m_strQuestion(std::move(question)) {}

CQSet::~CQSet() = default;

const QString &CQSet::GetText(int nColumn) const
{
    // Static, because the returned reference must outlive the call.
    static const QString empty;
    switch (nColumn) {
    case ColumnQuestion: return m_strQuestion;
    case ColumnAnswer: return m_strAnswer;
    case ColumnHint: return m_strHint;
    case ColumnSupplement: return m_strSupplement;
    default: return empty;
    }
}

bool CQSet::SetQuestion(const QString &text)
{
    return StoreText(m_strQuestion, text);
}

bool CQSet::SetAnswer(const QString &text)
{
    return StoreText(m_strAnswer, text);
}

bool CQSet::SetHint(const QString &text)
{
    return StoreText(m_strHint, text);
}

bool CQSet::SetSupplement(const QString &text)
{
    return StoreText(m_strSupplement, text);
}

bool CQSet::SetText(int nColumn, const QString &text)
{
    switch (nColumn) {
    case ColumnQuestion: return SetQuestion(text);
    case ColumnAnswer: return SetAnswer(text);
    case ColumnHint: return SetHint(text);
    case ColumnSupplement: return SetSupplement(text);
    default: return false;
    }
}

void CQSet::ToggleBookmark()
{
    // A toggle is a change by definition, so nothing is compared first.
    m_bBookmark = !m_bBookmark;
    MarkChanged();
}

bool CQSet::StoreText(QString &field, const QString &text)
{
    if (field == text) // a null text counts as empty, and QString compares them equal
        return false;
    field = text;
    MarkChanged();
    return true;
}

void CQSet::MarkChanged()
{
    // The workbook's observer hears of it from whoever changed the set (the table).
    m_bModified = true;
    m_bPreviewDirty = true;
}

QString CQSet::MakePlainKey(int nColumn) const
{
    // Markup goes before folding: a full-width less-than sign folded first could be taken for a
    // tag.
    return WidthFold(HtmlToPlainText(GetText(nColumn)));
}

QString CQSet::MakeKanaKey(int nColumn) const
{
    // Makes the plain key anew; PrepareRecords, which needs both, folds the one it already has.
    return KanaFold(MakePlainKey(nColumn));
}
