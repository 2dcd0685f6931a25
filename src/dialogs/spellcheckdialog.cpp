/*
 * Walks the user through misspelled words one at a time, in a dialog that stays open beside the
 * editor. Start() begins the walk, and FindNext() asks the target for the next word and leads to
 * ShowFinding() or ShowEnd(). Each button acts on m_finding through the target and then calls
 * FindNext() again. The target keeps the place of the search, as the dialog passes it only the
 * ticked columns. m_bAtEnd says that m_finding is empty; the handlers test it before they use the
 * finding or the target.
 */
#include "dialogs/spellcheckdialog.h"

#include "dialogs/columnbuttons.h"
#include "dialogs/dialogframe.h"
#include "platform/resource.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

// The sentence around [nStart, nStart + nLength) of text, at most about 160 characters,
// as rich text with the word in red and bold; line breaks shown as spaces.
QString SentenceAround(const QString &text, int nStart, int nLength)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    // The boundary test comes first because toPreviousBoundary() moves even from a boundary: a
    // word that opens its sentence would otherwise bring the whole sentence before it along. The
    // end is found the same way.
    finder.setPosition(nStart);
    qsizetype begin = finder.isAtBoundary() ? nStart : finder.toPreviousBoundary();
    finder.setPosition(nStart + nLength);
    qsizetype end = finder.isAtBoundary() ? nStart + nLength : finder.toNextBoundary();
    // The finder returns -1 when there is no further boundary, so the start or the end of the text
    // stands in.
    if (begin < 0)
        begin = 0;
    if (end < 0)
        end = text.size();
    // Limits the context to 80 characters on each side of the word. For a word at 200 in a
    // sentence that starts at 50, begin is max(50, 120) = 120; for a word at 10 in the first
    // sentence it is max(0, -70) = 0.
    begin = std::max<qsizetype>(begin, nStart - 80);
    end = std::min<qsizetype>(end, nStart + nLength + 80);
    // Each piece is cut first and escaped after, since escaping makes text longer ("&" becomes
    // "&amp;") and would shift the positions. Escaping also keeps cell text such as "<b>" from
    // acting as markup in the rich text label.
    const auto plain = [&](qsizetype from, qsizetype to) {
        QString piece = text.mid(from, to - from);
        piece.replace(u'\r', u' ');
        piece.replace(u'\n', u' ');
        return piece.toHtmlEscaped();
    };
    return plain(begin, nStart) + QStringLiteral("<b><font color=\"#d00000\">") +
           plain(nStart, nStart + nLength) + QStringLiteral("</font></b>") +
           plain(nStart + nLength, end);
}

} // namespace

