// Mouse and keyboard: moving the current cell with the navigation keys (Shift extends from
// an anchor), selecting cells, rows, columns or everything by dragging (Ctrl toggles into
// the selection), scrolling automatically while a drag runs past an edge, resizing columns
// by their header borders, the wheel, the context menu, the focus and the input method.
// Keys that edit are left to the main view: whatever the table does not use propagates to
// its parent.
#include "table/tableaccessible.h"
#include "table/tablectrl.h"

#include "table/picturetip.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QImage>
#include <QInputMethod>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegion>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// A 32 x 32 monochrome cursor with its hot spot at (9, 9): a horizontal double-headed arrow
// crossed by one vertical bar, or by two for a column of width 0 (whose border lies on
// its neighbour's). Black strokes with a white outline, so it shows on any background.
QCursor MakeSizingCursor(bool bZeroWidth)
{
    constexpr int kSize = 32;
    constexpr int kHot = 9;
    bool black[kSize][kSize] = {};
    auto set = [&](int x, int y) {
        if (x >= 0 && x < kSize && y >= 0 && y < kSize)
            black[y][x] = true;
    };
    // The arrow's shaft with a solid head at each end.
    for (int x = 1; x <= 17; ++x)
        set(x, kHot);
    for (int k = 0; k <= 3; ++k) {
        for (int y = kHot - k; y <= kHot + k; ++y) {
            set(1 + k, y);
            set(17 - k, y);
        }
    }
    const int bars[2] = {bZeroWidth ? kHot - 2 : kHot, kHot + 2};
    for (int i = 0; i < (bZeroWidth ? 2 : 1); ++i) {
        for (int y = 1; y <= 17; ++y)
            set(bars[i], y);
    }

    QImage bitmap(kSize, kSize, QImage::Format_Mono);
    QImage mask(kSize, kSize, QImage::Format_Mono);
    // Index 1 is black, which a bitmap takes as its set bits (Qt::color1).
    const QList<QRgb> colors = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
    bitmap.setColorTable(colors);
    mask.setColorTable(colors);
    bitmap.fill(0);
    mask.fill(0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            bool bOutline = false;
            for (int dy = -1; dy <= 1 && !bOutline; ++dy) {
                for (int dx = -1; dx <= 1 && !bOutline; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    bOutline = nx >= 0 && nx < kSize && ny >= 0 && ny < kSize && black[ny][nx];
                }
            }
            // Bitmap 1 is black, mask 1 is opaque; opaque pixels that are not black are white.
            bitmap.setPixel(x, y, black[y][x] ? 1 : 0);
            mask.setPixel(x, y, bOutline ? 1 : 0);
        }
    }
    return QCursor(QBitmap::fromImage(bitmap), QBitmap::fromImage(mask), kHot, kHot);
}

} // namespace

void CTableCtrl::InitInput()
{
    // Moves without a button pressed show the sizing cursor over header borders.
    setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    m_hCursorSize = MakeSizingCursor(false);
    m_hCursorSizeZero = MakeSizingCursor(true);
}

// --- Keyboard ---

bool CTableCtrl::NavigationTarget(int nKey, Qt::KeyboardModifiers modifiers, int &nRow,
                                  int &nCol) const
{
    const bool bCtrl = modifiers & Qt::ControlModifier;
    const int R = GetRowCount();
    const int C = GetColumnCount();
    const int r = m_nCurRow;
    const int c = m_nCurCol;
    switch (nKey) {
    case Qt::Key_Up:
        if (bCtrl || r <= 0)
            return false;
        nRow = r - 1, nCol = c;
        return true;
    case Qt::Key_Down:
        if (bCtrl || r >= R - 1)
            return false;
        nRow = r + 1, nCol = c;
        return true;
    case Qt::Key_Left:
        if (c <= 0)
            return false;
        nRow = r, nCol = bCtrl ? 0 : c - 1;
        return true;
    case Qt::Key_Right:
        if (c >= C - 1)
            return false;
        nRow = r, nCol = bCtrl ? C - 1 : c + 1;
        return true;
    case Qt::Key_Home:
        if (bCtrl) {
            if (r <= 0 && c <= 0)
                return false;
            nRow = 0, nCol = 0;
            return true;
        }
        if (c <= 0)
            return false;
        nRow = r, nCol = 0;
        return true;
    case Qt::Key_End:
        if (bCtrl) {
            if (r >= R - 1 && c >= C - 1)
                return false;
            nRow = R - 1, nCol = C - 1;
            return true;
        }
        if (c >= C - 1)
            return false;
        nRow = r, nCol = C - 1;
        return true;
    case Qt::Key_PageUp:
        // Ten rows, not one screen, with or without Ctrl.
        if (r <= 0)
            return false;
        nRow = std::max(r - 10, 0), nCol = c;
        return true;
    case Qt::Key_PageDown:
        if (r >= R - 1)
            return false;
        nRow = std::min(r + 10, R - 1), nCol = c;
        return true;
    default:
        return false;
    }
}

