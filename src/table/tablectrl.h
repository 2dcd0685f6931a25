// The grid of the main view: shows the open workbook with one row per question set and one
// column per field, keeps the current cell, the selection and the undo list of every table
// edit, and measures and paints itself. The class is split by concern over several sources:
// tablectrl.cpp (rows, current cell, selection), tablectrl_undo.cpp (edits and undo),
// tablectrl_layout.cpp (measuring, scrolling), tablectrl_paint.cpp (painting), and the
// sources of input, clipboard, search and sorting.
#pragma once

#include "table/cellgrid.h"
#include "table/charwidthcache.h"
#include "table/rowtops.h"
#include "table/spellmarkcache.h"

#include <QBasicTimer>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class CPictureTip;
class CQSet;
class CWorkbook;
class CChangedInfoArray;
class QMenu;
class QMimeData;
class QPainter;
class QScrollBar;

struct CTablePos
{
    int m_nRow = -1;
    int m_nCol = -1;
    friend bool operator==(const CTablePos &, const CTablePos &) = default;
};

// Codes of CTableCtrl::tableNotify.
enum TableNotification {
    TBLN_KILLFOCUS = 1,     // the table lost the keyboard focus
    TBLN_CURCELLCHANGE = 2, // the current cell was set (also when it stayed the same)
    TBLN_TEXTCHANGE = 3,    // an operation changed the text of one or more cells
};

// COLORREF values (0x00BBGGRR) as the settings store them, and back.
QColor ColorFromColorRef(unsigned cr);
unsigned ColorRefFromColor(const QColor &color);

class CTableCtrl : public QWidget
{
    Q_OBJECT

public:
    // Control identifier of the table inside the main view.
    static constexpr int kControlId = 136;

    enum OpeKind { OPE_INSERT = 0, OPE_DELETE = 1, OPE_MODIFY = 2, OPE_BOOKMARK = 3, OPE_SORT = 4 };

    struct CColumnInfo
    {
        QString m_strTitle;
        int m_nWidth = 0;
    };

    // View data of one cell (cellgrid.h).
    using CCellInfo = ::CCellInfo;

    // One undo step.
    class COpe
    {
    public:
        struct CDelItem
        {
            int m_nRow = 0;        // row index at the moment of deletion
            QStringList m_arrText; // texts of all columns, in column order
            bool m_bBookmark = false;
        };
        struct CModCell
        {
            int m_nRow = 0;
            int m_nCol = 0;
            QString m_strBefore;
            QString m_strAfter;
        };
        struct CInsertRange
        {
            int m_nFirst = -1;
            int m_nCount = 0;
        };
        // At most one entry per cell; the index finds a cell's entry without a scan.
        struct CModCellArray
        {
            std::vector<std::unique_ptr<CModCell>> m_arr;
            // Entry of each cell; built only once the entries stop coming in ascending
            // order of their cells (until then m_nLastKey is the last one's key).
            QHash<quint64, int> m_index;
            bool m_bAscending = true;
            quint64 m_nLastKey = 0;
        };
        using CDelItemArray = std::vector<std::unique_ptr<CDelItem>>;
        // Rows whose bookmark was inverted (OPE_BOOKMARK) or the permutation of a sort,
        // new row i = old row [i] (OPE_SORT).
        using CIndexArray = std::vector<unsigned>;
        using CData = std::variant<CInsertRange, CDelItemArray, CModCellArray, CIndexArray>;

        explicit COpe(int nKind);

        bool IsEmpty() const;
        // Records a text change; a cell already in the step keeps its first before-text.
        void AddModCell(int nRow, int nCol, const QString &strBefore, const QString &strAfter);

        CInsertRange &InsertRange() { return std::get<CInsertRange>(*m_pData); }
        CDelItemArray &DelItems() { return std::get<CDelItemArray>(*m_pData); }
        CModCellArray &ModCells() { return std::get<CModCellArray>(*m_pData); }
        CIndexArray &Indices() { return std::get<CIndexArray>(*m_pData); }

