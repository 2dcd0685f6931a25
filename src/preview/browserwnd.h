// The preview pane: shows a workbook's page in a web engine view (a page of many rows a
// slice of rows at a time), turns clicks on its row links into row requests, hands every
// other link to the desktop, and runs Copy, Select All and Find on the page for the main view.
#pragma once

#include "preview/pageslices.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CBrowserFindWnd;
class CWebPictureFilter;
class QBoxLayout;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTemporaryDir;
class QWebEngineProfile;
class QWebEngineView;

class CBrowserWnd : public QWidget
{
    Q_OBJECT

public:
    CBrowserWnd();
    ~CBrowserWnd() override;

    // Creates the pane, hidden, as a child of pParent. On failure shows why and returns
    // false; that includes a web engine that cannot start on this system.
    bool CreateWnd(QWidget *pParent);

    // Loads strPage. When the page's title turns out to be strTitle, the anchor strAnchor
    // (if any) is scrolled to the middle of the pane once the page is ready.
    void ShowPage(const QString &strPage, const QString &strTitle = {},
                  const QString &strAnchor = {});
    // Scrolls the anchor named strName to the vertical middle of the pane. A row's anchor
    // outside the shown slice of rows (or too near its edge) shows that row's slice first.
    void ScrollToAnchor(const QString &strName);

    // A page of more rows than the engine lays out quickly is shown a slice of its rows at a
    // time, with a bar of the pane to move between them. These show the rows before or
    // after the shown ones (false when there are none, or the page is shown whole).
    bool ShowPreviousRows();
    bool ShowNextRows();
    // The rows shown while the page is shown in slices; nothing when it is shown whole.
    std::optional<CPageSlices::CRange> GetShownRows() const;

    // IDM_COPY, IDM_SELECTALL and IDM_FIND on the page.
    bool ExecCommand(int nCommand);
    bool IsCommandEnabled(int nCommand) const;

    // Closes the find window and any menu the pane opened (the preview is being hidden).
    void CloseOwnedPopups();

    // Who opens the links that leave the page; only links that pass IsSafeToOpen reach it.
    // The default is QDesktopServices::openUrl.
    void SetExternalOpener(std::function<bool(const QUrl &)> opener);

    // The row index (number - 1) of a row link "about:Workbook#n" (prefix in any case,
    // the number read as _wtoi reads it, -1 when there is none); nothing for other links.
    static std::optional<int> RowOfLink(const QString &url);
    // Whether a link may be handed to the desktop: web and mail addresses, and local
    // files that are documents (never a program, a script, a launcher or a folder).
    static bool IsSafeToOpen(const QUrl &url);
    // Chromium refuses to run as root unless its sandbox is turned off; the program
    // never turns it off, so the preview is unavailable then.
    static bool EngineCanStart(bool bRoot, const QByteArray &chromiumFlags,
                               const QByteArray &disableSandbox);
    // The same for this process; when it cannot, strReason says why for the user.
    static bool EngineCanStartHere(QString *pReason = nullptr);

    QWebEngineView *GetView() const { return m_pView; }

    // Pictures from the web: kept out (and a bar above the page offers them when the page
    // links any) until they are allowed, for the workbook shown or always. Nothing else from
    // the web ever loads.
    void SetWebPicturesAllowed(bool bAllow);
    bool WebPicturesAllowed() const;
    // The bar's buttons: "Show Pictures" (bAlways false) and "Always", which also stores
    // the choice in the settings. The page is shown again with its pictures.
    void AllowWebPictures(bool bAlways);
    QWidget *GetWebPictureBar() const { return m_pWebBar; }

Q_SIGNALS:
    // The address of the hovered link, empty when the pointer leaves it.
    void statusTextChanged(const QString &text);
    // The user let the pictures from the web in with the bar (bAlways: for every workbook).
    void webPicturesAllowed(bool bAlways);
    // A row link was clicked: the row index, delivered after the browser's event returns.
    void rowRequested(int nRow);
    // The page written by the last ShowPage finished loading (ok false: it failed).
    void pageLoaded(bool ok);
    // The selection of the page changed (Copy's enabled state may have changed).
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class CPage;
    friend class CPage;

    // A link the user activated: a row request or a hand-over to the desktop.
    void FollowLink(const QUrl &url);
    void OnTitleChanged(const QString &text);
    void OnLoadFinished(bool ok);
    // The page of the last load is shown (ok), or could not be.
    void PageReady(bool ok);
    void OnLinkHovered(const QString &url);
    void ShowContextMenu(const QPoint &pos);
    void ActivateFocusedLink(QObject *target, const QKeyEvent &key);
    // Follows the row link under pos (in the view's coordinates), if there is one.
    void FollowRowLinkAt(const QPoint &pos);
    // Hides the cover of a loading page once the page is shown at its row.
    void LiftCurtainWhenShown();
    // Writes a page (or a slice of one) to a new file and loads it.
    void LoadPage(const QByteArray &page);
    void ShowSlice(CPageSlices::CRange range);
    // Whether nRow is shown with enough rows around it to be centred.
    bool IsRowCentrable(int nRow) const;
    void UpdateSliceBar();
    // The bar that offers the pictures from the web.
    void CreateWebPictureBar(QBoxLayout *layout);
    void OnWebPictureRefused(const QUrl &pageUrl);
    // Loads the page of the last load again (its file is still there).
    void ReloadPage();

    QWebEngineView *m_pView = nullptr;
    QWebEngineProfile *m_pProfile = nullptr;
    CWebPictureFilter *m_pWebFilter = nullptr;
    QWidget *m_pWebBar = nullptr;
    bool m_bWebPictureRefused = false; // by the load under way or the last one
    CPage *m_pPage = nullptr;
    QPointer<CBrowserFindWnd> m_pFindWnd;
    QPointer<QMenu> m_pMenu;
    std::unique_ptr<QTemporaryDir> m_pPageDir;
    std::function<bool(const QUrl &)> m_opener;

    CPageSlices m_slices;
    CPageSlices::CRange m_shownRows;
    QWidget *m_pCurtain = nullptr;
    QWidget *m_pSliceBar = nullptr;
    QLabel *m_pSliceLabel = nullptr;
    QPushButton *m_pPreviousRows = nullptr;
    QPushButton *m_pNextRows = nullptr;

    QString m_strTitle;
    QString m_strAnchor;
    QString m_strScrollOnLoad; // anchor whose title matched while the page was loading
    QUrl m_urlPage;            // the file holding the page of the last ShowPage
    int m_nPageSerial = 0;
    bool m_bLoading = false;
    QString m_strEdgeRowOnLoad; // anchor of a row to show at the view's top or bottom
    bool m_bEdgeRowAtTop = false;
    QString m_strHoveredLink;
    QString m_strPressedLink;       // the row link under the pressed button
    bool m_bUnhoveredPress = false; // the left button went down with no link hovered
    QPoint m_ptUnhoveredPress;
    bool m_bPassKeys = false; // Enter goes to the page unseen (it was no link's)
};