// Builds the controls without searching, so the sentence stays empty until Start() is called.
CSpellCheckDialog::CSpellCheckDialog(CSpellTarget *pTarget, QWidget *parent)
    : QDialog(parent), m_pTarget(pTarget)
{
    setWindowTitle(LoadString(IDS_SPELL_CAPTION));
    UseDialogFrame(this);
    setModal(false);

    m_labSentence = new QLabel(this);
    m_labSentence->setTextFormat(Qt::RichText);
    m_labSentence->setWordWrap(true);
    m_labSentence->setFrameShape(QFrame::StyledPanel);
    m_labSentence->setMinimumSize(320, 60);
    m_labSentence->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labPosition = new QLabel(this);
    m_editChangeTo = new QLineEdit(this);
    m_listSuggestions = new QListWidget(this);
    m_labStatus = new QLabel(this);
    m_labStatus->setWordWrap(true);
    auto *labChangeTo = new QLabel(LoadString(IDS_SPELL_CHANGE_TO), this);
    labChangeTo->setBuddy(m_editChangeTo);
    auto *labSuggestions = new QLabel(LoadString(IDS_SPELL_SUGGESTIONS), this);
    labSuggestions->setBuddy(m_listSuggestions);
    // Moving through the suggestions copies the current one into the edit box. A double click
    // therefore has its text there already when OnChange() reads the box.
    connect(m_listSuggestions, &QListWidget::currentTextChanged, m_editChangeTo,
            &QLineEdit::setText);
    connect(m_listSuggestions, &QListWidget::itemDoubleClicked, this, &CSpellCheckDialog::OnChange);

    QGroupBox *group = MakeColumnCheckGroup(LoadString(IDS_SPELL_COLUMNS), this, m_chkColumns);
    // The ticks of the last dialog, kept in s_bColumns by reject().
    for (int nCol = 0; nCol < kColumnCount; ++nCol)
        m_chkColumns[nCol]->setChecked(s_bColumns[nCol]);

    m_btnIgnore = new QPushButton(LoadString(IDS_SPELL_IGNORE), this);
    m_btnIgnoreAll = new QPushButton(LoadString(IDS_SPELL_IGNORE_ALL_BUTTON), this);
    m_btnAdd = new QPushButton(LoadString(IDS_SPELL_ADD_BUTTON), this);
    m_btnChange = new QPushButton(LoadString(IDS_SPELL_CHANGE), this);
    m_btnChangeAll = new QPushButton(LoadString(IDS_SPELL_CHANGE_ALL), this);
    m_btnClose = new QPushButton(LoadString(IDS_SPELL_CLOSE), this);
    m_btnChange->setDefault(true);
    connect(m_btnIgnore, &QPushButton::clicked, this, &CSpellCheckDialog::OnIgnore);
    connect(m_btnIgnoreAll, &QPushButton::clicked, this, &CSpellCheckDialog::OnIgnoreAll);
    connect(m_btnAdd, &QPushButton::clicked, this, &CSpellCheckDialog::OnAdd);
    connect(m_btnChange, &QPushButton::clicked, this, &CSpellCheckDialog::OnChange);
    connect(m_btnChangeAll, &QPushButton::clicked, this, &CSpellCheckDialog::OnChangeAll);
    connect(m_btnClose, &QPushButton::clicked, this, &CSpellCheckDialog::reject);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(LoadString(IDS_SPELL_NOT_IN_DICTIONARY), this));
    left->addWidget(m_labSentence);
    left->addWidget(m_labPosition);
    left->addWidget(labChangeTo);
    left->addWidget(m_editChangeTo);
    left->addWidget(labSuggestions);
    left->addWidget(m_listSuggestions, 1);
    left->addWidget(group);
    left->addWidget(m_labStatus);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_btnIgnore);
    buttons->addWidget(m_btnIgnoreAll);
    buttons->addWidget(m_btnAdd);
    buttons->addSpacing(12);
    buttons->addWidget(m_btnChange);
    buttons->addWidget(m_btnChangeAll);
    buttons->addStretch();
    buttons->addWidget(m_btnClose);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

void CSpellCheckDialog::Columns(bool *pColumns) const
{
    for (int nCol = 0; nCol < kColumnCount; ++nCol)
        pColumns[nCol] = m_chkColumns[nCol]->isChecked();
}

void CSpellCheckDialog::Start()
{
    m_bAtEnd = false;
    FindNext();
}

// Reads the check boxes on every call, so a column ticked or cleared during the walk counts from
// the next search on. Without a target it goes straight to ShowEnd(), which sets m_bAtEnd and so
// keeps the handlers off the null pointer.
void CSpellCheckDialog::FindNext()
{
    bool bColumns[kColumnCount];
    Columns(bColumns);
    CSpellFinding found;
    if (m_pTarget && m_pTarget->FindNextMisspelling(bColumns, found)) {
        m_finding = found;
        ShowFinding();
    } else {
        ShowEnd();
    }
}