        int m_nKind;
        std::unique_ptr<CData> m_pData;
        int m_nScrollXBefore = 0, m_nScrollYBefore = 0;
        int m_nCurRowBefore = -1, m_nCurColBefore = -1;
        std::vector<CTablePos> m_arrSelBefore;
        int m_nScrollXAfter = 0, m_nScrollYAfter = 0;
        int m_nCurRowAfter = -1, m_nCurColAfter = -1;
        std::vector<CTablePos> m_arrSelAfter;
    };

    // Colour class of a character of a painted line.
    enum class TextClass { Normal, Tag, Match, CurrentMatch };
    struct CTextRun
    {
        int m_nStart = 0; // offsets into the cell text
        int m_nEnd = 0;
        TextClass m_class = TextClass::Normal;
        friend bool operator==(const CTextRun &, const CTextRun &) = default;
    };

    explicit CTableCtrl(CWorkbook *pWorkbook, QWidget *parent = nullptr);
    ~CTableCtrl() override;

    // --- Rows, current cell, selection (tablectrl.cpp) ---
    void AddColumn(int nTitleId, int nWidth);
    void LoadRows(int nRow, int nCol, bool bReadOnly);
    // Whether the workbook shown is read-only: LoadRows sets it, the view's Read Only
    // command changes it, and the commands that would edit refuse while it is set; the
    // table itself only paints its cell area differently.
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly)
    {
        m_bReadOnly = bReadOnly;
        update();
    }
    int GetRowCount() const { return m_cells.GetRowCount(); }
    int GetColumnCount() const { return int(m_arrColumn.size()); }
    const CColumnInfo &GetColumn(int nCol) const { return m_arrColumn[size_t(nCol)]; }
    QString GetCellText(int nRow, int nCol) const;
    const CCellInfo &GetCell(int nRow, int nCol) const { return m_cells.At(nRow, nCol); }
    // The cell's find matches as (start, end) pairs of offsets into its text; null until
    // the search has looked at the cell.
    const std::vector<unsigned> *GetCellMatches(int nRow, int nCol) const
    {
        return m_cells.GetMatches(nRow, nCol);
    }
    void SetCurrentCell(int nRow, int nCol, bool bRedraw);
    bool HasSelection() const;
    // The rows with a selected cell, in ascending order.
    std::vector<int> GetSelectedRows() const;
    bool IsCellSelected(int nRow, int nCol) const;
    // nMode 0 selects, 1 deselects, 2 toggles.
    void SelectRange(int nRow1, int nCol1, int nRow2, int nCol2, int nMode, bool bRedraw);
    void DeselectAll(bool bRedraw);
    void MoveToCell(int nRow, int nCol);
    void GoToRow(int nRow);
    bool GoToBookmark(bool bNext);
    // Reorders the workbook and the rows alike: bForward, new row i = old row arrIndex[i];
    // otherwise new row arrIndex[i] = old row i.
    void ApplyPermutation(const std::vector<unsigned> &arrIndex, bool bForward);

    // --- Edits and the undo list (tablectrl_undo.cpp) ---
    void BeginOpe(int nKind);
    void EndOpe();
    void Undo();
    void Redo();
    bool CanUndo() const { return m_nOpeIndex >= 0; }
    bool CanRedo() const { return m_nOpeIndex < int(m_arrOpe.size()) - 1; }
    int GetOpeCount() const { return int(m_arrOpe.size()); }
    // Grows with every step recorded, undone or redone and every LoadRows: the view tells
    // by it whether the user did anything since some moment.
    unsigned GetChangeCount() const { return m_nChangeCount; }
    const COpe &GetOpe(int nIndex) const { return *m_arrOpe[size_t(nIndex)]; }
    COpe *GetRecordingOpe() const { return m_pOpe.get(); }
    // Told of every step recorded, undone or redone, once the table has changed. A finished
    // step is never changed again, so an observer may keep it and read it on another thread.
    enum class StepEvent { Done, Undone, Redone };
    using StepObserver = std::function<void(StepEvent, std::shared_ptr<const COpe>)>;
    void SetStepObserver(StepObserver observer) { m_stepObserver = std::move(observer); }
    bool SetCellText(int nRow, int nCol, const QString &strText, bool bDropMatches,
                     bool &bHeightChanged);
    void NoteCellChange(int nRow, int nCol, const QString &strBefore, const QString &strAfter,
                        bool bDropMatches, bool &bHeightChanged);
    void SetSelectedCellsText(const QString &strText);
    // Sets the texts of the cells listed as one step of the undo history: one Undo puts them
    // all back. In tablectrl_celltexts.cpp.
    struct CCellText
    {
        int m_nRow = 0;
        int m_nCol = 0;
        QString m_strText;
    };
    void SetCellTexts(const std::vector<CCellText> &arrCells);
    // The misspelled words of the cells painted so far.
    const CSpellMarkCache &GetSpellMarks() const { return m_spellMarks; }
    void ClearSelectedCells();
    void InsertLines(int nCount);
    // pTexts: question, answer, hint, supplement (missing ones empty), or null for blanks.
    void InsertRow(int nIndex, const QStringList *pTexts, bool bBookmark = false);
    void DeleteLines();
    void DeleteRow(int nIndex);
    void ToggleBookmarks();
    void ToggleRowBookmark(int nRow);
    void RecordCellChanges(const CChangedInfoArray &arrQuestion, const CChangedInfoArray &arrAnswer,
                           const CChangedInfoArray &arrHint,
                           const CChangedInfoArray &arrSupplement);

    // --- Measuring and scrolling (tablectrl_layout.cpp) ---
    // The table's own font, handed over by the main view (the widget's QWidget font is not
    // used): new header sizes and line height, every cell measured again, top row kept.
    void SetFont(const QFont &font, bool bRedraw);
    const QFont &GetFont() const { return m_font; }
    void SetLineSpace(int nLineSpace);
    // Changes a column's width and re-measures that column, keeping the top row in place.
    void SetColumnWidth(int nCol, int nWidth);
    // One text line: the font's em height (ascent and descent without internal leading)
    // plus the line space.
    int GetLineHeight() const { return m_nFontEmHeight > 0 ? m_nFontEmHeight + m_nLineSpace : 20; }
    void MeasureHeaders();
    bool MeasureCell(int nRow, int nCol);
    int GetRowHeight(int nRow) const;
    int GetRowTop(int nRow) const { return m_rowTops.GetTop(nRow); }
    int GetColumnLeft(int nCol) const;
    int GetTotalWidth() const { return GetColumnLeft(GetColumnCount()); }
    int GetTotalHeight() const { return m_rowTops.GetTotal(); }
    // Client coordinates; an empty rectangle when the range is not entirely in the table.
    QRect GetCellRect(int nRow1, int nCol1, int nRow2, int nCol2) const;
    // The widget without its scroll bars, and that without the header row and row numbers.
    QRect GetClientRect() const;
    QRect GetCellAreaRect() const;
    // (-1, -1) corner, (-1, c) column header, (r, -1) row number, (r, c) cell; false right
    // of the last column or below the last row.
    bool HitTestCell(int x, int y, int &nRow, int &nCol) const;
    void InvalidateCell(int nRow, int nCol);
    void InvalidateSelection();
    void UpdateScrollBars();
    void ScrollHorz(int dx);
    void ScrollVert(int dy);
    void EnsureVisible(int nRow, int nCol);
    int TopRow(int &nOffset) const;
    int BottomRow(int &nOffset) const;
    void RestoreTopRow(int nRow, int nOffset);
    // After row heights changed: new scroll ranges, the noted top row back in place, and a
    // repaint. Operations that change many cells call it once at the end.
    void RelayoutAfterHeightChange(int nTopRow, int nTopOffset);
    bool HasHorzScrollBar() const { return m_bHorzBar; }
    bool HasVertScrollBar() const { return m_bVertBar; }
    QScrollBar *GetHorzScrollBar() const { return m_pHorzBar; }
    QScrollBar *GetVertScrollBar() const { return m_pVertBar; }
    // Wraps per character and measures (painter null or bMeasureOnly) or draws the text in
    // rect; returns the height of the lines placed.
    int LayoutText(QPainter *pPainter, const QString &text, const QRect &rect, bool bMeasureOnly,
                   const std::vector<unsigned> *pMatches, int nCurrentMatch);

    // --- Painting (tablectrl_paint.cpp) ---
    static QColor BlendColor(const QColor &from, const QColor &to, int n);
    // Splits text[nStart, nEnd) into runs of one colour class. bInTag carries the tag state
    // from line to line of a cell.
    static void ClassifyLine(const QString &text, int nStart, int nEnd, bool &bInTag,
                             const std::vector<unsigned> *pMatches, int nCurrentMatch,
                             std::vector<CTextRun> &arrRun);
    // Whether the cell has find matches, computing its list on first use (search source).
    bool CellMatches(int nRow, int nCol);

    // --- Search and the item checks (tablectrl_search.cpp) ---
    void ClearFind();
    bool FindNext(bool bNext);
    bool Replace(const QString &strReplace, bool bAll);
    // pColumns[k] set: column k is examined (k below nCount).
    bool FindBlankCell(const bool *pColumns, int nCount, bool bNext);
    bool HasDuplicate(int nRow, int nCol, QString &strText) const;
    bool FindDuplicateCell(int nCol, bool bNext, QString &strText);
    bool FindSameText(int nCol, bool bNext, const QString &strText);

    // --- Sorting (tablectrl_sort.cpp) ---
    void Sort(int nCol, bool bAscending);
    // -1 or 1, never 0: rows equal at every level keep their order in both directions.
    int CompareRows(int iA, int iB, int nCol, bool bAscending) const;
    void ShellSortRows(std::vector<unsigned> &arrIndex, int nCol, bool bAscending) const;

    // --- Clipboard (tablectrl_clipboard.cpp) ---
    // One pasted cell; after reading, row and column are relative to the block's first record.
    struct CbData
    {
        int m_nRow = 0;
        int m_nCol = 0;
        QString m_strText;
    };
    // The records of a pasted block with its extents around the first record: rows from it
    // downwards, columns to its left and to its right, each counting its own row or column.
    struct CbDataArray
    {
        void RemoveAll();
        int GetSize() const { return int(m_arr.size()); }
        const CbData &GetAt(int nIndex) const { return *m_arr[size_t(nIndex)]; }

        std::vector<std::unique_ptr<CbData>> m_arr;
        int m_nRows = 0;
        int m_nColsLeft = 0;
        int m_nColsRight = 0;
    };
    enum class ExtendAnswer { Yes, No, Cancel };
    using ExtendQuestion = std::function<ExtendAnswer()>;
    // The private clipboard format: its bytes are exactly the block BuildClipboardData writes.
    static QString ClipboardMimeType();
    void Copy();
    bool CanPaste() const;
    void Paste();
    // Without a buffer, the size the selection needs; otherwise writes it into pBuffer of
    // nSize bytes. -1 when the block would not fit into 2 GB.
    int BuildClipboardData(char *pBuffer, int nSize) const;
    // Reads a block of the private format; never reads past nSize whatever it claims.
    static void ParseClipboardData(const char *pData, qsizetype nSize, CbDataArray &arr);
    // The text form: the selected cells' texts joined with CR LF CR LF.
    QString BuildClipboardText() const;
    // The two forms of the selection as the clipboard receives them; null without selection.
    std::unique_ptr<QMimeData> MakeMimeData() const;
    // Paste with given data instead of the clipboard's.
    void PasteFrom(const QMimeData *pData);
    // The question asked before a paste grows the table (message 5207); tests answer it.
    void SetExtendQuestion(ExtendQuestion question) { m_extendQuestion = std::move(question); }

    // --- Mouse and keyboard (tablectrl_input.cpp) ---
    enum DragMode { DRAG_NONE = 0, DRAG_CELLS = 1, DRAG_ROWS = 2, DRAG_COLUMNS = 3, DRAG_ALL = 4 };
    static constexpr int kAutoScrollTimer = 1;
    // Only within the header row: the column whose right border lies under x, with its width.
    bool HitTestColumnBorder(int x, int y, int &nCol, int &nWidth) const;
    void UpdateDragRect(int x, int y);
    int AutoScrollX(int x) const;
    int AutoScrollY(int y) const;
    // The Edit menu the main view shows on a right click; not owned.
    void SetContextMenu(QMenu *pMenu);
    // Where the context menu opens, in global coordinates: the given point, or for a menu
    // opened from the keyboard the middle of the visible part of the current cell.
    QPoint ContextMenuPoint(const QPoint &globalPos, bool bFromKeyboard) const;
    // The column-sizing cursors, drawn at start: a column with a width, a column of width 0.
    QCursor m_hCursorSize;
    QCursor m_hCursorSizeZero;
    // The input method's composition is placed at the current cell, in the table font.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // --- State read and set by the main view, the search and the input code ---
    CWorkbook *m_pWorkbook;
    int m_nLineSpace = 4;
    QColor m_crText;
    QColor m_crTag = ColorFromColorRef(0x808000);
    QColor m_crFind = ColorFromColorRef(0xFF00FF);
    QColor m_crBookmark = ColorFromColorRef(0xD5EAFF);
    int m_nHeaderHeight = 0;
    int m_nRowHeaderWidth = 0;
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    int m_nCurRow = -1;
    int m_nCurCol = -1;
    int m_nShiftRow = -1;
    int m_nShiftCol = -1;
    int m_nDragRow1 = -1, m_nDragCol1 = -1, m_nDragRow2 = -1, m_nDragCol2 = -1;
    int m_nDragMode = 0;
    int m_nTimerPeriod = 0;
    int m_nSizingCol = -1, m_nSizingWidth = 0, m_nSizingX = 0;
    int m_nOpeIndex = -1;
    // m_nOpeIndex when the workbook was last loaded or saved; -999 once unreachable.
    int m_nSavedIndex = -1;
    unsigned m_nChangeCount = 0;
    bool m_bReadOnly = false;
    bool m_bRecord = true;
    QString m_strFind;
    int m_nFindColumns = -1;
    bool m_bIgnoreCase = false;
    bool m_bWholeWord = false;
    int m_nFoundRow = -1, m_nFoundCol = -1, m_nFoundMatch = -1;

