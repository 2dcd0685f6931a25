// The Edit menu, routed to the pane the user works in: the edit pane when it has the focus,
// the table otherwise, the preview for the few commands that make sense there (Undo, Redo,
// the clipboard, Delete, Select All, the lines of the table, tags and special characters).
// Part of the main view, whose panes it works on.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class CCmdUI;
class CCommandManager;
class CMainView;
class QMimeData;
class QPoint;

class CEditCommands : public QObject
{
    Q_OBJECT

public:
    CEditCommands(CMainView &view, CCommandManager *pCommands);
    void BindCommands();

    // Pictures into cells (editcommands_pictures.cpp). The tag for the picture pData offers,
    // its file written; empty (after saying why, when there was a picture) otherwise.
    QString PictureTagFromMime(const QMimeData *pData);
    // Picture files dropped at viewPos (the view's coordinates): inserted at the drop point
    // of the edit pane or appended to the table cell there. False when the drop holds no
    // picture file (workbook files are opened as before).
    bool DropPictures(const QMimeData *pData, const QPoint &viewPos);

private:
    bool TableDragging() const;
    bool ClipboardHasText();
    bool ClipboardHasPicture();
    QString PictureTagsFromFiles(const QStringList &arrFiles);
    // Appends text to a cell as one table step; the edit pane follows when it shows it.
    void AppendToCell(int nRow, int nCol, const QString &text);
    void PastePictureIntoTable();
    void UndoOrRedo(bool bUndo);
    bool CanUndoOrRedo(bool bUndo) const;
    // With edit focus bEdit decides, otherwise bTable; during a table drag nothing changes.
    void EnableByPane(CCmdUI *pCmdUI, bool bEdit, bool bTable) const;
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI *pCmdUI);
    void OnEditRedo();
    void OnUpdateEditRedo(CCmdUI *pCmdUI);
    void OnEditCut();
    void OnUpdateEditCut(CCmdUI *pCmdUI);
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI *pCmdUI);
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI *pCmdUI);
    void OnEditClear();
    void OnUpdateEditClear(CCmdUI *pCmdUI);
    void OnEditSelectAll();
    void OnUpdateEditSelectAll(CCmdUI *pCmdUI);
    void OnEditNewLine();
    void OnEditNewLines();
    void OnUpdateTableLineCommand(CCmdUI *pCmdUI);
    void OnEditDeleteLine();
    void OnUpdateEditDeleteLine(CCmdUI *pCmdUI);
    void OnTagCommand(int nID);
    void OnSpecialCharCommand(int nID);
    void OnUpdateInsertCommand(CCmdUI *pCmdUI);

    CMainView &m_view;
    CCommandManager *m_pCommands;
    int m_nClipboardHasText = -1; // unknown until asked after the last clipboard change
    int m_nClipboardHasPicture = -1;
};
