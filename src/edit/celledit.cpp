#include "edit/celledit.h"

#include "edit/panespelling.h"
#include "edit/panetext.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

CCellEdit::CCellEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // Long lines wrap at the pane's width, also inside words that do not fit.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::StyledPanel);
    setTabChangesFocus(false);
    // The snapshots below are the only undo history.
    setUndoRedoEnabled(false);
    connect(this, &QPlainTextEdit::textChanged, this, &CCellEdit::OnTextChanged);
    connect(document(), &QTextDocument::contentsChange, this, &CCellEdit::KeepShapedText);
    m_pSpelling = new CPaneSpelling(this);
    // A suggestion from the context menu replaces its word as one change, one snapshot.
    connect(m_pSpelling, &CPaneSpelling::replaceWord, this,
            [this](int nStart, int nEnd, const QString &text) {
                if (isReadOnly())
                    return;
                QTextCursor cursor(document());
                cursor.setPosition(nStart);
                cursor.setPosition(nEnd, QTextCursor::KeepAnchor);
                setTextCursor(cursor);
                ReplaceSel(text);
            });
}

CCellEdit::~CCellEdit() = default;

QString CCellEdit::GetWidgetText() const
{
    // The raw text keeps every character as typed (toPlainText would turn no-break spaces
    // into spaces); blocks are separated by U+2029, which the translation understands.
    return document()->toRawText();
}

QString CCellEdit::GetText() const
{
    return ToPaneText(GetWidgetText());
}

int CCellEdit::GetTextLength() const
{
    // The window asks after every keystroke (the state of its commands).
    return ToPaneLength(GetWidgetText());
}

void CCellEdit::SetText(const QString &text)
{
    const bool bRecord = m_bSaveStatus;
    m_bSaveStatus = false;
    setPlainText(ToWidgetText(text));
    m_bSaveStatus = bRecord;
    if (bRecord) {
        ClearStatus();
        SaveStatus();
    }
}

void CCellEdit::GetSel(int &nStart, int &nEnd) const
{
    const QTextCursor cursor = textCursor();
    const QString widgetText = GetWidgetText();
    nStart = ToPanePos(widgetText, cursor.selectionStart());
    nEnd = ToPanePos(widgetText, cursor.selectionEnd());
}

void CCellEdit::GetAnchorAndCaret(int &nAnchor, int &nCaret) const
{
    const QTextCursor cursor = textCursor();
    const QString widgetText = GetWidgetText();
    nAnchor = ToPanePos(widgetText, cursor.anchor());
    nCaret = ToPanePos(widgetText, cursor.position());
}

void CCellEdit::SetSel(int nAnchor, int nCaret)
{
    const QString text = GetText();
    QTextCursor cursor(document());
    cursor.setPosition(ToWidgetPos(text, nAnchor));
    cursor.setPosition(ToWidgetPos(text, nCaret), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QString CCellEdit::GetSelText() const
{
    int nStart = 0;
    int nEnd = 0;
    GetSel(nStart, nEnd);
    return GetText().mid(nStart, nEnd - nStart);
}

void CCellEdit::SetFormatMargins(int nLeft, int nTop, int nRight, int nBottom)
{
    // These margins replace the document's own, and the band around the text is painted
    // like the text's background.
    document()->setDocumentMargin(0);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setViewportMargins(nLeft, nTop, nRight, nBottom);
}

void CCellEdit::ReplaceSel(const QString &text)
{
    textCursor().insertText(ToWidgetText(text));
    ensureCursorVisible();
}

void CCellEdit::DeleteSelection()
{
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        if (cursor.atEnd())
            return;
        // One widget character: a line break goes as a whole, never half of CR LF.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CCellEdit::SetReadOnly(bool bReadOnly)
{
    setReadOnly(bReadOnly);
    // The caret and keyboard selection stay usable in a read-only pane.
    if (bReadOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void CCellEdit::PutText(const QString &text, int nCaret)
{
    const bool bRecord = m_bSaveStatus;
    m_bSaveStatus = false;
    setPlainText(ToWidgetText(text));
    SetSel(nCaret, nCaret);
    m_bSaveStatus = bRecord;
}

void CCellEdit::KeepShapedText(int nFrom, int /*nRemoved*/, int nAdded)
{
    // A block's layout drops its shaped glyphs after each layout and paint, so that the
    // caret placement after a keystroke and every repaint shaped the whole paragraph again:
    // on a long paragraph that is most of a keystroke's cost. The blocks an edit touched
    // keep them until their text changes again.
    const QTextBlock last = document()->findBlock(nFrom + nAdded);
    for (QTextBlock block = document()->findBlock(nFrom); block.isValid(); block = block.next()) {
        block.layout()->setCacheEnabled(true);
        if (block == last)
            break;
    }
}

void CCellEdit::OnTextChanged()
{
    if (m_bSaveStatus)
        SaveStatus();
}

void CCellEdit::SaveStatus()
{
    CStatus status;
    status.m_strText = GetText();
    if (m_nStatus >= 0 && status.m_strText == m_arStatus[size_t(m_nStatus)].m_strText)
        return;
    GetSel(status.m_nStart, status.m_nEnd);
    m_arStatus.erase(m_arStatus.begin() + (m_nStatus + 1), m_arStatus.end()); // the redo branch
    m_arStatus.push_back(std::move(status));
    m_nStatus = int(m_arStatus.size()) - 1;
}

void CCellEdit::ClearStatus()
{
    m_arStatus.clear();
    m_nStatus = -1;
}

bool CCellEdit::UndoStatus()
{
    if (m_nStatus < 1)
        return false;
    const CStatus &status = m_arStatus[size_t(m_nStatus) - 1];
    m_bSaveStatus = false;
    setPlainText(ToWidgetText(status.m_strText));
    SetSel(status.m_nStart, status.m_nEnd);
    --m_nStatus;
    m_bSaveStatus = true;
    return true;
}

bool CCellEdit::RedoStatus()
{
    if (m_nStatus >= int(m_arStatus.size()) - 1)
        return false;
    const CStatus &status = m_arStatus[size_t(m_nStatus) + 1];
    m_bSaveStatus = false;
    setPlainText(ToWidgetText(status.m_strText));
    SetSel(status.m_nStart, status.m_nEnd);
    ++m_nStatus;
    m_bSaveStatus = true;
    return true;
}
