/*
 * Turns a line-based menu description into a tree of items and hands it out by language. The first
 * request loads and parses both languages from Qt resources and keeps them until the program ends;
 * later requests return references to those lists. Parsing follows nesting with a stack of open
 * popups, and collecting flattens the tree into pointers to the items themselves.
 */
#include "view/menuresource.h"

#include <QFile>

namespace {

// The text between the first and the last double quote of line, with \t, \" and \\ read.
QString QuotedText(QStringView line, qsizetype *pEnd)
{
    // Reading stops at the first quote without a backslash before it. In MENUITEM "A\tB", 5 the
    // opening quote is at 9 and the closing one at 14, so the label is A, tab, B and *pEnd becomes
    // 15. Without an opening quote *pEnd is left as it was.
    const qsizetype open = line.indexOf(u'"');
    if (open < 0)
        return {};
    QString out;
    qsizetype i = open + 1;
    for (; i < line.size() && line[i] != u'"'; ++i) {
        // A backslash that ends the line has nothing to escape and is kept as text.
        if (line[i] == u'\\' && i + 1 < line.size()) {
            ++i;
            out.append(line[i] == u't' ? QChar(u'\t') : line[i]);
        } else {
            out.append(line[i]);
        }
    }
    if (pEnd)
        *pEnd = i + 1;
    return out;
}

QList<CMenuItem> Load(UiLanguage language)
{
    const QString name = language == UiLanguage::Japanese ? QStringLiteral(":/menu/menu.ja.txt")
                                                          : QStringLiteral(":/menu/menu.en.txt");
    QFile file(name);
    // The empty list is cached by GetMenuResource like any other result, so a failed read is not
    // tried again.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseMenuResource(QString::fromUtf8(file.readAll()));
}

void Collect(const QList<CMenuItem> &items, QList<const CMenuItem *> &out)
{
    for (const CMenuItem &item : items) {
        if (item.m_kind == CMenuItem::Command)
            out.append(&item);
        else if (item.m_kind == CMenuItem::Popup)
            Collect(item.m_arrItems, out);
    }
}

} // namespace

QList<CMenuItem> ParseMenuResource(const QString &text)
{
    QList<CMenuItem> top;
    // These pointers stay valid because items are appended to the innermost list alone: the list
    // holding an open popup does not grow, and so does not move it, until its END.
    QList<CMenuItem *> open; // the popups being filled, innermost last
    auto current = [&]() -> QList<CMenuItem> & {
        return open.isEmpty() ? top : open.last()->m_arrItems;
    };
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u"POPUP")) {
            CMenuItem popup;
            popup.m_kind = CMenuItem::Popup;
            popup.m_strText = QuotedText(line, nullptr);
            current().append(popup);
            // Points at the copy stored in the tree; the local popup is gone after this branch.
            open.append(&current().last());
        } else if (line == u"END") {
            // An END without an open popup is ignored. A popup without END still appears, as it
            // was added when it opened.
            if (!open.isEmpty())
                open.removeLast();
        } else if (line == u"SEPARATOR") {
            CMenuItem separator;
            separator.m_kind = CMenuItem::Separator;
            current().append(separator);
        } else if (line.startsWith(u"MENUITEM")) {
            qsizetype end = 0;
            CMenuItem item;
            item.m_strText = QuotedText(line, &end);
            // The search starts after the label, so the comma in "Cut, copy" is not taken for the
            // one before the id.
            const qsizetype comma = line.indexOf(u',', end);
            bool ok = false;
            item.m_nID = comma < 0 ? 0 : line.mid(comma + 1).trimmed().toInt(&ok);
            // A missing comma, or anything but a whole number after it, leaves ok false and drops
            // the item.
            if (ok)
                current().append(item);
        }
    }
    return top;
}

const QList<CMenuItem> &GetMenuResource(UiLanguage language)
{
    static const QList<CMenuItem> english = Load(UiLanguage::English);
    static const QList<CMenuItem> japanese = Load(UiLanguage::Japanese);
    return language == UiLanguage::Japanese ? japanese : english;
}

const QList<CMenuItem> &GetMenuResource()
{
    return GetMenuResource(CurrentUiLanguage());
}

// The pointers refer into items, so that list must stay alive and unchanged while they are used.
QList<const CMenuItem *> CollectMenuCommands(const QList<CMenuItem> &items)
{
    QList<const CMenuItem *> out;
    Collect(items, out);
    return out;
}