void CSpellCheckDialog::ShowFinding()
{
    m_bAtEnd = false;
    m_labSentence->setText(
        SentenceAround(m_finding.m_strCellText, m_finding.m_nStart, m_finding.m_nLength));
    // Rows count from 0 and are shown from 1, so row 0 reads as 1. The column titles need
    // consecutive string ids in column order.
    m_labPosition->setText(LoadString(IDS_SPELL_POSITION)
                               .arg(m_finding.m_nRow + 1)
                               .arg(LoadString(IDS_COLUMN_TITLE_FIRST + m_finding.m_nCol)));
    m_labStatus->clear();
    m_listSuggestions->clear();
    const QStringList suggestions = m_pTarget->Suggest(m_finding.m_strWord);
    m_listSuggestions->addItems(suggestions);
    // Set after the list is cleared, because clearing can signal an empty current text, which
    // would blank the box. Without suggestions the box keeps the misspelled word itself, ready to
    // be edited.
    m_editChangeTo->setText(suggestions.value(0, m_finding.m_strWord));
    if (!suggestions.isEmpty())
        m_listSuggestions->setCurrentRow(0);
    const bool bWritable = !m_pTarget->IsReadOnly();
    for (QWidget *widget :
         {static_cast<QWidget *>(m_btnIgnore), static_cast<QWidget *>(m_btnIgnoreAll),
          static_cast<QWidget *>(m_btnAdd)})
        widget->setEnabled(true);
    for (QWidget *widget :
         {static_cast<QWidget *>(m_btnChange), static_cast<QWidget *>(m_btnChangeAll),
          static_cast<QWidget *>(m_editChangeTo), static_cast<QWidget *>(m_listSuggestions)})
        widget->setEnabled(bWritable);
    // Enter changes the word in a writable workbook and ignores it in a read-only one, the same
    // choice accept() makes.
    m_btnChange->setDefault(bWritable);
    m_btnIgnore->setDefault(!bWritable);
}

// Drops the finding and leaves Close as the one button enabled. Another Start() that finds a word
// brings the others back through ShowFinding().
void CSpellCheckDialog::ShowEnd()
{
    m_bAtEnd = true;
    m_finding = CSpellFinding();
    m_labSentence->clear();
    m_labPosition->clear();
    m_listSuggestions->clear();
    m_editChangeTo->clear();
    m_labStatus->setText(LoadString(IDS_SPELL_END_REACHED));
    for (QPushButton *button : {m_btnIgnore, m_btnIgnoreAll, m_btnAdd, m_btnChange, m_btnChangeAll})
        button->setEnabled(false);
    m_btnClose->setDefault(true);
    m_btnClose->setFocus();
}

// Does not call QDialog::accept(), so Enter moves on to the next word and closes the dialog only
// at the end.
void CSpellCheckDialog::accept()
{
    if (m_bAtEnd)
        reject();
    else if (m_pTarget->IsReadOnly())
        OnIgnore();
    else
        OnChange();
}

// The way out for Close, Escape and the window's close button alike, hence the place where the
// ticked columns are saved for the next dialog.
void CSpellCheckDialog::reject()
{
    for (int nCol = 0; nCol < kColumnCount; ++nCol)
        s_bColumns[nCol] = m_chkColumns[nCol]->isChecked();
    QDialog::reject();
}

void CSpellCheckDialog::OnIgnore()
{
    if (!m_bAtEnd)
        FindNext();
}

void CSpellCheckDialog::OnIgnoreAll()
{
    if (m_bAtEnd)
        return;
    // The target learns of the word before the search goes on, so that the search can already take
    // it into account. OnAdd() keeps the same order.
    m_pTarget->IgnoreAll(m_finding.m_strWord);
    FindNext();
}

void CSpellCheckDialog::OnAdd()
{
    if (m_bAtEnd)
        return;
    m_pTarget->AddToDictionary(m_finding.m_strWord);
    FindNext();
}

// Checks for read-only itself, since a double click in the list or a call from code does not
// depend on the state of the Change button.
void CSpellCheckDialog::OnChange()
{
    if (m_bAtEnd || m_pTarget->IsReadOnly())
        return;
    m_pTarget->Change(m_finding, m_editChangeTo->text());
    FindNext();
}

void CSpellCheckDialog::OnChangeAll()
{
    if (m_bAtEnd || m_pTarget->IsReadOnly())
        return;
    bool bColumns[kColumnCount];
    Columns(bColumns);
    // Takes the columns as ticked now, which may differ from those the current word was found
    // with.
    m_pTarget->ChangeAll(bColumns, m_finding, m_editChangeTo->text());
    FindNext();
}