bool CTableCtrl::event(QEvent *event)
{
    // The navigation keys the table uses reach it before any shortcut of the same key, as
    // they would when seen before dispatching.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *pKey = static_cast<QKeyEvent *>(event);
        const bool bCtrlScroll = (pKey->modifiers() & Qt::ControlModifier) &&
                                 (pKey->key() == Qt::Key_Up || pKey->key() == Qt::Key_Down);
        int nRow = -1, nCol = -1;
        if (bCtrlScroll || NavigationTarget(pKey->key(), pKey->modifiers(), nRow, nCol)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        ShowPictureTip(help->pos(), help->globalPos());
        return true;
    }
    if (event->type() == QEvent::Leave || event->type() == QEvent::Wheel ||
        event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
        HidePictureTip();
    return QWidget::event(event);
}

void CTableCtrl::ShowPictureTip(const QPoint &pos, const QPoint &globalPos)
{
    int nRow = -1, nCol = -1;
    QString file;
    if (m_pWorkbook && HitTestCell(pos.x(), pos.y(), nRow, nCol) && nRow >= 0 && nCol >= 0 &&
        nRow < GetRowCount())
        file = CPictureTip::FirstPictureFile(GetCellText(nRow, nCol), m_pWorkbook->GetBaseFolder());
    if (file.isEmpty()) {
        HidePictureTip();
        return;
    }
    if (!m_pPictureTip)
        m_pPictureTip = new CPictureTip(this);
    m_nTipRow = nRow;
    m_nTipCol = nCol;
    m_pPictureTip->Show(file, globalPos);
}

void CTableCtrl::HidePictureTip()
{
    m_nTipRow = m_nTipCol = -1;
    if (m_pPictureTip)
        m_pPictureTip->Hide();
}

void CTableCtrl::keyPressEvent(QKeyEvent *event)
{
    const int nKey = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (nKey == Qt::Key_Shift) {
        // Also on auto-repeat: the anchor is where Shift was pressed.
        m_nShiftRow = m_nCurRow;
        m_nShiftCol = m_nCurCol;
        QWidget::keyPressEvent(event);
        return;
    }
    if ((modifiers & Qt::ControlModifier) && (nKey == Qt::Key_Up || nKey == Qt::Key_Down)) {
        ScrollVert(nKey == Qt::Key_Up ? -20 : 20);
        event->accept();
        return;
    }
    int nRow = -1, nCol = -1;
    if (!NavigationTarget(nKey, modifiers, nRow, nCol)) {
        QWidget::keyPressEvent(event); // passed on to the main view
        return;
    }
    InvalidateCell(m_nCurRow, m_nCurCol);
    DeselectAll(true);
    EnsureVisible(nRow, nCol);
    if (modifiers & Qt::ShiftModifier)
        SelectRange(m_nShiftRow, m_nShiftCol, nRow, nCol, 0, true);
    else
        SelectRange(nRow, nCol, nRow, nCol, 0, true);
    if (nRow >= 0)
        SetCurrentCell(nRow, nCol, true);
    event->accept();
}

void CTableCtrl::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat())
        m_nShiftRow = m_nShiftCol = -1;
    QWidget::keyReleaseEvent(event);
}

// --- Hit tests and the drag rectangle ---

bool CTableCtrl::HitTestColumnBorder(int x, int y, int &nCol, int &nWidth) const
{
    if (y < 0 || y >= m_nHeaderHeight)
        return false;
    const int nCols = GetColumnCount();
    int e = m_nRowHeaderWidth - m_nScrollX;
    for (int col = 0; col < nCols; ++col) {
        const int w = m_arrColumn[size_t(col)].m_nWidth;
        e += w;
        // The zone reaches into both neighbours, at most 8 pixels and half a width each;
        // past the last column it reaches 8 pixels.
        const int wNext = col + 1 < nCols ? m_arrColumn[size_t(col) + 1].m_nWidth : 16;
        if (e - std::min(8, w / 2) <= x && x < e + std::min(8, wNext / 2)) {
            nCol = col;
            nWidth = w;
            return true;
        }
    }
    return false;
}

