// Every command number of the program, as the menus, the toolbar, the keyboard layer and the
// string tables (a command's prompt and tooltip are the string with its number) share them.
#pragma once

// File
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT = 32900;
constexpr int ID_FILE_EXPORT_PDF = 32901;
constexpr int ID_FILE_IMPORT = 32902;    // delimited text as a new workbook
constexpr int ID_FILE_EXPORT = 32903;    // the workbook as delimited text
constexpr int ID_FILE_MRU_FIRST = 57616; // recent files 1 to 9
constexpr int ID_FILE_MRU_LAST = 57624;
constexpr int ID_FILE_CLEAR_RECENT = 32771;
constexpr int ID_APP_EXIT = 57665;

// Edit
constexpr int ID_EDIT_CLEAR = 57632; // Delete
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_FIND = 57636;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_REPLACE = 57641;
constexpr int ID_EDIT_SELECT_ALL = 57642;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_EDIT_NEW_LINE = 32773;
constexpr int ID_EDIT_NEW_LINES = 32774;
constexpr int ID_EDIT_DELETE_LINE = 32775;
constexpr int ID_EDIT_READ_ONLY = 32776;

// Tag commands (Edit > HTML Tag) and special characters (Edit > Special Char).
namespace TagCommand {
constexpr int Bold = 32780;
constexpr int Italic = 32781;
constexpr int Underline = 32782;
constexpr int Big = 32783;
constexpr int Small = 32784;
constexpr int Superscript = 32785;
constexpr int Subscript = 32786;
constexpr int FontColor = 32787;
constexpr int BlockQuote = 32790;
constexpr int Hyperlink = 32791;
constexpr int Image = 32792;
constexpr int Heading1 = 32800; // to Heading1 + 5 for <h6>
constexpr int Paragraph = 32806;
constexpr int Division = 32807;
constexpr int BreakLine = 32808;
constexpr int First = 32780; // the range of tag commands
constexpr int Last = 32809;
constexpr int SpaceChar = 32810;
constexpr int LessThanChar = 32811;
constexpr int GreaterThanChar = 32812;
constexpr int AmpersandChar = 32813;
constexpr int QuoteChar = 32814;
constexpr int FirstSpecialChar = 32810;
constexpr int LastSpecialChar = 32819;
} // namespace TagCommand

// Find
constexpr int ID_FIND_NEXT = 32777;
constexpr int ID_FIND_PREV = 32778;
constexpr int ID_FIND_CLEAR = 32779;

// View
constexpr int ID_VIEW_HTML = 32820;
constexpr int ID_VIEW_BOOKMARK = 32821;
constexpr int ID_VIEW_NEXT_BOOKMARK = 32822;
constexpr int ID_VIEW_PREV_BOOKMARK = 32823;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;

// Tool
constexpr int ID_TOOL_OPTION = 32824;
constexpr int ID_TOOL_NEW_WINDOW = 32825;
constexpr int ID_TOOL_NEXT_WINDOW = 32826;
constexpr int ID_TOOL_CHECK_BLANK = 32827;
constexpr int ID_TOOL_CHECK_DUPLICATE = 32828;
constexpr int ID_TOOL_SORT = 32829;
constexpr int ID_TOOL_CHECK_SPELLING = 32850;

// Help
constexpr int ID_APP_ABOUT = 57664;

