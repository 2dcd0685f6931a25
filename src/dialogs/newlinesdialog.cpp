/*
 * Asks for a line count, starting from the one last confirmed in this run. accept() limits the
 * typed number and puts it in m_nLines for the caller and in the static s_nNewLines for the next
 * dialog; Cancel changes neither.
 */
#include "dialogs/newlinesdialog.h"

#include "dialogs/dialogbuttons.h"
#include "dialogs/dialogframe.h"
#include "dialogs/dialognumbers.h"
#include "platform/strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum : int {
    IDS_NEW_LINES_CAPTION = 14440,
    IDS_NEW_LINES_UNIT = 14441,
    IDS_NEW_LINES_OK = 14442,
    IDS_NEW_LINES_CANCEL = 14443,
};

} // namespace

CNewLinesDialog::CNewLinesDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(LoadString(IDS_NEW_LINES_CAPTION));
    UseDialogFrame(this);

    m_edtLines = new QLineEdit(QString::number(s_nNewLines), this);
    // Digits only, as typed; the count is still limited on OK.
    m_edtLines->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    m_edtLines->setMinimumWidth(m_edtLines->fontMetrics().horizontalAdvance(u'0') * 8);
    // The old count is selected so that typing replaces it.
    m_edtLines->selectAll();
    auto *unit = new QLabel(LoadString(IDS_NEW_LINES_UNIT), this);
    unit->setBuddy(m_edtLines);

    auto *row = new QHBoxLayout;
    row->addWidget(m_edtLines, 1);
    row->addWidget(unit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(
        MakeOkCancelRow(this, LoadString(IDS_NEW_LINES_OK), LoadString(IDS_NEW_LINES_CANCEL)));
}

void CNewLinesDialog::accept()
{
    // The validator also lets through an empty field and numbers of any length, so the range is
    // enforced here: a value of 0 becomes 1, and 40000 becomes 32000.
    m_nLines = std::clamp(ReadSignedInt(m_edtLines->text()), 1, kMaxLines);
    s_nNewLines = m_nLines;
    QDialog::accept();
}