void CTableCtrl::UpdateDragRect(int x, int y)
{
    int nRow = -1, nCol = -1;
    if (!HitTestCell(x, y, nRow, nCol))
        return;
    const QRect old = GetCellRect(m_nDragRow1, m_nDragCol1, m_nDragRow2, m_nDragCol2);
    if (nRow >= 0 && nCol >= 0) {
        switch (m_nDragMode) {
        case DRAG_CELLS:
            m_nDragRow2 = nRow;
            m_nDragCol2 = nCol;
            SetCurrentCell(nRow, nCol, true);
            break;
        case DRAG_ROWS:
            m_nDragRow2 = nRow;
            SetCurrentCell(nRow, m_nCurCol, true);
            break;
        case DRAG_COLUMNS:
            m_nDragCol2 = nCol;
            if (m_nCurRow >= 0)
                SetCurrentCell(m_nCurRow, nCol, true);
            break;
        default:
            break;
        }
    } else if (nRow >= 0 && nCol < 0) {
        if (m_nDragMode == DRAG_ROWS) {
            m_nDragRow2 = nRow;
            m_nDragCol2 = GetColumnCount() - 1;
            SetCurrentCell(nRow, m_nCurCol, true);
        }
    } else if (nRow < 0 && nCol >= 0) {
        if (m_nDragMode == DRAG_COLUMNS) {
            m_nDragRow2 = GetRowCount() - 1;
            m_nDragCol2 = nCol;
            if (m_nCurRow >= 0)
                SetCurrentCell(m_nCurRow, nCol, true);
        }
    }
    // Only the cells that entered or left the pending rectangle change their look.
    const QRect now = GetCellRect(m_nDragRow1, m_nDragCol1, m_nDragRow2, m_nDragCol2);
    const QRegion changed = QRegion(old).xored(QRegion(now));
    if (!changed.isEmpty())
        update(changed);
}

int CTableCtrl::AutoScrollX(int x) const
{
    if ((m_nDragMode != DRAG_CELLS && m_nDragMode != DRAG_COLUMNS) || !m_bHorzBar)
        return 0;
    const QRect client = GetClientRect();
    if (client.width() < m_nRowHeaderWidth + 150)
        return 0;
    const int L = client.left() + m_nRowHeaderWidth;
    const int right = client.left() + client.width();
    if (x < L)
        return -50;
    if (x < L + 30)
        return -20;
    if (x < L + 60)
        return -10;
    if (x > right)
        return 50;
    if (x > right - 30)
        return 20;
    if (x > right - 60)
        return 10;
    return 0;
}

int CTableCtrl::AutoScrollY(int y) const
{
    if ((m_nDragMode != DRAG_CELLS && m_nDragMode != DRAG_ROWS) || !m_bVertBar)
        return 0;
    const QRect client = GetClientRect();
    if (client.height() < m_nHeaderHeight + 150)
        return 0;
    const int T = client.top() + m_nHeaderHeight;
    const int bottom = client.top() + client.height();
    if (y < T)
        return -200;
    if (y < T + 30)
        return -40;
    if (y < T + 60)
        return -10;
    if (y > bottom)
        return 200;
    if (y > bottom - 30)
        return 40;
    if (y > bottom - 60)
        return 10;
    return 0;
}

// --- Mouse ---

void CTableCtrl::SetSizingCursor(int nWidth)
{
    setCursor(nWidth > 0 ? m_hCursorSize : m_hCursorSizeZero);
}

void CTableCtrl::StartAutoScrollTimer(int nPeriod)
{
    m_autoScrollTimer.start(nPeriod, this);
    m_nTimerPeriod = nPeriod;
}

void CTableCtrl::StopAutoScrollTimer()
{
    m_autoScrollTimer.stop();
    m_nTimerPeriod = 0;
}

