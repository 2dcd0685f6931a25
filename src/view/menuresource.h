// The main menu as described by the menu resource of the interface language
// (res/menu/menu.<lang>.txt): popups, command items with their labels, and separators.
#pragma once

#include "platform/strings.h"

#include <QList>
#include <QString>

struct CMenuItem
{
    enum Kind { Command, Separator, Popup };
    Kind m_kind = Command;
    QString m_strText;           // label, with "&" mnemonics and the shortcut text after a tab
    int m_nID = 0;               // the command of a Command item
    QList<CMenuItem> m_arrItems; // the items of a Popup
};

// The top-level popups of the menu; empty when the resource cannot be read.
const QList<CMenuItem> &GetMenuResource(UiLanguage language);
const QList<CMenuItem> &GetMenuResource();

// Every command item of the menu tree in order, depth first.
QList<const CMenuItem *> CollectMenuCommands(const QList<CMenuItem> &items);

// Parses a menu description (see res/menu); malformed lines are ignored.
QList<CMenuItem> ParseMenuResource(const QString &text);
