/*
 * Lets the user choose the columns, the sets and the numbering of a print, and keeps those choices
 * in the settings. LoadPrintChoices() turns the stored values into options, the constructor puts
 * options into the controls, and ApplyTo() reads the controls back. StoreChoices() goes through
 * ApplyTo() as well, so what is stored matches what is printed. The controls are the only state:
 * the panel keeps no copy of the options it was given.
 */
#include "dialogs/printoptionspanel.h"

#include "dialogs/columnorderlist.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

enum : int {
    IDS_PRINT_OPTIONS_TITLE = 5660,
    IDS_PRINT_COLUMNS = 5661,
    IDS_PRINT_QUESTION_SHEET = 5662,
    IDS_PRINT_ANSWER_KEY = 5663,
    IDS_PRINT_SETS = 5664,
    IDS_PRINT_ALL_SETS = 5665,
    IDS_PRINT_SELECTED_SETS = 5666,
    IDS_PRINT_BOOKMARKED_SETS = 5667,
    IDS_PRINT_WORKBOOK_NUMBERS = 5668,
    IDS_PRINT_NO_COLUMN = 5669,
    IDS_PRINT_QUESTION_SHEET_TIP = 5670,
    IDS_PRINT_ANSWER_KEY_TIP = 5671,
};

// Names of the stored values. LoadPrintChoices() and StoreChoices() must use the same ones, and a
// changed name loses the choices already stored.
const QString kColumns = QStringLiteral("Columns");
const QString kSets = QStringLiteral("Sets");
const QString kWorkbookNumbers = QStringLiteral("WorkbookNumbers");

} // namespace

// Starts from the defaults of CPrintOptions and replaces only what reads back as usable, so a
// missing or damaged value costs that one choice and not the others.
CPrintOptions LoadPrintChoices()
{
    CPrintOptions options;
    CSettingsKey key;
    key.Open(SettingsKey::Print);
    const std::vector<int> columns = ParseColumnList(key.GetString(kColumns));
    if (!columns.empty())
        options.m_arrColumns = columns;
    // The number is checked before the cast, which relies on AllSets being the lowest value of the
    // enum and BookmarkedSets the highest. A number outside that range keeps the default; a new
    // kind of set must lie between the two or move the limit.
    const int sets = key.GetInt(kSets, CPrintOptions::AllSets);
    if (sets >= CPrintOptions::AllSets && sets <= CPrintOptions::BookmarkedSets)
        options.m_sets = CPrintOptions::Sets(sets);
    options.m_bWorkbookNumbers = key.GetInt(kWorkbookNumbers, 1) != 0;
    return options;
}