void CTableCtrl::mousePressEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    m_ptLastMouse = QPoint(x, y);
    if (event->button() == Qt::RightButton) {
        // The context menu this press opens takes the mouse, so a drag or a resize ends now,
        // and the cell under the pointer is judged by the selection the drag made.
        EndMouseGestures();
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        // A click on a selected cell keeps the selection, so the context menu acts on it.
        int nRow = -1, nCol = -1;
        if (HitTestCell(x, y, nRow, nCol) && nRow >= 0 && nCol >= 0 &&
            !IsCellSelected(nRow, nCol)) {
            SetCurrentCell(nRow, nCol, true);
            DeselectAll(true);
            SelectRange(nRow, nCol, nRow, nCol, 0, true);
        }
        QWidget::mousePressEvent(event);
        return;
    }
    // One gesture at a time, from a press of the left button to its release.
    if (event->button() != Qt::LeftButton || m_nSizingCol >= 0 || m_nDragMode != DRAG_NONE) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);

    int nCol = -1, nWidth = 0;
    if (HitTestColumnBorder(x, y, nCol, nWidth)) {
        SetSizingCursor(nWidth);
        m_nSizingCol = nCol;
        m_nSizingWidth = nWidth;
        m_nSizingX = x;
        event->accept();
        return;
    }
    int nRow = -1;
    if (!HitTestCell(x, y, nRow, nCol)) {
        QWidget::mousePressEvent(event);
        return;
    }
    InvalidateCell(m_nCurRow, m_nCurCol);
    if (!(event->modifiers() & Qt::ControlModifier))
        DeselectAll(true);
    const bool bShift = event->modifiers() & Qt::ShiftModifier;
    const int R = GetRowCount();
    const int C = GetColumnCount();
    if (nRow >= 0 && nCol >= 0) {
        m_nDragRow1 = bShift ? m_nShiftRow : nRow;
        m_nDragCol1 = bShift ? m_nShiftCol : nCol;
        m_nDragRow2 = nRow;
        m_nDragCol2 = nCol;
        SetCurrentCell(nRow, nCol, true);
        m_nDragMode = DRAG_CELLS;
    } else if (nRow >= 0) {
        m_nDragRow1 = bShift ? m_nShiftRow : nRow;
        m_nDragCol1 = 0;
        m_nDragRow2 = nRow;
        m_nDragCol2 = C - 1;
        SetCurrentCell(nRow, m_nCurCol, true);
        m_nDragMode = DRAG_ROWS;
    } else if (nCol >= 0) {
        m_nDragRow1 = 0;
        m_nDragCol1 = bShift ? m_nShiftCol : nCol;
        m_nDragRow2 = R - 1;
        m_nDragCol2 = nCol;
        if (m_nCurRow >= 0)
            SetCurrentCell(m_nCurRow, nCol, true);
        m_nDragMode = DRAG_COLUMNS;
    } else {
        m_nDragRow1 = 0;
        m_nDragCol1 = 0;
        m_nDragRow2 = R - 1;
        m_nDragCol2 = C - 1;
        if (m_nCurRow >= 0)
            SetCurrentCell(m_nCurRow, m_nCurCol, true);
        m_nDragMode = DRAG_ALL;
    }
    const QRect pending = GetCellRect(m_nDragRow1, m_nDragCol1, m_nDragRow2, m_nDragCol2);
    if (!pending.isEmpty())
        update(pending);
    event->accept();
}

void CTableCtrl::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    m_ptLastMouse = QPoint(x, y);
    if (m_nTipRow >= 0) {
        // The tip belongs to its cell: it goes when the pointer leaves that cell.
        int nRow = -1, nCol = -1;
        if (!HitTestCell(x, y, nRow, nCol) || nRow != m_nTipRow || nCol != m_nTipCol)
            HidePictureTip();
    }
    if (m_nSizingCol >= 0) {
        // The table follows the pointer on every move.
        SetColumnWidth(m_nSizingCol, std::max(m_nSizingWidth + x - m_nSizingX, 0));
        event->accept();
        return;
    }
    if (m_nDragMode == DRAG_CELLS || m_nDragMode == DRAG_ROWS || m_nDragMode == DRAG_COLUMNS) {
        UpdateDragRect(x, y);
        const bool bScroll = AutoScrollX(x) != 0 || AutoScrollY(y) != 0;
        // The first automatic step comes after half a second.
        if (bScroll && m_nTimerPeriod == 0)
            StartAutoScrollTimer(500);
        else if (!bScroll && m_nTimerPeriod != 0)
            StopAutoScrollTimer();
        event->accept();
        return;
    }
    int nCol = -1, nWidth = 0;
    if (m_nDragMode == DRAG_NONE && HitTestColumnBorder(x, y, nCol, nWidth))
        SetSizingCursor(nWidth);
    else
        unsetCursor(); // elsewhere the arrow shows
    QWidget::mouseMoveEvent(event);
}

void CTableCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && (m_nSizingCol >= 0 || m_nDragMode != DRAG_NONE)) {
        m_ptLastMouse = event->position().toPoint();
        // Releasing the button ends the mouse grab, which ends the gesture.
        EndMouseGestures();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CTableCtrl::EndMouseGestures()
{
    // The width stays as dragged; column widths are not part of the undo list.
    m_nSizingCol = -1;
    if (m_nDragMode == DRAG_NONE)
        return;
    if (m_nDragMode != DRAG_ALL) {
        UpdateDragRect(m_ptLastMouse.x(), m_ptLastMouse.y());
        if (m_nTimerPeriod != 0)
            StopAutoScrollTimer();
    }
    // Without Ctrl the selection was emptied on the press, so toggling selects exactly the
    // rectangle; with Ctrl the rectangle is inverted within the existing selection.
    SelectRange(m_nDragRow1, m_nDragCol1, m_nDragRow2, m_nDragCol2, 2, true);
    m_nDragRow1 = m_nDragCol1 = m_nDragRow2 = m_nDragCol2 = -1;
    m_nDragMode = DRAG_NONE;
}

void CTableCtrl::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_autoScrollTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    const int x = m_ptLastMouse.x();
    const int y = m_ptLastMouse.y();
    UpdateDragRect(x, y);
    const int dx = AutoScrollX(x);
    const int dy = AutoScrollY(y);
    if (dx != 0 || dy != 0) {
        ScrollHorz(dx);
        ScrollVert(dy);
        // The following steps come every 50 milliseconds.
        if (m_nTimerPeriod != 50)
            StartAutoScrollTimer(50);
    } else {
        StopAutoScrollTimer();
    }
}

void CTableCtrl::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    // Without a vertical delta there is no direction to scroll in: a sideways tilt, or a
    // touchpad marking the begin or the end of its scrolling.
    if (dy == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // One step of 60 pixels per message, whatever the size of the delta.
    ScrollVert(dy > 0 ? -60 : 60);
    event->accept();
}

// --- Context menu, focus, input method ---

void CTableCtrl::SetContextMenu(QMenu *pMenu)
{
    m_pContextMenu = pMenu;
}

QPoint CTableCtrl::ContextMenuPoint(const QPoint &globalPos, bool bFromKeyboard) const
{
    if (!bFromKeyboard)
        return globalPos;
    const QRect client = GetClientRect();
    QPoint point = client.topLeft();
    if (m_nCurRow >= 0) {
        const QRect visible =
            GetCellRect(m_nCurRow, m_nCurCol, m_nCurRow, m_nCurCol).intersected(client);
        if (!visible.isEmpty())
            point =
                QPoint(visible.left() + visible.width() / 2, visible.top() + visible.height() / 2);
    }
    return mapToGlobal(point);
}

void CTableCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_pContextMenu) {
        QWidget::contextMenuEvent(event);
        return;
    }
    // The popup takes the mouse without a release reaching the table, and its focus change
    // does not end a gesture: left running, the gesture would go on under the hovering
    // pointer once the menu closed and swallow the next press.
    EndMouseGestures();
    const QPoint point =
        ContextMenuPoint(event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
    // The menu's actions belong to the main window, so its commands take the normal route.
    m_pContextMenu->popup(point);
    event->accept();
}

void CTableCtrl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    InvalidateSelection();
    TableAccessibility::FocusIn(*this);
}

void CTableCtrl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    InvalidateSelection();
    // A popup menu keeps the focus where it was, as far as the main view is concerned.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Losing the window also loses the mouse, which ends a gesture in progress.
    if (m_nSizingCol >= 0 || m_nDragMode != DRAG_NONE)
        EndMouseGestures();
    NotifyParent(TBLN_KILLFOCUS);
}

QRect CTableCtrl::ImeCursorRect() const
{
    // The composition starts 4 pixels right of and below the current cell's corner, or of
    // the client area's when there is no current cell or its corner is out of view.
    QPoint corner;
    const QRect cell = GetCellRect(m_nCurRow, m_nCurCol, m_nCurRow, m_nCurCol);
    if (!cell.isEmpty() && GetClientRect().contains(cell.topLeft()))
        corner = cell.topLeft();
    return QRect(corner + QPoint(4, 4), QSize(1, GetLineHeight()));
}

QVariant CTableCtrl::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImCursorRectangle:
        return ImeCursorRect();
    case Qt::ImFont:
        return m_font;
    case Qt::ImEnabled:
        return true;
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void CTableCtrl::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->preeditString().isEmpty() && !m_bComposing) {
        // A composition begins: its window goes where the current cell is, in view.
        m_bComposing = true;
        EnsureVisible(m_nCurRow, m_nCurCol);
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont);
    }
    if (event->preeditString().isEmpty())
        m_bComposing = false;
    // The composed characters reach the main view as typed characters.
    const QString commit = event->commitString();
    if (!commit.isEmpty() && parentWidget()) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, commit);
        QCoreApplication::sendEvent(parentWidget(), &key);
    }
    event->accept();
}
