/*
 * Edits two groups of options that travel by different ways. The font, line space and colours pass
 * through public members, which the owner sets before exec() and reads after OK; the other options
 * are read from and written to the stored settings here. The constructor only builds the controls,
 * InitDialog() fills them once before the dialog is shown, and accept() carries the values back.
 * Until then edits live in the controls alone, so Cancel needs no undo.
 */
#include "dialogs/optiondialog.h"

#include "dialogs/colorbutton.h"
#include "dialogs/dialogbuttons.h"
#include "dialogs/dialogframe.h"
#include "dialogs/dialognumbers.h"
#include "dialogs/fontpreviewcombo.h"
#include "dialogs/historycombo.h"
#include "dialogs/pickcolor.h"
#include "dialogs/spelloptionsgroup.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "spelling/enchantdictionary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum : int {
    IDS_OPTION_CAPTION = 14450,
    IDS_OPTION_FONT = 14451,
    IDS_OPTION_LINE_SPACE = 14452,
    IDS_OPTION_TAG_COLOR = 14453,
    IDS_OPTION_FIND_COLOR = 14454,
    IDS_OPTION_BOOKMARK_COLOR = 14455,
    IDS_OPTION_ESC_GROUP = 14456,
    IDS_OPTION_ESC_DISCARD = 14457,
    IDS_OPTION_ESC_APPLY = 14458,
    IDS_OPTION_NEW_WORKBOOK = 14459,
    IDS_OPTION_LINES = 14460,
    IDS_OPTION_SAVE_GROUP = 14461,
    IDS_OPTION_ADD_BOM = 14462,
    IDS_OPTION_ADD_HEADER = 14463,
    IDS_OPTION_ADD_BR = 14464,
    IDS_OPTION_BACKUP = 14465,
    IDS_OPTION_OK = 14466,
    IDS_OPTION_CANCEL = 14467,
    IDS_OPTION_WEB_PICTURES = 14468,
};

constexpr int kMaxSizeLength = 20;
// These are only suggestions: the size box is editable, so 13 can be typed as well. accept() sets
// the real limits.
const char *const kFontSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                  "20", "22", "24", "26", "28", "36", "48", "72"};

// Each stored value is written in its own short access to the "Settings" key.
void WriteSetting(const QString &name, int value)
{
    // When the key cannot be opened, this value is left unwritten and the caller goes on with the
    // next one.
    CSettingsKey key;
    if (key.Open(SettingsKey::Settings))
        key.SetInt(name, value);
}

// The validator restricts the characters, not the value: an empty field or a very long number
// still passes, so whoever reads the field must limit the result. The edit owns its validator and
// deletes it with itself.
QLineEdit *MakeDigitsEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace

