/*
 * Shows the spelling settings as a check box and a dictionary list, and writes them back. Load()
 * fills the widgets from the installed languages and the stored settings and must run before
 * Store(), which treats an empty list as nothing to save. Each list entry carries its plain
 * language tag as item data; the selection and the stored value go by that tag, not by the text
 * shown.
 */
#include "dialogs/spelloptionsgroup.h"

#include "platform/resource.h"
#include "platform/strings.h"
#include "spelling/spellnotifier.h"
#include "spelling/spellsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// "en_US (American English)": the tag, which is what the packages are named by, and the
// language in its own words.
QString DictionaryName(const QString &language)
{
    const QString native = QLocale(language).nativeLanguageName();
    // QLocale falls back to the C locale for a tag it does not know, so such a tag is shown bare
    // instead of with the C locale's name.
    return native.isEmpty() || QLocale(language).language() == QLocale::C
               ? language
               : QStringLiteral("%1 (%2)").arg(language, native);
}

} // namespace

CSpellOptionsGroup::CSpellOptionsGroup(QWidget *parent)
    : QGroupBox(LoadString(IDS_SPELL_OPTIONS), parent)
{
    m_chkSpelling = new QCheckBox(LoadString(IDS_SPELL_CHECK_SPELLING), this);
    m_cbDictionary = new QComboBox(this);
    auto *dictionaryLabel = new QLabel(LoadString(IDS_SPELL_DICTIONARY), this);
    dictionaryLabel->setBuddy(m_cbDictionary);
    m_labReason = new QLabel(LoadString(IDS_SPELL_NO_DICTIONARY), this);
    m_labReason->setWordWrap(true);
    m_labReason->hide();
    // toggled fires on a change of state only, so Load() also sets the list's enabled state
    // itself.
    connect(m_chkSpelling, &QCheckBox::toggled, m_cbDictionary, &QWidget::setEnabled);

    auto *row = new QHBoxLayout;
    row->addWidget(dictionaryLabel);
    row->addWidget(m_cbDictionary, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_chkSpelling);
    layout->addLayout(row);
    layout->addWidget(m_labReason);
}

void CSpellOptionsGroup::Load(const QStringList &installed)
{
    // Emptied first, so that a second Load() does not list the dictionaries twice.
    m_cbDictionary->clear();
    for (const QString &language : installed)
        m_cbDictionary->addItem(DictionaryName(language), language);
    const bool bAny = !installed.isEmpty();
    // With nothing installed the box shows off whatever the setting says; Store() then returns
    // early, so that forced state is not saved.
    m_chkSpelling->setChecked(bAny && IsSpellingOnInSettings());
    m_chkSpelling->setEnabled(bAny);
    m_cbDictionary->setEnabled(bAny && m_chkSpelling->isChecked());
    m_labReason->setVisible(!bAny);
    const QString chosen =
        ChooseSpellLanguage(GetSpellLanguageSetting(), installed, QLocale::system().name());
    // findData() gives -1 for a tag that is not in the list, which leaves the list without a
    // selection.
    m_cbDictionary->setCurrentIndex(m_cbDictionary->findData(chosen));
}

void CSpellOptionsGroup::Store() const
{
    // Without a dictionary there is nothing to choose: the stored choices stay as they were.
    if (m_cbDictionary->count() == 0)
        return;
    StoreSpellSettings(m_chkSpelling->isChecked(), m_cbDictionary->currentData().toString());
    ReloadSpellSettings();
    CSpellNotifier::NotifyChanged();
}