Q_SIGNALS:
    // The table's notifications to its parent. They are posted: the signal is emitted from
    // the event loop after the operation that caused it has returned (a queued invocation
    // on the table), so a receiver connected in any way always sees a consistent table.
    void tableNotify(int nCode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Input (tablectrl_input.cpp).
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // Opens a step and ends it on every exit of the operation, also by an exception, so
    // that the undo list never keeps a half-open step.
    class COpeScope
    {
    public:
        COpeScope(CTableCtrl &table, int nKind) : m_table(table) { table.BeginOpe(nKind); }
        ~COpeScope()
        {
            try {
                m_table.EndOpe();
            } catch (...) {
                // Out of memory while storing the step: the edit stays, without its step,
                // rather than ending the program during the unwinding of another error.
                m_table.m_pOpe.reset();
            }
        }
        COpeScope(const COpeScope &) = delete;
        COpeScope &operator=(const COpeScope &) = delete;

    private:
        CTableCtrl &m_table;
    };

    void NotifyParent(int nCode);
    void ResetRows();
    int MeasureRowCells(int nRow, CCellInfo *pCells);
    bool MeasureAllCells();
    void RemeasureAfterLayoutChange();
    int MeasureText(const QString &text, int nWidth);
    void SetFontMetrics();
    void SaveState(int &nScrollX, int &nScrollY, int &nCurRow, int &nCurCol,
                   std::vector<CTablePos> &arrSel) const;
    void RestoreState(int nScrollX, int nScrollY, int nCurRow, int nCurCol,
                      const std::vector<CTablePos> &arrSel);
    void ApplyOpe(int nIndex, bool bUndo);
    void RecordDeletedRow(int nIndex);
    void DeleteRows(const std::vector<bool> &arrRemove);
    void InsertDeletedRows(const COpe::CDelItemArray &items);
    void InsertBlankRows(int nIndex, int nCount);
    // (index, set) pairs with strictly ascending indices, each the row's index afterwards.
    void InsertSets(std::vector<std::pair<int, std::unique_ptr<CQSet>>> arrSet);
    void SyncModified();
    bool CellShowsSelected(int nRow, int nCol) const;
    void VisibleRows(int &nFirst, int &nLast) const;
    void DrawHeaders(QPainter &painter, const QRect &update);
    // The spell-check line under the misspelled words of m_pPaintMisspelled that lie in
    // [nStart, nEnd) of a line drawn from x with its baseline at nBaseline.
    void DrawMisspelled(QPainter &painter, const QString &text, int nStart, int nEnd, int x,
                        int nBaseline);
    void DrawTextLine(QPainter &painter, const QString &text, int nStart, int nEnd, int x, int y,
                      bool &bInTag, const std::vector<unsigned> *pMatches, int nCurrentMatch);

    std::vector<CColumnInfo> m_arrColumn;
    CCellGrid m_cells;
    CRowTops m_rowTops;
    QFont m_font;
    std::unique_ptr<CCharWidthCache> m_pCharWidths;
    // The misspelled words of painted cells, and those of the cell being painted.
    CSpellMarkCache m_spellMarks;
    CSpellMarks *m_pPaintMisspelled = nullptr;
    int m_nFontEmHeight = 0;
    QScrollBar *m_pHorzBar = nullptr;
    QScrollBar *m_pVertBar = nullptr;
    bool m_bHorzBar = false;
    bool m_bVertBar = false;
    // Shared, so that a step an observer still reads outlives its removal from the list.
    std::vector<std::shared_ptr<COpe>> m_arrOpe;
    std::unique_ptr<COpe> m_pOpe;
    StepObserver m_stepObserver;
    void NotifyStep(StepEvent event, int nIndex);

    // Input (tablectrl_input.cpp).
    void InitInput();
    bool NavigationTarget(int nKey, Qt::KeyboardModifiers modifiers, int &nRow, int &nCol) const;
    void SetSizingCursor(int nWidth);
    void StartAutoScrollTimer(int nPeriod);
    void StopAutoScrollTimer();
    void EndMouseGestures();
    QRect ImeCursorRect() const;
    QBasicTimer m_autoScrollTimer;
    QPointer<QMenu> m_pContextMenu;
    // Where the pointer was last seen by a mouse event; the auto-scroll timer works there.
    QPoint m_ptLastMouse;
    bool m_bComposing = false;

    // Search (tablectrl_search.cpp).
    bool IsSearchedCell(int nRow, int nCol) const;
    // The new text of every searched cell with a match, all matches replaced, in row order.
    struct CReplacement
    {
        int m_nRow;
        int m_nCol;
        QString m_strText;
    };
    std::vector<CReplacement> MakeReplacements(const QString &strReplace) const;
    bool CurrentMatchInCurrentCell() const;
    int FirstRowForCheck(int nCol, bool bNext) const;

    // Clipboard (tablectrl_clipboard.cpp).
    void InitClipboard();
    ExtendQuestion m_extendQuestion;
    // CanPaste's answer, forgotten whenever the clipboard changes.
    mutable std::optional<bool> m_bCanPaste;
    // The picture of the cell the pointer rests on (created on first use), and that cell.
    CPictureTip *m_pPictureTip = nullptr;
    int m_nTipRow = -1;
    int m_nTipCol = -1;
    void ShowPictureTip(const QPoint &pos, const QPoint &globalPos);
    void HidePictureTip();
};
