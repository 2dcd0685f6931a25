// The preview: the workbook's page in the HTML pane that replaces the table and the edit
// pane while it is shown, made again only when the workbook changed since.
#include "view/mainview.h"

#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "preview/browserwnd.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/findcontroller.h"
#include "view/uifont.h"
#include "workbook/workbook.h"

#include <QDeadlineTimer>
#include <QFontInfo>
#include <QMessageBox>

void CMainView::ResolvePreviewFont()
{
    if (!m_strFontName.isEmpty() && m_nFontSize > 0)
        return;
    const QFont &font = GetUIFont();
    if (m_strFontName.isEmpty())
        m_strFontName = QFontInfo(font).family();
    if (m_nFontSize <= 0) {
        if (font.pointSize() > 0) {
            m_nFontSize = font.pointSize();
        } else {
            // A font sized in pixels: points at the screen's resolution, rounded.
            const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
            m_nFontSize = (font.pixelSize() * 72 + dpi / 2) / dpi;
        }
    }
    if (m_nFontSize <= 0)
        m_nFontSize = 9;
}

std::pair<QString, int> CMainView::PreviewFont()
{
    ResolvePreviewFont();
    return {m_strFontName, m_nFontSize};
}

void CMainView::ShowPreviewPage(const QString &strTitle, const QString &strAnchor,
                                const unsigned *pBookmarkColor)
{
    if (!m_wndHtml)
        return;
    ResolvePreviewFont();
    const unsigned crBookmark =
        pBookmarkColor ? *pBookmarkColor : ColorRefFromColor(m_wndTable->m_crBookmark);
    const QString page =
        m_workbook.MakePreviewPage(strTitle, m_strFontName, m_nFontSize, crBookmark, logicalDpiY());
    m_wndHtml->SetWebPicturesAllowed(m_pDocument->WebPicturesAllowed());
    m_wndHtml->ShowPage(page, strTitle, strAnchor);
    m_workbook.ClearPreviewDirty();
}

void CMainView::ShowPreview(bool bShow)
{
    if (bShow) {
        if (EditHasFocus())
            CommitEdit();
        m_pFinder->HideModelessDialogs(nullptr);
        const int r = m_wndTable->m_nCurRow, c = m_wndTable->m_nCurCol;
        const QString anchor = r >= 0 && c >= 0 ? QStringLiteral("L%1").arg(r + 1) : QString();
        if (m_workbook.IsPreviewDirty()) {
            // A title that differs from every earlier page, so the preview knows when the
            // new page is there and scrolls to the anchor once.
            const QString title = QString::number(qint32(QDeadlineTimer::current().deadline()));
            ShowPreviewPage(title, anchor);
        } else if (!anchor.isEmpty()) {
            m_wndHtml->ScrollToAnchor(anchor);
        }
        m_wndHtml->show();
        m_wndTable->hide();
        m_wndEdit->hide();
    } else {
        m_wndHtml->CloseOwnedPopups();
        m_wndTable->show();
        m_wndEdit->show();
        m_wndHtml->hide();
    }
    setFocus();
    LayoutPanes();
    m_pCommands->Invalidate();
}

void CMainView::OnViewHtml()
{
    if (!m_wndHtml) {
        QMessageBox::warning(this, LoadString(IDS_APP_TITLE), m_strPreviewUnavailable);
        return;
    }
    ShowPreview(!IsPreviewShown());
}

void CMainView::OnUpdateViewHtml(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(IsPreviewShown());
}
