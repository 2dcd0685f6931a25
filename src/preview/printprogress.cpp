/*
 * Builds a text line, a bar and Cancel, and turns a rejection into a signal while the window stays
 * open, so the owner decides when it goes.
 */
#include "preview/printprogress.h"

#include "platform/strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kStrCancel = 5605;
} // namespace

CPrintProgress::CPrintProgress(QWidget *pParent) : QDialog(pParent)
{
    m_pText = new QLabel(this);
    m_pText->setMinimumWidth(320);
    m_pBar = new QProgressBar(this);
    m_pBar->setTextVisible(false);
    m_pCancel = new QPushButton(LoadString(kStrCancel), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(m_pBar);
    layout->addLayout(buttons);
    connect(m_pCancel, &QPushButton::clicked, this, &CPrintProgress::reject);
}

void CPrintProgress::SetText(const QString &text)
{
    m_pText->setText(text);
}

QString CPrintProgress::GetText() const
{
    return m_pText->text();
}

void CPrintProgress::SetRange(int nMaximum)
{
    m_pBar->setRange(0, nMaximum);
}

// QProgressBar ignores a value outside its range, so SetRange comes first: after SetRange(10), 12
// changes nothing.
void CPrintProgress::SetValue(int nValue)
{
    m_pBar->setValue(nValue);
}

// QDialog::reject is not called, so the dialog stays visible; a close() while it shows ends here
// too, so the owner must hide or delete it.
void CPrintProgress::reject()
{
    Q_EMIT canceled();
}