CPrintOptionsPanel::CPrintOptionsPanel(const CPrintOptions &initial, bool bHasSelection,
                                       bool bHasBookmarks, QWidget *parent)
    : QWidget(parent)
{
    // The print dialog names its pages by their window titles.
    setWindowTitle(LoadString(IDS_PRINT_OPTIONS_TITLE));

    m_pColumns = new CColumnOrderList(LoadString(IDS_PRINT_COLUMNS), this);
    m_btnQuestionSheet = new QPushButton(LoadString(IDS_PRINT_QUESTION_SHEET), this);
    m_btnAnswerKey = new QPushButton(LoadString(IDS_PRINT_ANSWER_KEY), this);
    m_btnQuestionSheet->setToolTip(LoadString(IDS_PRINT_QUESTION_SHEET_TIP));
    m_btnAnswerKey->setToolTip(LoadString(IDS_PRINT_ANSWER_KEY_TIP));
    // In a dialog an auto-default button takes over Enter while it has the focus. Turned off,
    // Enter stays with the dialog's default button after a click on a preset.
    for (QPushButton *button : {m_btnQuestionSheet, m_btnAnswerKey})
        button->setAutoDefault(false);
    connect(m_btnQuestionSheet, &QPushButton::clicked, this, [this] {
        m_pColumns->SetColumns({ColumnQuestion, ColumnHint});
    });
    connect(m_btnAnswerKey, &QPushButton::clicked, this, [this] {
        m_pColumns->SetColumns({ColumnQuestion, ColumnAnswer});
    });

    auto *sets = new QGroupBox(LoadString(IDS_PRINT_SETS), this);
    m_radAllSets = new QRadioButton(LoadString(IDS_PRINT_ALL_SETS), sets);
    m_radSelectedSets = new QRadioButton(LoadString(IDS_PRINT_SELECTED_SETS), sets);
    m_radBookmarkedSets = new QRadioButton(LoadString(IDS_PRINT_BOOKMARKED_SETS), sets);
    // Must come before the initial choice is checked below, which asks isEnabled() to see whether
    // that choice can be used.
    m_radSelectedSets->setEnabled(bHasSelection);
    m_radBookmarkedSets->setEnabled(bHasBookmarks);
    auto *group = new QButtonGroup(this);
    group->addButton(m_radAllSets);
    group->addButton(m_radSelectedSets);
    group->addButton(m_radBookmarkedSets);
    auto *setsLayout = new QVBoxLayout(sets);
    setsLayout->addWidget(m_radAllSets);
    setsLayout->addWidget(m_radSelectedSets);
    setsLayout->addWidget(m_radBookmarkedSets);
    m_chkWorkbookNumbers = new QCheckBox(LoadString(IDS_PRINT_WORKBOOK_NUMBERS), this);

    m_pColumns->SetColumns(initial.m_arrColumns);
    // A choice without a matching button counts as all sets, and so does one whose button is
    // disabled. With "selected rows" stored last but no selection now, m_radAllSets is checked,
    // and a later StoreChoices() then stores all sets.
    QRadioButton *chosen = initial.m_sets == CPrintOptions::ChosenSets       ? m_radSelectedSets
                           : initial.m_sets == CPrintOptions::BookmarkedSets ? m_radBookmarkedSets
                                                                             : m_radAllSets;
    (chosen->isEnabled() ? chosen : m_radAllSets)->setChecked(true);
    m_chkWorkbookNumbers->setChecked(initial.m_bWorkbookNumbers);

    auto *presets = new QHBoxLayout;
    presets->addWidget(m_btnQuestionSheet);
    presets->addWidget(m_btnAnswerKey);
    presets->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(presets);
    layout->addWidget(m_pColumns);
    layout->addWidget(sets);
    layout->addWidget(m_chkWorkbookNumbers);
    layout->addStretch(1);
}

// Selected and bookmarked are tested in turn and all sets is what remains, so the result is a
// valid value even if no button were checked.
void CPrintOptionsPanel::ApplyTo(CPrintOptions &options) const
{
    options.m_arrColumns = m_pColumns->GetColumns();
    options.m_sets = m_radSelectedSets->isChecked()     ? CPrintOptions::ChosenSets
                     : m_radBookmarkedSets->isChecked() ? CPrintOptions::BookmarkedSets
                                                        : CPrintOptions::AllSets;
    options.m_bWorkbookNumbers = m_chkWorkbookNumbers->isChecked();
}

bool CPrintOptionsPanel::Validate()
{
    if (!m_pColumns->GetColumns().empty())
        return true;
    QMessageBox::warning(this, LoadString(IDS_APP_TITLE), LoadString(IDS_PRINT_NO_COLUMN));
    return false;
}

// Fills a temporary CPrintOptions and writes just the three values the panel controls. It does not
// test for an empty column list, so Validate() comes first, as in CPrintOptionsDialog::accept().
// If the key does not open, the choices are not kept and the caller is not told.
void CPrintOptionsPanel::StoreChoices() const
{
    CPrintOptions options;
    ApplyTo(options);
    CSettingsKey key;
    if (!key.Open(SettingsKey::Print))
        return;
    key.SetString(kColumns, FormatColumnList(options.m_arrColumns));
    key.SetInt(kSets, options.m_sets);
    key.SetInt(kWorkbookNumbers, options.m_bWorkbookNumbers);
}
