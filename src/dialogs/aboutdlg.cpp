/*
 * Builds the version dialog entirely in its constructor; afterwards the OK button closes it
 * through QDialog::accept. Fixed texts go through English(), while the title line is loaded in the
 * current language. The version text and the icon come from the free functions at the end, which
 * need no dialog to exist.
 */
#include "dialogs/aboutdlg.h"

#include "dialogs/dialogframe.h"
#include "platform/resource.h"
#include "platform/strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum : int {
    IDS_ABOUT_CAPTION = 14000,
    IDS_ABOUT_NOTICE = 14001,
    IDS_ABOUT_CREDIT = 14002,
    IDS_ABOUT_OK = 14003,
    IDS_ABOUT_OWN_ICONS = 14004,
};

// Each number serves both as the folder name in the resource path and as the size declared to
// QIcon.
constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Pins the language, so these texts stay the same when the user interface runs in another one.
QString English(int nId)
{
    return LoadString(nId, UiLanguage::English);
}

} // namespace

const QString CAboutDlg::s_strProjectUrl = QStringLiteral("https://github.com/zelvorantix/tovarel");

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(English(IDS_ABOUT_CAPTION));
    UseDialogFrame(this);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(LoadApplicationIcon().pixmap(QSize(32, 32)));
    icon->setAlignment(Qt::AlignTop);

    // The title line is the one text that follows the language in use.
    auto *title =
        new QLabel(LoadString(IDS_APP_TITLE) + QStringLiteral(" Ver ") + GetProductVersion(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *notice = new QLabel(English(IDS_ABOUT_NOTICE), this);
    notice->setObjectName(QStringLiteral("notice"));

    auto *credit = new QLabel(English(IDS_ABOUT_CREDIT), this);
    credit->setObjectName(QStringLiteral("credit"));
    // The label is rich text, so the caption is escaped; a "<" or "&" in it would otherwise be
    // read as markup. The two-argument arg() fills both places in one pass, so a percent sequence
    // in the address is not taken for a place marker.
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(s_strProjectUrl, English(IDS_ABOUT_OWN_ICONS).toHtmlEscaped()),
                            this);
    link->setObjectName(QStringLiteral("creditLink"));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The label opens the address itself, so no linkActivated handler is needed.
    link->setOpenExternalLinks(true);
    auto *creditRow = new QHBoxLayout;
    creditRow->addWidget(credit);
    creditRow->addWidget(link);
    creditRow->addStretch();

    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(notice);
    texts->addSpacing(10);
    texts->addLayout(creditRow);

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto *ok = new QPushButton(English(IDS_ABOUT_OK), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Ties the dialog to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString ProductVersionText(const char *pszCompiled)
{
    // The null test has to come first, because the second test reads the first character.
    if (!pszCompiled || !*pszCompiled)
        return QStringLiteral("???");
    return QString::fromUtf8(pszCompiled);
}

QString GetProductVersion()
{
#ifdef TOVAREL_VERSION
    return ProductVersionText(TOVAREL_VERSION);
#else
    return ProductVersionText(nullptr);
#endif
}

QIcon LoadApplicationIcon()
{
    QIcon icon;
    // Size 16, for example, adds ":/icons/app/16/tovarel.png".
    for (int nSize : kAppIconSizes)
        icon.addFile(QStringLiteral(":/icons/app/%1/tovarel.png").arg(nSize), QSize(nSize, nSize));
    return icon;
}