COptionDialog::COptionDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(LoadString(IDS_OPTION_CAPTION));
    UseDialogFrame(this);

    m_cbFont = new CFontPreviewCombo(this);
    m_cbSize = new QComboBox(this);
    SetUpTextCombo(m_cbSize, kMaxSizeLength);
    for (const char *size : kFontSizes)
        m_cbSize->addItem(QString::fromLatin1(size));
    // The width follows this length of four characters instead of the listed entries.
    m_cbSize->setMinimumContentsLength(4);
    m_cbSize->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto *fontLabel = new QLabel(LoadString(IDS_OPTION_FONT), this);
    fontLabel->setBuddy(m_cbFont);
    // The font's label is the name box's; a screen reader finds the size box's by its buddy
    // (on Linux a box's accessible name is its text), which the window need not show.
    auto *sizeLabel = new QLabel(LoadString(IDS_ACC_FONT_SIZE), this);
    sizeLabel->setBuddy(m_cbSize);
    sizeLabel->hide();

    m_edtLineSpace = new QLineEdit(this);
    auto *lineSpaceLabel = new QLabel(LoadString(IDS_OPTION_LINE_SPACE), this);
    lineSpaceLabel->setBuddy(m_edtLineSpace);

    m_btnTag = new CColorButton(LoadString(IDS_OPTION_TAG_COLOR), this);
    m_btnFind = new CColorButton(LoadString(IDS_OPTION_FIND_COLOR), this);
    m_btnBookmark = new CColorButton(LoadString(IDS_OPTION_BOOKMARK_COLOR), this);
    for (CColorButton *button : {m_btnTag, m_btnFind, m_btnBookmark}) {
        // Half as tall again as the button's usual height, in whole pixels: a hint of 25 gives 75
        // / 2 = 37.
        button->setMinimumHeight(button->sizeHint().height() * 3 / 2);
        // The button is captured by value because the loop variable is gone when the click comes;
        // the pointer tells the shared handler which colour to edit.
        connect(button, &QPushButton::clicked, this, [this, button] { OnColorButton(button); });
    }

    auto *escGroup = new QGroupBox(LoadString(IDS_OPTION_ESC_GROUP), this);
    // Both radio buttons have the group box as parent, which makes them exclude each other without
    // a button group.
    m_rdoEscDiscard = new QRadioButton(LoadString(IDS_OPTION_ESC_DISCARD), escGroup);
    m_rdoEscApply = new QRadioButton(LoadString(IDS_OPTION_ESC_APPLY), escGroup);
    auto *escLayout = new QVBoxLayout(escGroup);
    escLayout->addWidget(m_rdoEscDiscard);
    escLayout->addWidget(m_rdoEscApply);

    m_edtNewItemCt = MakeDigitsEdit(this);
    auto *newLabel = new QLabel(LoadString(IDS_OPTION_NEW_WORKBOOK), this);
    newLabel->setBuddy(m_edtNewItemCt);
    auto *linesLabel = new QLabel(LoadString(IDS_OPTION_LINES), this);

    auto *saveGroup = new QGroupBox(LoadString(IDS_OPTION_SAVE_GROUP), this);
    m_chkAddBOM = new QCheckBox(LoadString(IDS_OPTION_ADD_BOM), saveGroup);
    m_chkAddHeader = new QCheckBox(LoadString(IDS_OPTION_ADD_HEADER), saveGroup);
    m_chkAddBr = new QCheckBox(LoadString(IDS_OPTION_ADD_BR), saveGroup);
    m_chkBackup = new QCheckBox(LoadString(IDS_OPTION_BACKUP), saveGroup);
    auto *saveLayout = new QVBoxLayout(saveGroup);
    for (QCheckBox *box : {m_chkAddBOM, m_chkAddHeader, m_chkAddBr, m_chkBackup})
        saveLayout->addWidget(box);

    m_grpSpelling = new CSpellOptionsGroup(this);

    auto *grid = new QGridLayout;
    grid->addWidget(fontLabel, 0, 0);
    grid->addWidget(m_cbFont, 0, 1);
    grid->addWidget(m_cbSize, 0, 2);
    grid->addWidget(lineSpaceLabel, 1, 0);
    grid->addWidget(m_edtLineSpace, 1, 1);
    // Spare width goes to the column of the font box and the line space field; the size box keeps
    // its own width.
    grid->setColumnStretch(1, 1);

    auto *colors = new QHBoxLayout;
    colors->addWidget(m_btnTag);
    colors->addWidget(m_btnFind);
    colors->addWidget(m_btnBookmark);

    auto *newRow = new QHBoxLayout;
    newRow->addWidget(newLabel);
    newRow->addWidget(m_edtNewItemCt, 1);
    newRow->addWidget(linesLabel);

    m_chkWebPictures = new QCheckBox(LoadString(IDS_OPTION_WEB_PICTURES), this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(colors);
    layout->addWidget(escGroup);
    layout->addLayout(newRow);
    layout->addWidget(saveGroup);
    layout->addWidget(m_chkWebPictures);
    layout->addWidget(m_grpSpelling);
    layout->addLayout(
        MakeOkCancelRow(this, LoadString(IDS_OPTION_OK), LoadString(IDS_OPTION_CANCEL)));
}

