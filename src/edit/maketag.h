// The HTML tag and character-entity commands: which markup each command number stands for,
// how the opening and closing texts of a tag are built (asking for an attribute value where
// the tag has one), and how a new tag pair is placed into a text at a selection, replacing
// the pair of a tag the selection lies in.
#pragma once

#include "platform/resource.h"
#include "text/htmlscan.h"

#include <QString>

#include <optional>

class CTableCtrl;
class CWorkbook;
class QWidget;

// The tag name ("b", "font", "h3", ...) of a tag command; empty for a number without a tag.
QString GetTagName(int nCommand);
// The entity text ("&nbsp;", ...) of a special-character command; empty for other numbers.
QString GetSpecialCharText(int nCommand);

// Builds the opening and closing texts of tag command nCommand. Font color, Hyperlink and
// Image ask for their attribute value in a dialog that starts with preset; without a preset
// the font colour starts from the remembered "FontColor" and the choice is remembered.
// False when the dialog was cancelled (the outputs are then not to be used).
bool MakeTag(int nCommand, const QString &strTagName, const std::optional<QString> &preset,
             QString &strOpen, QString &strClose, QWidget *pParent = nullptr,
             const CWorkbook *pWorkbook = nullptr);

// The tags a new pair replaces: the tag that encloses the selection and its partner (either
// may have an empty name), and the attribute value the dialog starts with, when the tag
// there has the command's own name.
struct CTagSite
{
    CHtmlTag m_open;
    CHtmlTag m_close;
    std::optional<QString> m_preset;
};
CTagSite FindTagSite(const QString &text, int nSelStart, int nSelEnd, int nCommand,
                     const QString &strTagName);

// text with the pair strOpen/strClose placed at the selection or over the tags of site;
// nCaret receives the position just after the new opening text.
QString PlaceTag(const QString &text, int nSelStart, int nSelEnd, const CTagSite &site,
                 const QString &strOpen, const QString &strClose, int &nCaret);

// The text every selected table cell gets from a tag command: the opening text directly
// followed by the closing text. False when the dialog was cancelled.
bool MakeTableTagText(int nCommand, const QString &strTagName, QString &strText,
                      QWidget *pParent = nullptr, const CWorkbook *pWorkbook = nullptr);

// The table target of the commands: every selected cell's text becomes the tag's text or
// the entity as one undoable table step. A cancelled dialog or a number without markup
// changes nothing.
void InsertTagInTable(CTableCtrl &table, int nCommand, const QString &strTagName,
                      QWidget *pParent = nullptr, const CWorkbook *pWorkbook = nullptr);
void InsertSpecialCharInTable(CTableCtrl &table, const QString &strText);
