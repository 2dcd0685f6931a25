// Keys, mouse and context menu of the edit pane.
#include "edit/celledit.h"

#include "edit/mimepicture.h"
#include "edit/panespelling.h"
#include "edit/panetext.h"
#include "edit/wordbreak.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>

namespace {

bool IsUndoOrRedo(QKeyEvent *e)
{
    return e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo);
}

bool CarriesLocalFiles(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

} // namespace

bool CCellEdit::event(QEvent *e)
{
    // Undo and Redo are left to the window's shortcuts (the main view routes them to the
    // snapshots); the text widget would otherwise claim them for its own disabled undo.
    if (e->type() == QEvent::ShortcutOverride && IsUndoOrRedo(static_cast<QKeyEvent *>(e))) {
        e->ignore();
        return false;
    }
    return QPlainTextEdit::event(e);
}

bool CCellEdit::HandleWordKey(QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool bCtrl = mods & Qt::ControlModifier;
    const bool bShift = mods & Qt::ShiftModifier;
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = e->key();

    if (bCtrl && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        int nAnchor = 0;
        int nCaret = 0;
        GetAnchorAndCaret(nAnchor, nCaret);
        const QString text = GetText();
        const int nNew =
            key == Qt::Key_Left ? PrevWordBreak(text, nCaret) : NextWordBreak(text, nCaret);
        SetSel(bShift ? nAnchor : nNew, nNew);
        return true;
    }
    if (key == Qt::Key_Delete && bCtrl && !bShift) {
        if (isReadOnly())
            return true;
        int nAnchor = 0;
        int nCaret = 0;
        GetAnchorAndCaret(nAnchor, nCaret);
        SetSel(nCaret, NextWordBreak(GetText(), nCaret));
        ReplaceSel(QString());
        return true;
    }
    if (key == Qt::Key_Delete && bShift && !bCtrl) {
        if (textCursor().hasSelection())
            return false; // the widget cuts the selection
        if (isReadOnly())
            return true;
        int nStart = 0;
        int nEnd = 0;
        GetSel(nStart, nEnd);
        const QString text = GetText();
        SetSel(LineStart(text, nStart), NextLineStart(text, nStart));
        ReplaceSel(QString());
        return true;
    }
    return false;
}

void CCellEdit::keyPressEvent(QKeyEvent *e)
{
    if (HandleWordKey(e)) {
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Undo)) {
        UndoStatus();
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Redo)) {
        RedoStatus();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void CCellEdit::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    // A menu (the context menu among them) only borrows the keyboard while it is open.
    if (e->reason() != Qt::PopupFocusReason)
        Q_EMIT killFocus();
}

void CCellEdit::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    QPlainTextEdit::mousePressEvent(e);
}

void CCellEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseDoubleClickEvent(e);
        return;
    }
    // The run of same-class characters that holds the character after the caret; the
    // widget's own word selection does not run.
    int nStart = 0;
    int nEnd = 0;
    GetSel(nStart, nEnd);
    const QString text = GetText();
    SetSel(PrevWordBreak(text, nStart + 1), NextWordBreak(text, nEnd));
    e->accept();
}

void CCellEdit::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept();
    if (!m_fnContextMenu)
        return;
    const bool bKeyboard = e->reason() == QContextMenuEvent::Keyboard;
    const QPoint globalPos = bKeyboard ? mapToGlobal(contentsRect().topLeft()) : e->globalPos();
    // The spelling of the word under the mouse, or at the caret for the keyboard.
    const int nPos = bKeyboard ? textCursor().position() : cursorForPosition(e->pos()).position();
    m_fnContextMenu(globalPos, m_pSpelling->MakeMenuActions(nPos, isReadOnly(), this));
}

void CCellEdit::dragEnterEvent(QDragEnterEvent *e)
{
    // Ignored, the drag goes on to the parents: the main view accepts it and the drop goes
    // there, as a drop anywhere else on the window does.
    if (CarriesLocalFiles(e->mimeData())) {
        e->ignore();
        return;
    }
    QPlainTextEdit::dragEnterEvent(e);
}

void CCellEdit::dragMoveEvent(QDragMoveEvent *e)
{
    if (CarriesLocalFiles(e->mimeData())) {
        e->ignore();
        return;
    }
    QPlainTextEdit::dragMoveEvent(e);
}

QMimeData *CCellEdit::createMimeDataFromSelection() const
{
    // The selection as the pane's text, CR LF breaks and no-break spaces kept.
    auto *data = new QMimeData;
    data->setText(ToPaneText(textCursor().selection().toRawText()));
    return data;
}

bool CCellEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return QPlainTextEdit::canInsertFromMimeData(source) ||
           (m_fnPicture && !isReadOnly() && MimeHasPicture(source));
}

void CCellEdit::insertFromMimeData(const QMimeData *source)
{
    // Text wins when both are offered, as it always did.
    if (source && !source->hasText() && m_fnPicture && !isReadOnly() && MimeHasPicture(source)) {
        const QString tags = m_fnPicture(source);
        if (!tags.isEmpty())
            ReplaceSel(tags);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
