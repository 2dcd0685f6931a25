// Tag and character-entity insertion into the edit pane.
#include "edit/celledit.h"

#include "edit/maketag.h"

void CCellEdit::InsertTag(int nCommand, const QString &strTagName)
{
    // The commands are disabled while the pane is read-only; one that arrives anyway does
    // nothing.
    if (isReadOnly() || GetTagName(nCommand).isEmpty())
        return;
    int nSelStart = 0;
    int nSelEnd = 0;
    GetSel(nSelStart, nSelEnd);
    const QString text = GetText();
    const CTagSite site = FindTagSite(text, nSelStart, nSelEnd, nCommand, strTagName);
    QString strOpen;
    QString strClose;
    if (!MakeTag(nCommand, strTagName, site.m_preset, strOpen, strClose, this, m_pWorkbook))
        return;
    int nCaret = 0;
    const QString result = PlaceTag(text, nSelStart, nSelEnd, site, strOpen, strClose, nCaret);
    // The whole insertion is one undo step.
    PutText(result, nCaret);
    SaveStatus();
}

void CCellEdit::InsertSpecialChar(const QString &strText)
{
    if (isReadOnly())
        return;
    int nSelStart = 0;
    int nSelEnd = 0;
    GetSel(nSelStart, nSelEnd);
    QString text = GetText();
    text.replace(nSelStart, nSelEnd - nSelStart, strText);
    PutText(text, nSelStart + int(strText.size()));
    SaveStatus();
}