// Strings that are not command prompts.
constexpr int IDS_TAG_PROMPT = 5003;          // every tag command's status prompt
constexpr int IDS_SPECIAL_CHAR_PROMPT = 5004; // every special-character command's prompt
constexpr int IDS_POSITION = 5017;            // "Line[ %d / %d ], Column[ %d ]"
constexpr int IDS_PICTURE_WRITE_FAILED = 5340;  // "%1" the file, "%2" the system's reason
constexpr int IDS_PICTURE_TOO_LARGE = 5341;     // "%1" pixels on a side, "%2" megabytes
constexpr int IDS_PICTURE_UNREADABLE = 5342;
constexpr int IDS_PICTURE_ADD_FAILED = 5343;    // "%1" the dropped file, "%2" the reason
constexpr int IDS_PICTURE_NOT_FOUND = 5344;     // the picture tooltip of a missing file
constexpr int IDS_MISSING_PICTURES = 5345;      // before a save: "%1" lists the links
constexpr int IDS_SAVE_ANYWAY = 5346;           // its button
constexpr int IDS_POSITION_NONE = 5370;       // the same when no cell is current
constexpr int IDS_TAG_PREFIX_HINT = 5373;     // while Ctrl+T waits: "%s" lists the keys
constexpr int IDS_ENTITY_PREFIX_HINT = 5374;  // while Ctrl+E waits
constexpr int IDS_LIST_SEPARATOR = 5375;      // between the items of such a list
constexpr int IDS_READY = 57345;              // idle text of the message pane
constexpr int IDS_APP_TITLE = 57344;
constexpr int IDS_UNTITLED = 5001;
constexpr int IDS_NOT_FOUND_NEXT_TABLE = 5005;
constexpr int IDS_NOT_FOUND_PREV_TABLE = 5006;
constexpr int IDS_NOT_FOUND_TABLE = 5007;
constexpr int IDS_NOT_FOUND_NEXT_EDIT = 5008;
constexpr int IDS_NOT_FOUND_PREV_EDIT = 5009;
constexpr int IDS_NOT_FOUND_EDIT = 5010;
constexpr int IDS_FILTER_OPEN = 5011; // HTML, zip and all files
constexpr int IDS_FILTER_HTML_SAVE = 5012;
constexpr int IDS_FILTER_ZIP_SAVE = 5013;
constexpr int IDS_NOT_FOUND_BLANK = 5014;
constexpr int IDS_NOT_FOUND_DUPLICATE_TEXT = 5015;
constexpr int IDS_NOT_FOUND_DUPLICATE_ITEM = 5016;
constexpr int IDS_NO_NEXT_BOOKMARK = 5018;
constexpr int IDS_NO_PREV_BOOKMARK = 5019;
constexpr int IDS_COLUMN_TITLE_FIRST = 5100; // Question, Answer, Hint, Supplement: 5100 to 5103
// What assistive technology reads (5700 to 5749).
constexpr int IDS_ACC_TABLE = 5700;        // the table's accessible name
constexpr int IDS_ACC_CELL_EDIT_AT = 5701; // the edit pane's name: "%s, row %d"
constexpr int IDS_ACC_CELL_EDIT = 5702;    // the edit pane's name without a current cell
constexpr int IDS_ACC_POSITION = 5703;     // the position pane's name
constexpr int IDS_ACC_MESSAGE = 5704;      // the message pane's name
constexpr int IDS_ACC_TOOLBAR = 5705;      // the toolbar's name
constexpr int IDS_ACC_FONT_SIZE = 5706;    // the Option dialog's font size box
// Recover Workbooks and the messages of a restore (5800 to 5829).
constexpr int IDS_RECOVER_TITLE = 5800;
constexpr int IDS_RECOVER_PROMPT = 5801;
constexpr int IDS_RECOVER_LIST = 5802;
constexpr int IDS_RECOVER_COL_WORKBOOK = 5803;
constexpr int IDS_RECOVER_COL_TIME = 5804;
constexpr int IDS_RECOVER_COL_CHANGES = 5805;
constexpr int IDS_RECOVER_RESTORE = 5806;
constexpr int IDS_RECOVER_DISCARD = 5807;
constexpr int IDS_RECOVER_LATER = 5808;
constexpr int IDS_RECOVER_DISCARD_QUESTION = 5809;
constexpr int IDS_RECOVER_DISK_CHANGED = 5810;
constexpr int IDS_RECOVER_DAMAGED = 5811;
constexpr int IDS_RECOVER_FAILED = 5812;
constexpr int IDS_RECOVER_NO_COPY = 5813;
constexpr int IDS_RECOVER_UNREADABLE = 5814;
constexpr int IDS_RECOVER_NAME_IN_FOLDER = 5815;
constexpr int IDS_JOURNAL_FAILED = 5816; // the journal cannot be written
constexpr int IDS_SAVE_MODIFIED = 5200;
constexpr int IDS_CLEAR_RECENT = 5201;
constexpr int IDS_CHANGE_TO_ZIP = 5205;
constexpr int IDS_CHANGE_TO_HTML = 5206;
constexpr int IDS_OUTSIDE_FILES_QUESTION = 5371; // linked files outside: pack them?
constexpr int IDS_OUTSIDE_FILES_MORE = 5372;
constexpr int IDS_CHANGED_ON_DISK = 5376; // the file was written by someone else: overwrite?
constexpr int IDS_OVERWRITE = 5377;
constexpr int IDS_SAVE_AS_BUTTON = 5378;
constexpr int IDS_OPEN_IN_OTHER_WINDOW = 5379; // brought that window forward instead
constexpr int IDS_OPEN_IN_THIS_WINDOW = 5380;  // said by the window brought forward
constexpr int IDS_FILE_NOT_EXISTS = 5300;
constexpr int IDS_NOT_WORKBOOK = 5301;
constexpr int IDS_CREATE_TABLEVIEW_FAILED = 15000;
constexpr int IDS_CREATE_EDITVIEW_FAILED = 15001;
constexpr int IDS_CREATE_HTMLVIEW_FAILED = 15002;
constexpr int IDS_CREATE_MAINVIEW_FAILED = 15003;
constexpr int IDS_CREATE_TOOLBAR_FAILED = 15004;
constexpr int IDS_CREATE_STATUSBAR_FAILED = 15005;
constexpr int IDS_NEW_MAINFRAME_FAILED = 15006;
constexpr int IDS_NEW_WINDOW_FAILED = 15007;
constexpr int IDS_PREVIEW_FAILED = 15008;

