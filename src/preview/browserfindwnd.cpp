/*
 * Lets the user search a web page that belongs to someone else. The buttons call FindNext, which
 * hands the text to the page; the answer comes back as a signal to OnFound, which beeps when
 * nothing matched and passes the count on through found. StartAfresh ends a search by sending an
 * empty text, and closing the window goes through it too.
 */
#include "preview/browserfindwnd.h"

#include "dialogs/dialogframe.h"
#include "platform/strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

namespace {

constexpr int kStrCaption = 14310;
constexpr int kStrFindWhat = 14311;
constexpr int kStrMatchCase = 14312;
constexpr int kStrPrevious = 14313;
constexpr int kStrNext = 14314;
constexpr int kStrClose = 14315;

} // namespace

// The page must outlive this window, since closing it still calls findText; CBrowserWnd therefore
// deletes the window first.
CBrowserFindWnd::CBrowserFindWnd(QWebEnginePage *pPage, QWidget *pOwner)
    : QDialog(pOwner), m_pPage(pPage)
{
    setWindowTitle(LoadString(kStrCaption));
    UseDialogFrame(this);
    auto *label = new QLabel(LoadString(kStrFindWhat), this);
    m_pEdit = new QLineEdit(this);
    label->setBuddy(m_pEdit);
    m_pMatchCase = new QCheckBox(LoadString(kStrMatchCase), this);
    auto *next = new QPushButton(LoadString(kStrNext), this);
    auto *previous = new QPushButton(LoadString(kStrPrevious), this);
    auto *close = new QPushButton(LoadString(kStrClose), this);
    // Enter in the text field then searches forwards.
    next->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_pEdit, 0, 1);
    layout->addWidget(next, 0, 2);
    layout->addWidget(m_pMatchCase, 1, 1);
    layout->addWidget(previous, 1, 2);
    layout->addWidget(close, 2, 2);
    m_pScopeNote = new QLabel(this);
    m_pScopeNote->setWordWrap(true);
    m_pScopeNote->hide();
    layout->addWidget(m_pScopeNote, 3, 0, 1, 3);

    connect(next, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(previous, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pPage, &QWebEnginePage::findTextFinished, this, &CBrowserFindWnd::OnFound);
}

void CBrowserFindWnd::ShowFind()
{
    show();
    // For a window already open but covered, show changes nothing; raising and activating bring it
    // to the front.
    raise();
    activateWindow();
    m_pEdit->selectAll();
    m_pEdit->setFocus();
}

void CBrowserFindWnd::SetScopeNote(const QString &strNote)
{
    m_pScopeNote->setText(strNote);
    m_pScopeNote->setVisible(!strNote.isEmpty());
}

void CBrowserFindWnd::FindNext(bool bBackward)
{
    QWebEnginePage::FindFlags flags;
    if (bBackward)
        flags |= QWebEnginePage::FindBackward;
    if (m_pMatchCase->isChecked())
        flags |= QWebEnginePage::FindCaseSensitively;
    // Repeating the same text moves on to the next match. The flags are built anew each time, so a
    // changed Match Case box counts from the next press.
    m_pPage->findText(m_pEdit->text(), flags);
}

void CBrowserFindWnd::StartAfresh()
{
    // During closeEvent the window is still visible, so only this flag keeps the answer to the
    // empty search from being emitted as a result.
    m_bStopping = true;
    m_pPage->findText(QString());
    m_bStopping = false;
}

void CBrowserFindWnd::OnFound(const QWebEngineFindTextResult &result)
{
    // An answer that arrives once the window is hidden neither beeps nor reaches the listeners of
    // found.
    if (!isVisible() || m_bStopping)
        return;
    if (result.numberOfMatches() == 0 && !m_pEdit->text().isEmpty())
        QApplication::beep();
    Q_EMIT found(result.numberOfMatches());
}

void CBrowserFindWnd::closeEvent(QCloseEvent *event)
{
    StartAfresh(); // ends the highlighting
    QDialog::closeEvent(event);
}
