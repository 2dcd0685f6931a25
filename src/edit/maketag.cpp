/*
 * Turns a tag command into markup and puts it either into a string around a selection or into the
 * selected table cells. For a string, FindTagSite runs first and reports the tags to replace plus
 * a starting attribute value, MakeTag builds the two texts from that value, and PlaceTag writes
 * them. The text must stay unchanged from the first step to the last, since the site holds offsets
 * into it. For a table, MakeTableTagText joins the two texts without looking for a site.
 */
#include "edit/maketag.h"

#include "dialogs/fontcolordialog.h"
#include "dialogs/linkdialog.h"
#include "platform/settingskey.h"
#include "table/tablectrl.h"

namespace {

const QString kFontColorSetting = QStringLiteral("FontColor");

struct CTagEntry
{
    int nCommand;
    const char16_t *pszName;
};

const CTagEntry kTags[] = {
    {32780, u"b"},   {32781, u"i"},   {32782, u"u"},    {32783, u"big"},        {32784, u"small"},
    {32785, u"sup"}, {32786, u"sub"}, {32787, u"font"}, {32790, u"blockquote"}, {32791, u"a"},
    {32792, u"img"}, {32800, u"h1"},  {32801, u"h2"},   {32802, u"h3"},         {32803, u"h4"},
    {32804, u"h5"},  {32805, u"h6"},  {32806, u"p"},    {32807, u"div"},        {32808, u"br"},
};

const CTagEntry kSpecialChars[] = {
    {32810, u"&nbsp;"}, {32811, u"&lt;"}, {32812, u"&gt;"}, {32813, u"&amp;"}, {32814, u"&quot;"},
};

// An empty result means the number is not in the table; InsertTagInTable relies on this to drop
// unknown commands before a dialog opens.
QString Lookup(const auto &table, int nCommand)
{
    for (const CTagEntry &entry : table) {
        if (entry.nCommand == nCommand)
            return QString::fromUtf16(entry.pszName);
    }
    return {};
}

// The attribute a tag command asks for; empty for commands without one.
QString AttributeOf(int nCommand)
{
    switch (nCommand) {
    case TagCommand::FontColor:
        return QStringLiteral("color");
    case TagCommand::Hyperlink:
        return QStringLiteral("href");
    case TagCommand::Image:
        return QStringLiteral("src");
    default:
        return {};
    }
}

} // namespace

QString GetTagName(int nCommand)
{
    return Lookup(kTags, nCommand);
}

QString GetSpecialCharText(int nCommand)
{
    return Lookup(kSpecialChars, nCommand);
}

bool MakeTag(int nCommand, const QString &strTagName, const std::optional<QString> &preset,
             QString &strOpen, QString &strClose, QWidget *pParent, const CWorkbook *pWorkbook)
{
    switch (nCommand) {
    case TagCommand::FontColor: {
        QString strInitial;
        if (preset) {
            strInitial = *preset;
        } else {
            // An unreadable settings key reads as no remembered colour.
            CSettingsKey key;
            if (key.Open())
                strInitial = key.GetString(kFontColorSetting);
        }
        CFontColorDialog dlg(strInitial, pParent);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // The colour goes in as typed: no escaping and no check.
        strOpen = QStringLiteral("<font color=\"%1\">").arg(dlg.m_strColor);
        // With a preset the user is editing an existing tag, so its colour does not overwrite the
        // remembered one.
        if (!preset) {
            CSettingsKey key;
            if (key.Open())
                key.SetString(kFontColorSetting, dlg.m_strColor);
        }
        break;
    }
    case TagCommand::Hyperlink:
    case TagCommand::Image: {
        const bool bAnchor = nCommand == TagCommand::Hyperlink;
        CLinkDialog dlg(preset.value_or(QString()), bAnchor, pWorkbook, pParent);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        strOpen = (bAnchor ? QStringLiteral("<a href=\"%1\">") : QStringLiteral("<img src=\"%1\">"))
                      .arg(dlg.m_strUrl);
        break;
    }
    default:
        strOpen = QStringLiteral("<%1>").arg(strTagName);
        break;
    }
    // These two tags have no closing half. The output is cleared because the caller's string may
    // hold old text; PlaceTag then inserts nothing for it, or removes an old closing tag.
    if (nCommand == TagCommand::Image || nCommand == TagCommand::BreakLine)
        strClose.clear();
    else
        strClose = QStringLiteral("</%1>").arg(strTagName);
    return true;
}

