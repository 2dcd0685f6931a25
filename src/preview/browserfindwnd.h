// The preview's find window: a small modeless window, owned by the main window, that
// finds text in the preview's page forwards and backwards.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEnginePage;

class CBrowserFindWnd : public QDialog
{
    Q_OBJECT

public:
    CBrowserFindWnd(QWebEnginePage *pPage, QWidget *pOwner);

    // Shows and activates the window with its text selected for typing over.
    void ShowFind();
    // Finds the text again, forwards or backwards; the match is highlighted in the page.
    void FindNext(bool bBackward);
    // A line under the controls that says what part of the page is searched; hidden when
    // strNote is empty (the whole page).
    void SetScopeNote(const QString &strNote);
    // Forgets the search so far and ends its highlighting (another page was loaded); the
    // next Find Next searches the page from its start.
    void StartAfresh();

Q_SIGNALS:
    // The page answered a search: how many matches there are in all.
    void found(int nMatches);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void OnFound(const QWebEngineFindTextResult &result);

    QWebEnginePage *m_pPage;
    QLineEdit *m_pEdit;
    QCheckBox *m_pMatchCase;
    QLabel *m_pScopeNote;
    bool m_bStopping = false; // the page answers the ending of a search at once: no result
};