void COptionDialog::InitDialog()
{
    // Set here rather than in exec(), so that an owner who calls InitDialog() first, perhaps to
    // adjust controls afterwards, does not have them filled again.
    m_bInitialized = true;

    m_cbFont->FillFonts();
    if (!m_strFontName.isEmpty()) {
        // The list's exact-match search ignores letter case.
        const int nIndex = m_cbFont->findText(m_strFontName, Qt::MatchFixedString);
        // A face that is not listed leaves the first one selected by FillFonts(), and OK then
        // returns that first face as the new m_strFontName.
        if (nIndex >= 0)
            m_cbFont->setCurrentIndex(nIndex);
    }

    // Adding the sizes to the empty box made "8" the current entry. Clearing the selection first
    // keeps the shown text independent of the list; a size of 0 or below then leaves the field
    // empty.
    m_cbSize->setCurrentIndex(-1);
    m_cbSize->setEditText(m_nFontSize > 0 ? QString::number(m_nFontSize) : QString());
    m_edtLineSpace->setText(QString::number(m_nLineSpace));
    m_btnTag->SetColor(m_clrTag);
    m_btnFind->SetColor(m_clrFind);
    m_btnBookmark->SetColor(m_clrBookmark);

    (GetEscEdit() == 1 ? m_rdoEscApply : m_rdoEscDiscard)->setChecked(true);
    m_edtNewItemCt->setText(QString::number(GetNewItemCt()));
    m_chkAddBOM->setChecked(GetAddBOM() != 0);
    m_chkAddHeader->setChecked(GetAddHeader() != 0);
    m_chkAddBr->setChecked(GetAddBr() != 0);
    m_chkBackup->setChecked(GetBackup() != 0);
    // The spelling group gets the installed languages from here and handles its own settings;
    // Store() in accept() is the other half.
    m_grpSpelling->Load(CEnchantDictionary::InstalledLanguages());
    m_chkWebPictures->setChecked(GetAlwaysShowWebPictures());
}

int COptionDialog::exec()
{
    // A second exec() keeps the controls as they were left. Members changed after the first
    // filling are shown only if InitDialog() is called again.
    if (!m_bInitialized)
        InitDialog();
    return QDialog::exec();
}

void COptionDialog::accept()
{
    // With no face selected, as in an empty list, the owner's font name is kept.
    if (m_cbFont->currentIndex() >= 0)
        m_strFontName = m_cbFont->currentText();
    // The box takes free text, so the number read is brought into 1 to kMaxFontSize: 250 becomes
    // 100 and 0 becomes 1.
    m_nFontSize = std::clamp(LeadingInt(m_cbSize->currentText()), 1, kMaxFontSize);
    m_nLineSpace = ReadSignedInt(m_edtLineSpace->text());
    m_clrTag = m_btnTag->m_color;
    m_clrFind = m_btnFind->m_color;
    m_clrBookmark = m_btnBookmark->m_color;

    // Stores 1 for applying the edit on Esc and 0 for discarding it. InitDialog() reads it the
    // same way: a value other than 1 selects discard.
    WriteSetting(QStringLiteral("EscEdit"),
                 m_rdoEscApply->isChecked() && !m_rdoEscDiscard->isChecked() ? 1 : 0);
    WriteSetting(QStringLiteral("NewItemCt"),
                 std::clamp(ReadSignedInt(m_edtNewItemCt->text()), 1, kMaxNewItemCt));
    WriteSetting(QStringLiteral("AddBOM"), m_chkAddBOM->isChecked() ? 1 : 0);
    WriteSetting(QStringLiteral("AddHeader"), m_chkAddHeader->isChecked() ? 1 : 0);
    WriteSetting(QStringLiteral("AddBr"), m_chkAddBr->isChecked() ? 1 : 0);
    WriteSetting(QStringLiteral("Backup"), m_chkBackup->isChecked() ? 1 : 0);
    m_grpSpelling->Store();
    // Turned on by the preview's "Always"; stored here only when the user changed it.
    if (m_chkWebPictures->isChecked() != GetAlwaysShowWebPictures())
        WriteSetting(QStringLiteral("WebPictures"), m_chkWebPictures->isChecked() ? 1 : 0);
    QDialog::accept();
}

void COptionDialog::OnColorButton(CColorButton *button)
{
    // Works on a copy that PickColor() changes through its reference. The button takes the new
    // colour only when the chooser reports success, and the matching m_clr member follows only in
    // accept().
    unsigned color = button->m_color;
    if (PickColor(color, this)) {
        button->SetColor(color);
        update();
    }
}
