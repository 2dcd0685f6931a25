// The edit pane below the table: a plain-text editor for one cell, with its own snapshot
// undo history, word-wise caret moves and deletions by character class, whole-line
// deletion, find and replace, and the insertion of HTML tags and character entities.
// Its text and every position it takes or reports use CR LF line breaks (see panetext.h).
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <functional>
#include <vector>

class CPaneSpelling;
class CWorkbook;
class QAction;

class CCellEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    // One snapshot of the undo history.
    struct CStatus
    {
        QString m_strText; // the whole text, CR LF line breaks
        int m_nStart = 0;  // selection at the time the snapshot was taken
        int m_nEnd = 0;
    };

    explicit CCellEdit(QWidget *parent = nullptr);
    ~CCellEdit() override;

    // The text in pane form. Text put in from outside starts a new history with itself as
    // the only snapshot (while recording is on); the caret goes to the start.
    void SetText(const QString &text);
    QString GetText() const;
    int GetTextLength() const;

    // The selection as [nStart, nEnd), nStart <= nEnd.
    void GetSel(int &nStart, int &nEnd) const;
    // Selects from nAnchor to nCaret (the caret ends at nCaret) and scrolls it into view.
    void SetSel(int nAnchor, int nCaret);
    // The selected text in pane form.
    QString GetSelText() const;
    // Replaces the selection by text as one user change (recorded as one snapshot).
    void ReplaceSel(const QString &text);
    // The Delete command: with an empty selection that is not at the end of the text, the
    // character after the caret (a whole line break) is deleted; otherwise the selection.
    void DeleteSelection();

    // Read-only keeps the caret and keyboard selection but refuses every change by the user.
    void SetReadOnly(bool bReadOnly);
    // Moves the text in from the pane's edges (the formatting rectangle inside the frame).
    void SetFormatMargins(int nLeft, int nTop, int nRight, int nBottom);

    // Snapshot history replacing the widget's own undo.
    void SaveStatus();
    void ClearStatus();
    bool UndoStatus();
    bool RedoStatus();
    bool CanUndoStatus() const { return m_nStatus > 0; }
    bool CanRedoStatus() const { return m_nStatus < int(m_arStatus.size()) - 1; }
    // Index of the snapshot equal to the text (-1 when none) and the number of snapshots;
    // an index above 0 means the text was changed since it was loaded.
    int GetStatusIndex() const { return m_nStatus; }
    int GetStatusCount() const { return int(m_arStatus.size()); }
    const CStatus &GetStatus(int nIndex) const { return m_arStatus.at(size_t(nIndex)); }

    bool FindText(const QString &strFind, bool bIgnoreCase, bool bWholeWord, bool bForward);
    bool ReplaceText(const QString &strFind, bool bIgnoreCase, bool bWholeWord,
                     const QString &strReplace, bool bAll);

    // Tag and entity insertion at the selection; a tag at the caret is replaced.
    void InsertTag(int nCommand, const QString &strTagName);
    void InsertSpecialChar(const QString &strText);

    // The workbook whose base folder the Hyperlink/Image dialog uses for relative paths.
    void SetWorkbook(const CWorkbook *pWorkbook) { m_pWorkbook = pWorkbook; }

    // Called with the global position at which the context menu is to open (the pane's
    // top-left corner when the keyboard asked for it) and the actions that lead the menu
    // (the spelling of a marked word there; the handler deletes them once the menu closed,
    // see leadingmenu.h). The main view shows its Edit menu.
    using ContextMenuHandler =
        std::function<void(const QPoint &globalPos, const QList<QAction *> &leading)>;
    void SetContextMenuHandler(ContextMenuHandler handler) { m_fnContextMenu = std::move(handler); }

    // Turns a picture the clipboard offers without text into the text to insert at the
    // caret (its tag, the file written); empty when nothing is to be inserted. Set by the
    // main view; without it a picture is not pasted.
    using PictureHandler = std::function<QString(const QMimeData *pData)>;
    void SetPictureHandler(PictureHandler handler) { m_fnPicture = std::move(handler); }
    // The misspelled words of the text, marked after a pause in typing.
    CPaneSpelling *GetSpelling() const { return m_pSpelling; }

    // The cell the pane shows; read and written only by the main view.
    int m_nRow = -1;
    int m_nCol = -1;

Q_SIGNALS:
    // The pane lost the keyboard focus (not to a menu that pops up over it): the main view
    // commits the text then.
    void killFocus();

protected:
    bool event(QEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    // Files dragged over the pane are left to the window, which opens them.
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void OnTextChanged();
    void KeepShapedText(int nFrom, int nRemoved, int nAdded);
    // Puts text in without recording and places an empty selection at nCaret.
    void PutText(const QString &text, int nCaret);
    // The two ends of the selection: the anchor stays, the caret end moves.
    void GetAnchorAndCaret(int &nAnchor, int &nCaret) const;
    QString GetWidgetText() const;
    bool HandleWordKey(QKeyEvent *e);

    std::vector<CStatus> m_arStatus; // oldest first
    int m_nStatus = -1;
    bool m_bSaveStatus = true;
    const CWorkbook *m_pWorkbook = nullptr;
    ContextMenuHandler m_fnContextMenu;
    PictureHandler m_fnPicture;
    CPaneSpelling *m_pSpelling = nullptr;
};