CTagSite FindTagSite(const QString &text, int nSelStart, int nSelEnd, int nCommand,
                     const QString &strTagName)
{
    CTagSite site;
    const CHtmlTag around = FindTagAround(text, nSelStart, nSelEnd);
    if (around.m_strName.isEmpty())
        return site;
    // The tag found may be either half of a pair. The partner is searched from its inner edge:
    // from the end of an opening tag, or from the start of a closing one.
    if (around.m_bOpen) {
        site.m_open = around;
        site.m_close = FindCloseTag(text, around.m_nEnd, around.m_strName);
    } else {
        site.m_close = around;
        site.m_open = FindOpenTag(text, around.m_nStart, around.m_strName);
    }
    // Only an opening tag carries attributes, and only one with the command's own name can supply
    // the value: a link command inside <b> gets no preset. Once assigned, the preset counts as
    // present even when its value is empty, so MakeTag then skips the remembered colour.
    const QString attribute = AttributeOf(nCommand);
    if (!attribute.isEmpty() && !site.m_open.m_strName.isEmpty() &&
        EqualsNoCaseAscii(around.m_strName, strTagName)) {
        const QString tagText =
            text.mid(site.m_open.m_nStart, site.m_open.m_nEnd - site.m_open.m_nStart);
        site.m_preset = FindAttribute(tagText, attribute).m_strValue;
    }
    return site;
}

QString PlaceTag(const QString &text, int nSelStart, int nSelEnd, const CTagSite &site,
                 const QString &strOpen, const QString &strClose, int &nCaret)
{
    // Example: in "<b>hi</b>" with the tags at 0-3 and 5-9, placing <i> first gives "<b>hi</i>",
    // then "<i>hi</i>", with nCaret 3. An opening tag without a partner gets the closing text
    // directly after it, so the new pair ends up empty there.
    const bool bOpen = !site.m_open.m_strName.isEmpty();
    const bool bClose = !site.m_close.m_strName.isEmpty();
    QString result = text;
    // The closing side first: it never lies before the opening side, so the opening
    // side's positions stay valid.
    if (bClose)
        result.replace(site.m_close.m_nStart, site.m_close.m_nEnd - site.m_close.m_nStart,
                       strClose);
    else if (bOpen)
        result.insert(site.m_open.m_nEnd, strClose);
    else
        result.insert(nSelEnd, strClose);

    int nOpenAt = nSelStart;
    if (bOpen) {
        nOpenAt = site.m_open.m_nStart;
        result.replace(nOpenAt, site.m_open.m_nEnd - site.m_open.m_nStart, strOpen);
    } else {
        // With a lone closing tag, the opening text goes directly before its replacement and the
        // selection is not wrapped.
        if (bClose)
            nOpenAt = site.m_close.m_nStart;
        result.insert(nOpenAt, strOpen);
    }
    nCaret = nOpenAt + int(strOpen.size());
    return result;
}

bool MakeTableTagText(int nCommand, const QString &strTagName, QString &strText, QWidget *pParent,
                      const CWorkbook *pWorkbook)
{
    QString strOpen;
    QString strClose;
    // Cells have no enclosing tag to read from, so no preset is passed and a font colour starts
    // from the remembered one.
    if (!MakeTag(nCommand, strTagName, std::nullopt, strOpen, strClose, pParent, pWorkbook))
        return false;
    strText = strOpen + strClose;
    return true;
}

void InsertTagInTable(CTableCtrl &table, int nCommand, const QString &strTagName, QWidget *pParent,
                      const CWorkbook *pWorkbook)
{
    // Disabled for a read-only workbook; a command that arrives anyway does nothing.
    if (table.IsReadOnly() || GetTagName(nCommand).isEmpty())
        return;
    QString strText;
    if (MakeTableTagText(nCommand, strTagName, strText, pParent, pWorkbook))
        table.SetSelectedCellsText(strText);
}

void InsertSpecialCharInTable(CTableCtrl &table, const QString &strText)
{
    // GetSpecialCharText returns an empty string for an unlisted number; the check keeps that from
    // becoming the text of the selected cells.
    if (!table.IsReadOnly() && !strText.isEmpty())
        table.SetSelectedCellsText(strText);
}
