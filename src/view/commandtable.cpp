/*
 * Builds the list of commands once and answers questions about it. The key lookup and the hint for
 * a two-key sequence both walk that one list, so a sequence entered in MakeTable reaches both.
 * Prompts and tooltips come from string resources, where the first line feed parts one from the
 * other, and the names in the hint are cut out of the menu labels.
 */
#include "view/commandtable.h"

#include "platform/resource.h"
#include "platform/strings.h"
#include "view/menuresource.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Rows come in three groups: the fixed commands, the ID_FILE_MRU range, and the tag and
// special-character commands. Where two rows share a prefix and second key, the earlier one
// answers in CommandOfPrefixKey.
QList<CCommandInfo> MakeTable()
{
    // Fields left out of a row keep their defaults: no check mark, no prefix, second key 0.
    QList<CCommandInfo> table = {
        {ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ID_FILE_SAVE_AS, {}},
        {ID_FILE_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {ID_FILE_EXPORT_PDF, {}},
        {ID_FILE_IMPORT, {}},
        {ID_FILE_EXPORT, {}},
        {ID_FILE_CLEAR_RECENT, {}},
        {ID_APP_EXIT, {}},
        {ID_EDIT_UNDO, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {ID_EDIT_REDO, QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {ID_EDIT_CUT, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {ID_EDIT_PASTE, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {ID_EDIT_CLEAR, {}},
        {ID_EDIT_SELECT_ALL, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {ID_EDIT_NEW_LINE, {}},
        {ID_EDIT_NEW_LINES, {}},
        {ID_EDIT_DELETE_LINE, {}},
        {ID_EDIT_READ_ONLY, {}, true},
        {ID_EDIT_FIND, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {ID_FIND_NEXT, QKeySequence(Qt::Key_F3)},
        {ID_FIND_PREV, QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {ID_FIND_CLEAR, {}},
        {ID_EDIT_REPLACE, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {ID_VIEW_HTML, QKeySequence(Qt::CTRL | Qt::Key_W), true},
        {ID_VIEW_BOOKMARK, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {ID_VIEW_NEXT_BOOKMARK, QKeySequence(Qt::Key_F4)},
        {ID_VIEW_PREV_BOOKMARK, QKeySequence(Qt::SHIFT | Qt::Key_F4)},
        {ID_VIEW_TOOLBAR, {}, true},
        {ID_VIEW_STATUS_BAR, {}, true},
        {ID_TOOL_OPTION, {}},
        {ID_TOOL_NEW_WINDOW, {}},
        {ID_TOOL_NEXT_WINDOW, {}},
        {ID_TOOL_SORT, {}},
        {ID_TOOL_CHECK_BLANK, {}},
        {ID_TOOL_CHECK_DUPLICATE, {}},
        {ID_TOOL_CHECK_SPELLING, QKeySequence(Qt::Key_F7)},
        {ID_APP_ABOUT, {}},
    };
    for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id)
        table.append(CCommandInfo{id, {}});
    // A second key may serve both prefixes, as S does for Small and SpaceChar, but within one
    // prefix it must be unique. The heading rows count up from Heading1, so the six heading
    // numbers must stay consecutive, with Heading1 + 5 on key 6.
    const struct
    {
        int id;
        KeyPrefix prefix;
        int key;
    } sequences[] = {
        {TagCommand::Bold, KeyPrefix::Tag, Qt::Key_B},
        {TagCommand::Italic, KeyPrefix::Tag, Qt::Key_I},
        {TagCommand::Underline, KeyPrefix::Tag, Qt::Key_U},
        {TagCommand::Big, KeyPrefix::Tag, Qt::Key_G},
        {TagCommand::Small, KeyPrefix::Tag, Qt::Key_S},
        {TagCommand::Superscript, KeyPrefix::Tag, Qt::Key_Up},
        {TagCommand::Subscript, KeyPrefix::Tag, Qt::Key_Down},
        {TagCommand::FontColor, KeyPrefix::Tag, Qt::Key_F},
        {TagCommand::BlockQuote, KeyPrefix::Tag, Qt::Key_Q},
        {TagCommand::Hyperlink, KeyPrefix::Tag, Qt::Key_A},
        {TagCommand::Image, KeyPrefix::Tag, Qt::Key_M},
        {TagCommand::Heading1, KeyPrefix::Tag, Qt::Key_1},
        {TagCommand::Heading1 + 1, KeyPrefix::Tag, Qt::Key_2},
        {TagCommand::Heading1 + 2, KeyPrefix::Tag, Qt::Key_3},
        {TagCommand::Heading1 + 3, KeyPrefix::Tag, Qt::Key_4},
        {TagCommand::Heading1 + 4, KeyPrefix::Tag, Qt::Key_5},
        {TagCommand::Heading1 + 5, KeyPrefix::Tag, Qt::Key_6},
        {TagCommand::Paragraph, KeyPrefix::Tag, Qt::Key_P},
        {TagCommand::Division, KeyPrefix::Tag, Qt::Key_D},
        {TagCommand::BreakLine, KeyPrefix::Tag, Qt::Key_R},
        {TagCommand::SpaceChar, KeyPrefix::Entity, Qt::Key_S},
        {TagCommand::LessThanChar, KeyPrefix::Entity, Qt::Key_L},
        {TagCommand::GreaterThanChar, KeyPrefix::Entity, Qt::Key_G},
        {TagCommand::AmpersandChar, KeyPrefix::Entity, Qt::Key_A},
        {TagCommand::QuoteChar, KeyPrefix::Entity, Qt::Key_Q},
    };
    // One pass covers the tags and the special characters. A number without an entry in sequences
    // still gets a row, and so an action in CCommandManager; an entry whose number lies outside
    // this range has no effect.
    for (int id = TagCommand::First; id <= TagCommand::LastSpecialChar; ++id) {
        CCommandInfo info{id, {}};
        for (const auto &sequence : sequences) {
            if (sequence.id == id) {
                info.m_prefix = sequence.prefix;
                info.m_nSecondKey = sequence.key;
            }
        }
        table.append(info);
    }
    return table;
}

// The name of a command as its menu item shows it, without the mnemonic ("&Bold", "太字(&B)"),
// the shortcut column and the HTML sample after the name ("<b>..</b>"). A label that is
// only a sample ("< [&lt;]") stays whole.
QString MenuName(const QString &label)
{
    // The shortcut column starts at the first tab. "&Bold <b>..</b>" with a shortcut behind a tab
    // loses the shortcut here, becomes "Bold <b>..</b>" at the mnemonic step and ends as "Bold".
    QString name = label.section(u'\t', 0, 0);
    // This has to run before the general mnemonic step, which would turn "(&B)" into "(B)" and
    // leave it in the name. An escaped "(&&)" does not match.
    static const QRegularExpression japaneseMnemonic(QStringLiteral("\\(&[^&]\\)"));
    name.remove(japaneseMnemonic);
    // Keeps the character after the ampersand, so "&&" becomes a single "&".
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    name.replace(mnemonic, QStringLiteral("\\1"));
    // A missing sample gives -1 and one at the very start gives 0; in both cases the label is not
    // cut, so the name can't end up empty here.
    const qsizetype sample = name.indexOf(QStringLiteral(" <"));
    if (sample > 0)
        name.truncate(sample);
    return name.trimmed();
}

} // namespace

// The table is built on the first call and lives until the program ends, so references into it
// stay valid.
const QList<CCommandInfo> &GetCommandTable()
{
    static const QList<CCommandInfo> table = MakeTable();
    return table;
}

// The two ranges are tested first because their commands share a prompt; for other numbers the
// command number is also the number of the string. From "Open a file\nOpen" this takes "Open a
// file".
QString GetCommandPrompt(int nID)
{
    if (nID >= TagCommand::First && nID <= TagCommand::Last)
        return LoadString(IDS_TAG_PROMPT);
    if (nID >= TagCommand::FirstSpecialChar && nID <= TagCommand::LastSpecialChar)
        return LoadString(IDS_SPECIAL_CHAR_PROMPT);
    return LoadString(nID).section(u'\n', 0, 0);
}

QString GetCommandTooltip(int nID)
{
    // Everything after the first line feed is the tooltip, further line feeds included. A string
    // without one gives an empty tooltip, and the shared prompts of the two ranges play no part
    // here.
    const QString text = LoadString(nID);
    const qsizetype lf = text.indexOf(u'\n');
    return lf < 0 ? QString() : text.mid(lf + 1);
}

int CommandOfPrefixKey(KeyPrefix prefix, int nKey)
{
    // Commands without a sequence carry prefix None and second key 0, so None with key 0 would
    // otherwise find ID_FILE_NEW.
    if (prefix == KeyPrefix::None)
        return 0;
    for (const CCommandInfo &info : GetCommandTable()) {
        if (info.m_prefix == prefix && info.m_nSecondKey == nKey)
            return info.m_nID;
    }
    return 0;
}

QString PrefixHint(KeyPrefix prefix)
{
    // None would otherwise list the commands that have no sequence.
    if (prefix == KeyPrefix::None)
        return {};
    // Collected anew on each call, so the names follow what the menu resource holds at that
    // moment. If a number occurs twice, the later label wins.
    QHash<int, QString> labels;
    for (const CMenuItem *item : CollectMenuCommands(GetMenuResource()))
        labels.insert(item->m_nID, item->m_strText);
    QStringList keys;
    for (const CCommandInfo &info : GetCommandTable()) {
        if (info.m_prefix != prefix)
            continue;
        // As the menu's shortcut column writes it ("Up", not a translated name).
        const QString key = QKeySequence(info.m_nSecondKey).toString(QKeySequence::PortableText);
        // Gives entries such as "B Bold", in table order. A command without a menu label leaves
        // its key followed by a space.
        keys.append(key + u' ' + MenuName(labels.value(info.m_nID)));
    }
    // The joined list takes the place of "%s" in the string for the prefix.
    const int format = prefix == KeyPrefix::Tag ? IDS_TAG_PREFIX_HINT : IDS_ENTITY_PREFIX_HINT;
    return LoadString(format).replace(QStringLiteral("%s"),
                                      keys.join(LoadString(IDS_LIST_SEPARATOR)));
}