// Browser commands the main view runs on the preview.
constexpr int IDM_COPY = 15;
constexpr int IDM_SELECTALL = 31;
constexpr int IDM_FIND = 67;

// Spelling: the edit pane's menu, the Check Spelling dialog, the Option dialog (16000 to 16049).
constexpr int IDS_SPELL_ADD = 16000;
constexpr int IDS_SPELL_IGNORE_ALL = 16001;
constexpr int IDS_SPELL_NO_SUGGESTIONS = 16002;
constexpr int IDS_SPELL_CAPTION = 16010;
constexpr int IDS_SPELL_NOT_IN_DICTIONARY = 16011;
constexpr int IDS_SPELL_CHANGE_TO = 16012;
constexpr int IDS_SPELL_SUGGESTIONS = 16013;
constexpr int IDS_SPELL_IGNORE = 16014;
constexpr int IDS_SPELL_IGNORE_ALL_BUTTON = 16015;
constexpr int IDS_SPELL_ADD_BUTTON = 16016;
constexpr int IDS_SPELL_CHANGE = 16017;
constexpr int IDS_SPELL_CHANGE_ALL = 16018;
constexpr int IDS_SPELL_CLOSE = 16019;
constexpr int IDS_SPELL_POSITION = 16020;
constexpr int IDS_SPELL_END_REACHED = 16021;
constexpr int IDS_SPELL_COLUMNS = 16022;
constexpr int IDS_SPELL_UNAVAILABLE = 16023;
constexpr int IDS_SPELL_OPTIONS = 16030;
constexpr int IDS_SPELL_CHECK_SPELLING = 16031;
constexpr int IDS_SPELL_DICTIONARY = 16032;
constexpr int IDS_SPELL_NO_DICTIONARY = 16033;
