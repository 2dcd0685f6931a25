// One question set: a row of the table, with its four texts, its bookmark and the flags
// that tell whether it differs from the file and from the last preview.
#pragma once

#include <QString>

#include <cstddef>

enum QSetColumn { ColumnQuestion = 0, ColumnAnswer = 1, ColumnHint = 2, ColumnSupplement = 3 };
constexpr int kColumnCount = 4;

class CQSet
{
public:
    CQSet(const QString &question, const QString &answer, const QString &hint,
          const QString &supplement);
    explicit CQSet(QString question);
    CQSet(const CQSet &) = delete;
    CQSet &operator=(const CQSet &) = delete;
    ~CQSet();

    // Every set is allocated with a word before it that tells whether it stands in a block
    // of many sets (see CQSetBlocks) or alone; deleting one frees what it came from.
    static void *operator new(size_t size);
    static void operator delete(void *set);

    // The text of column 0 to 3; an empty string for any other column.
    const QString &GetText(int nColumn) const;

    // Each setter returns false and changes nothing when the text is already exactly that.
    bool SetQuestion(const QString &text);
    bool SetAnswer(const QString &text);
    bool SetHint(const QString &text);
    bool SetSupplement(const QString &text);
    // The setter of column 0 to 3; false for any other column.
    bool SetText(int nColumn, const QString &text);

    void ToggleBookmark();

    // Sort keys of column nColumn: the plain key is the text without markup, width-folded;
    // the kana key is the plain key kana-folded. Computed on each call: a sort holds them
    // only while it runs.
    QString MakePlainKey(int nColumn) const;
    QString MakeKanaKey(int nColumn) const;

    QString m_strQuestion;
    QString m_strAnswer;
    QString m_strHint;
    QString m_strSupplement;
    bool m_bBookmark = false;
    bool m_bModified = false;
    bool m_bPreviewDirty = true;

private:
    bool StoreText(QString &field, const QString &text);
    void MarkChanged();
};
