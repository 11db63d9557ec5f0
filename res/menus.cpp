/*
 * Builds the menu bars as constant tables and hands them to the kit under their bar ids. A line
 * holds a level, a command id, a text and optional flags; level 0 is a title on the bar, level 1
 * an item of that menu, level 2 an item of a submenu. Nesting comes from order alone, as a line
 * belongs to the nearest line above it that is one level lower. Join glues runs of lines into bars
 * at compile time, MENUS lists the finished bars, and ResRegisterMenus registers them.
 */
#include "res/menus.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "kit/menu.h"
#include "kit/res.h"

// Item texts are shown as written, blanks included: each shortcut text stands
// where the next 8-column tab stop put it.  A submenu's line may carry an id
// of its own (CMD_PAGE_ELEMENT_MENU and CMD_PAGE_FORMAT_MENU, and their short
// twins), by which the page window greys the whole menu.
//
// A full bar and its short twin share the menus they have alike; each menu
// below is a run of lines, and a bar is its menus joined in order.

namespace {

using Line = KIT_MENU_LINE;

// The result's size is the sum of the sizes deduced from the arguments, so a line added to a run
// needs no count changed. The fold copies from left to right, each copy starting where the one
// before stopped: for TASK_SHORT_BAR, runs of 7, 2, 3 and 8 lines land at 0, 7, 9 and 12 and make
// 20 lines.
template <size_t... N>
constexpr std::array<Line, (N + ...)> Join(const std::array<Line, N>&... menus) {
    std::array<Line, (N + ...)> out{};
    auto at = out.begin();
    ((at = std::copy(menus.begin(), menus.end(), at)), ...);
    return out;
}

// A separator needs the level of the lines around it. This one between level 2 lines would fall
// into the parent menu and cut the submenu in two, so submenus use SEPARATOR_2.
constexpr Line SEPARATOR_1 = {1, 0, nullptr, MI_SEPARATOR};
constexpr Line SEPARATOR_2 = {2, 0, nullptr, MI_SEPARATOR};

// The task window's bar, shown while no child window with a bar of its own
// is active.

constexpr auto TASK_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, CMD_NEW_SITEBOX, "New &Sitebox    Shift+Ctrl+N"},
    {1, CMD_TASK_NEW_PAGE, "&New Page       Ctrl+N"},
    {1, CMD_OPEN, "&Open...        Ctrl+O"},
    SEPARATOR_1,
    {1, CMD_TASK_DELETE, "&Delete..."},
    SEPARATOR_1,
    {1, CMD_TASK_EXIT, "E&xit"},
});

// Without New Sitebox, and with an id of its own for Delete, so a handler has to know both Delete
// ids. The key table is not split by bar: Shift+Ctrl+N still gives CMD_NEW_SITEBOX while this bar
// is shown. The shortcut in a text is only text; New Page carries CMD_TASK_NEW_PAGE here, while
// the key Ctrl+N gives CMD_NEW_PAGE.
constexpr auto TASK_SHORT_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, CMD_TASK_NEW_PAGE, "&New Page       Ctrl+N"},
    {1, CMD_OPEN, "&Open...        Ctrl+O"},
    SEPARATOR_1,
    {1, CMD_TASK_SHORT_DELETE, "&Delete..."},
    SEPARATOR_1,
    {1, CMD_TASK_EXIT, "E&xit"},
});

// Holds two submenus, Server Administration and Preferences. Each runs from its level 1 title,
// which has id 0, to the next level 1 line, so a new submenu item must go in before that line.
constexpr auto TASK_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, CMD_TASK_SEARCH_SERVER, "Search Ser&ver..."},
    {1, 0, "Server &Administration"},
    {2, CMD_TASK_ADMIN_GENERAL, "&General..."},
    SEPARATOR_2,
    {2, CMD_TASK_GET_COST, "G&ET Cost..."},
    {2, CMD_TASK_PUT_COST, "P&UT Cost..."},
    {2, CMD_TASK_POST_COST, "P&OST Cost.."},
    SEPARATOR_2,
    {2, CMD_TASK_GET_PERMISSIONS, "GET &Permissions..."},
    {2, CMD_TASK_PUT_PERMISSIONS, "PUT P&ermissions..."},
    {2, CMD_TASK_POST_PERMISSIONS, "POST Pe&rmissions..."},
    SEPARATOR_1,
    {1, 0, "&Preferences"},
    {2, CMD_TASK_PREFS_GENERAL, "&General..."},
    SEPARATOR_2,
    {2, CMD_TASK_PREFS_EXTENSIONS, "Ext&ensions/MIME..."},
    {2, CMD_TASK_PREFS_VIEWERS, "&MIME/Viewer..."},
    {2, CMD_TASK_PREFS_SAVE_FILTERS, "Save A&s Filters..."},
    {2, CMD_TASK_PREFS_SITEBOX_ICONS, "&Sitebox Icons..."},
    {2, CMD_TASK_PREFS_SERVERS, "&Merrowgates..."},
});

// The Preferences submenu shrinks to one command, with the id that General... has in the full bar,
// so one handler serves both.
constexpr auto TASK_SHORT_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, CMD_TASK_PREFS_GENERAL, "&Preferences..."},
});

// Joined into both task bars, so a change here shows in both.
constexpr auto TASK_BROWSE = std::to_array<Line>({
    {0, 0, "&Browse"},
    {1, CMD_TASK_HISTORY, "&Global History..."},
    {1, CMD_TASK_HOTLIST, "&Hot List..."},
});

// CMD_HELP_CONTENTS is the same id in the task, page and Sitebox bars; the other commands of this
// menu have ids of the task window's own.
constexpr auto TASK_HELP = std::to_array<Line>({
    {0, 0, "&Help"},
    {1, CMD_HELP_CONTENTS, "&Contents..."},
    {1, CMD_TASK_HELP_SEARCH, "&SearchForHelp..."},
    {1, CMD_TASK_HELP_EXAMPLES, "&Examples..."},
    {1, CMD_TASK_HELP_FAQ, "&FAQ..."},
    {1, CMD_TASK_HELP_SUPPORT, "Tech Su&pport..."},
    SEPARATOR_1,
    {1, CMD_TASK_ABOUT, "&About Pelicarte..."},
});

// The same ids in the same order as TASK_HELP; only the text of the search item differs. An item
// added to one list does not appear in the other.
constexpr auto TASK_SHORT_HELP = std::to_array<Line>({
    {0, 0, "&Help"},
    {1, CMD_HELP_CONTENTS, "&Contents..."},
    {1, CMD_TASK_HELP_SEARCH, "&Search For Help On..."},
    {1, CMD_TASK_HELP_EXAMPLES, "&Examples..."},
    {1, CMD_TASK_HELP_FAQ, "&FAQ..."},
    {1, CMD_TASK_HELP_SUPPORT, "Tech Su&pport..."},
    SEPARATOR_1,
    {1, CMD_TASK_ABOUT, "&About Pelicarte..."},
});

constexpr auto TASK_BAR = Join(TASK_FILE, TASK_TOOLS, TASK_BROWSE, TASK_HELP);
constexpr auto TASK_SHORT_BAR = Join(TASK_SHORT_FILE, TASK_SHORT_TOOLS, TASK_BROWSE, TASK_SHORT_HELP);

// The page window's bar.

constexpr auto PAGE_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, CMD_NEW_SITEBOX, "New &Sitebox    Shift+Ctrl+N"},
    {1, CMD_NEW_PAGE, "&New Page       Ctrl+N"},
    {1, CMD_OPEN, "&Open...        Ctrl+O"},
    {1, CMD_PAGE_CLOSE, "&Close"},
    SEPARATOR_1,
    {1, CMD_SAVE, "&Save   Ctrl+S"},
    {1, CMD_PAGE_SAVE_AS, "Save &As..."},
    {1, CMD_PAGE_IMPORT, "&Import..."},
    SEPARATOR_1,
    {1, CMD_PAGE_DELETE, "&Delete..."},
    SEPARATOR_1,
    {1, CMD_PAGE_PRINT_SETUP, "Print Set&up..."},
    {1, CMD_PAGE_PRINT, "&Print...       Ctrl+P"},
    SEPARATOR_1,
    {1, CMD_PAGE_EXIT, "E&xit"},
});

// Differs from PAGE_FILE in two places: New Sitebox is missing, and Delete carries
// CMD_PAGE_SHORT_DELETE. Close keeps the full bar's id, unlike in the short Sitebox bar.
constexpr auto PAGE_SHORT_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, CMD_NEW_PAGE, "&New Page       Ctrl+N"},
    {1, CMD_OPEN, "&Open...        Ctrl+O"},
    {1, CMD_PAGE_CLOSE, "&Close"},
    SEPARATOR_1,
    {1, CMD_SAVE, "&Save   Ctrl+S"},
    {1, CMD_PAGE_SAVE_AS, "Save &As..."},
    {1, CMD_PAGE_IMPORT, "&Import..."},
    SEPARATOR_1,
    {1, CMD_PAGE_SHORT_DELETE, "&Delete..."},
    SEPARATOR_1,
    {1, CMD_PAGE_PRINT_SETUP, "Print Set&up..."},
    {1, CMD_PAGE_PRINT, "&Print...       Ctrl+P"},
    SEPARATOR_1,
    {1, CMD_PAGE_EXIT, "E&xit"},
});

// Joined into both page bars. Undo, Cut, Copy and Paste each have a second key in the accelerator
// table that the texts do not show, such as Shift with K_DEL for Cut.
constexpr auto PAGE_EDIT = std::to_array<Line>({
    {0, 0, "&Edit"},
    {1, CMD_PAGE_UNDO, "U&ndo   Ctrl+Z"},
    {1, CMD_PAGE_REDO, "&Redo   Ctrl+Y"},
    SEPARATOR_1,
    {1, CMD_CUT, "Cu&t    Ctrl+X"},
    {1, CMD_COPY, "&Copy   Ctrl+C"},
    {1, CMD_PASTE, "&Paste  Ctrl+V"},
    {1, CMD_PASTE_URL, "Paste U&RL      Shift+Ctrl+V"},
    {1, CMD_PAGE_CLEAR, "Cle&ar"},
    SEPARATOR_1,
    {1, CMD_PAGE_SELECT_ALL, "Se&lect All     Ctrl+A"},
    {1, CMD_COPY_URL, "Copy &URL       Shift+Ctrl+C"},
    SEPARATOR_1,
    {1, CMD_PAGE_FIND, "&Find / Replace...      Shift+Ctrl+F"},
    {1, CMD_PAGE_FIND_NEXT, "Find Ne&xt      Ctrl+G"},
});

// The Element menu's items, under a title of each bar's id.
constexpr auto ELEMENT_ITEMS = std::to_array<Line>({
    {1, CMD_PAGE_GET_ATTRIBUTE, "&Get Attribute...       Shift+Ctrl+G"},
    SEPARATOR_1,
    {1, CMD_PAGE_RULE, "&Horizontal Rule"},
    {1, CMD_PAGE_LINE_BREAK, "Forced Line &Break      Shift+Return"},
    SEPARATOR_1,
    {1, CMD_PAGE_LINK, "&Link..."},
    {1, CMD_PAGE_IMAGE, "&Image..."},
    {1, CMD_PAGE_ANCHOR, "An&chor..."},
    {1, CMD_PAGE_IMAGE_MAP, "I&mage Map..."},
    {1, CMD_PAGE_UNLINK, "&Unlink"},
    SEPARATOR_1,
    {1, CMD_PAGE_SPECIAL_TAG, "Special &Tag..."},
    {1, CMD_PAGE_SPECIAL_CHARS, "Special Cha&racters..."},
});

// A title alone, kept apart so that the same ELEMENT_ITEMS can follow either this one or its twin.
// In a bar it must stand directly before the items, or they would join the menu before it.
constexpr auto ELEMENT = std::to_array<Line>({{0, CMD_PAGE_ELEMENT_MENU, "E&lement"}});
// The same text under another id, so code that changes the menu's state must use the id of the bar
// in place.
constexpr auto SHORT_ELEMENT = std::to_array<Line>({{0, CMD_PAGE_SHORT_ELEMENT_MENU, "E&lement"}});

// The head of the Format menu and of its Type Style submenu, the Heading and
// Paragraph submenus and the head of the List submenu, in both bars.
constexpr auto FORMAT_HEAD = std::to_array<Line>({
    {1, CMD_PAGE_EXIT_FORMAT, "E&xit Format    Ctrl+M"},
    {1, CMD_PAGE_REMOVE_FORMAT, "Re&move Format"},
    SEPARATOR_1,
    {1, 0, "&Type Style"},
    {2, CMD_PAGE_PLAIN, "&Plain  Shift+Ctrl+T"},
    SEPARATOR_2,
    {2, CMD_PAGE_BOLD, "&Bold   Shift+Ctrl+B"},
    {2, CMD_PAGE_ITALIC, "&Italic Shift+Ctrl+I"},
    {2, CMD_PAGE_UNDERLINE, "&Underline      Shift+Ctrl+U"},
    {2, CMD_PAGE_FIXED_PITCH, "Fi&xed Pitch    Shift+Ctrl+J"},
});

// Opens with a level 2 separator and has no title, because it carries on the Type Style submenu
// that FORMAT_HEAD leaves open. It has a meaning only directly after that run.
constexpr auto MORE_TYPE_STYLES = std::to_array<Line>({
    SEPARATOR_2,
    {2, CMD_PAGE_SUBSCRIPT, "Subsc&ript"},
    {2, CMD_PAGE_SUPERSCRIPT, "Superscrip&t"},
    SEPARATOR_2,
    {2, CMD_PAGE_CITATION, "&Citation"},
    {2, CMD_PAGE_CODE, "C&ode"},
    {2, CMD_PAGE_DEFINITION, "&Definition"},
    {2, CMD_PAGE_EMPHASIS, "&Emphasis"},
    {2, CMD_PAGE_KEYBOARD, "&Keyboard"},
    {2, CMD_PAGE_SAMPLE, "&Sample"},
    {2, CMD_PAGE_STRONG, "S&trong"},
    {2, CMD_PAGE_VARIABLE, "&Variable"},
});

// The level 1 Heading line ends the Type Style submenu, whichever run came before. The last lines
// leave the List submenu open, for FORMAT_TAIL to carry on in the full bar. The headings have the
// keys Ctrl+1 to Ctrl+6 in the accelerator table, though their texts do not say so.
constexpr auto FORMAT_BLOCKS = std::to_array<Line>({
    {1, 0, "&Heading"},
    {2, CMD_PAGE_HEADING_1, "Hdg &1"},
    {2, CMD_PAGE_HEADING_2, "Hdg &2"},
    {2, CMD_PAGE_HEADING_3, "Hdg &3"},
    {2, CMD_PAGE_HEADING_4, "Hdg &4"},
    {2, CMD_PAGE_HEADING_5, "Hdg &5"},
    {2, CMD_PAGE_HEADING_6, "Hdg &6"},
    {1, 0, "&Paragraph"},
    {2, CMD_PAGE_BLOCKQUOTE, "&BlockQuote"},
    {2, CMD_PAGE_PREFORMATTED, "&Preformatted"},
    {2, CMD_PAGE_ADDRESS, "&Address"},
    {1, 0, "&List"},
    {2, CMD_PAGE_UNNUMBERED_LIST, "&Unnumbered List"},
    {2, CMD_PAGE_NUMBERED_LIST, "&Numbered List"},
    {2, CMD_PAGE_DEFINITION_LIST, "&Definition List"},
});

// The first three lines still belong to the List submenu; the level 1 separator after them returns
// to the Format menu. CMD_PAGE_LIST_DEFINITION here, CMD_PAGE_DEFINITION among the type styles and
// CMD_PAGE_DEFINITION_LIST in FORMAT_BLOCKS are three different commands with much the same text.
constexpr auto FORMAT_TAIL = std::to_array<Line>({
    SEPARATOR_2,
    {2, CMD_PAGE_TERM, "&Term"},
    {2, CMD_PAGE_LIST_DEFINITION, "D&efinition"},
    SEPARATOR_1,
    {1, CMD_PAGE_FORM, "&Form..."},
    SEPARATOR_1,
    {1, CMD_PAGE_BORDER, "Show &Border"},
    {1, CMD_PAGE_STYLE_SHEET, "&Style Sheet... Ctrl+T"},
});

// Stands directly before FORMAT_HEAD for the same reason as ELEMENT before its items.
constexpr auto FORMAT = std::to_array<Line>({{0, CMD_PAGE_FORMAT_MENU, "F&ormat"}});
constexpr auto SHORT_FORMAT = std::to_array<Line>({{0, CMD_PAGE_SHORT_FORMAT_MENU, "F&ormat"}});

// Search Server and Administer Server are single commands here, where the task window has a whole
// submenu for administration. Permissions, pricing, versions and description of the page sit one
// level down, under a title with id 0.
constexpr auto PAGE_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, CMD_PAGE_SHOW_HTML, "S&how HTML..."},
    {1, CMD_PAGE_HTML_ERRORS, "HTML E&rrors..."},
    {1, CMD_PAGE_PELILINKS, "Peli&Links..."},
    {1, CMD_PAGE_CHECK_LINKS, "Che&ck Links..."},
    SEPARATOR_1,
    {1, CMD_PAGE_SEARCH_SERVER, "&Search Server..."},
    {1, CMD_PAGE_ADMIN_SERVER, "Administer Ser&ver..."},
    {1, 0, "&Administer Page..."},
    {2, CMD_PAGE_PERMISSIONS, "&Permissions..."},
    {2, CMD_PAGE_PRICING, "Pri&cing..."},
    {2, CMD_PAGE_VERSIONS, "&Versions..."},
    {2, CMD_PAGE_DESCRIBE, "&Describe..."},
    SEPARATOR_1,
    {1, 0, "&Preferences"},
    {2, CMD_PAGE_PREFS_GENERAL, "&General..."},
    SEPARATOR_2,
    {2, CMD_PAGE_PREFS_EXTENSIONS, "&Extensions/MIME..."},
    {2, CMD_PAGE_PREFS_VIEWERS, "&MIME/Viewer..."},
    {2, CMD_PAGE_PREFS_SAVE_FILTERS, "&Save As Filters..."},
    {2, CMD_PAGE_PREFS_SITEBOX_ICONS, "&Sitebox Icons..."},
    {2, CMD_PAGE_PREFS_SERVERS, "&Merrowgates..."},
});

// Preferences is a direct command with the full bar's CMD_PAGE_PREFS_GENERAL, so it needs no
// handler of its own.
constexpr auto PAGE_SHORT_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, CMD_PAGE_SHOW_HTML, "S&how HTML..."},
    {1, CMD_PAGE_HTML_ERRORS, "HTML E&rrors..."},
    {1, CMD_PAGE_CHECK_LINKS, "Che&ck Links..."},
    SEPARATOR_1,
    {1, CMD_PAGE_PREFS_GENERAL, "&Preferences..."},
});

// Joined into both page bars. Shift tells several keys apart: Ctrl+F goes forward while
// Shift+Ctrl+F finds, and Ctrl+S saves while Shift+Ctrl+S stops. Hot List has the key
// Shift+Ctrl+H, which its text does not show.
constexpr auto PAGE_BROWSE = std::to_array<Line>({
    {0, 0, "&Browse"},
    {1, CMD_PAGE_BACK, "&Backward       Ctrl+B"},
    {1, CMD_PAGE_FORWARD, "&Forward        Ctrl+F"},
    SEPARATOR_1,
    {1, CMD_PAGE_STOP, "&Stop   Shift+Ctrl+S"},
    {1, CMD_PAGE_RELOAD, "&Reload Page    Shift+Ctrl+R"},
    SEPARATOR_1,
    {1, CMD_PAGE_HISTORY, "&Global History..."},
    {1, CMD_PAGE_HOTLIST, "&Hot List..."},
    {1, CMD_PAGE_ADD_TO_HOTLIST, "&Add To Hot List"},
});

constexpr auto PAGE_HELP = std::to_array<Line>({
    {0, 0, "&Help"},
    {1, CMD_HELP_CONTENTS, "&Contents..."},
    {1, CMD_PAGE_HELP_SEARCH, "Search &For Help On..."},
    {1, CMD_PAGE_HELP_EXAMPLES, "&Examples..."},
    {1, CMD_PAGE_HELP_FAQ, "FA&Q..."},
    {1, CMD_PAGE_HELP_SUPPORT, "Tech Su&pport..."},
    SEPARATOR_1,
    {1, CMD_PAGE_ABOUT, "&About Pelicarte..."},
});

// The order of the Format runs matters: FORMAT_HEAD opens Type Style, MORE_TYPE_STYLES extends it,
// FORMAT_BLOCKS ends it and opens List, and FORMAT_TAIL finishes List. Another order would still
// compile, but would put items under the wrong title.
constexpr auto PAGE_BAR = Join(PAGE_FILE, PAGE_EDIT, ELEMENT, ELEMENT_ITEMS, FORMAT, FORMAT_HEAD,
                               MORE_TYPE_STYLES, FORMAT_BLOCKS, FORMAT_TAIL, PAGE_TOOLS, PAGE_BROWSE, PAGE_HELP);
// MORE_TYPE_STYLES and FORMAT_TAIL can be left out because each only continues a submenu begun
// earlier: Type Style then ends at Fixed Pitch and List at Definition List. Ctrl+T still gives
// CMD_PAGE_STYLE_SHEET, although this bar has no such item.
constexpr auto PAGE_SHORT_BAR = Join(PAGE_SHORT_FILE, PAGE_EDIT, SHORT_ELEMENT, ELEMENT_ITEMS, SHORT_FORMAT,
                                    FORMAT_HEAD, FORMAT_BLOCKS, PAGE_SHORT_TOOLS, PAGE_BROWSE, PAGE_HELP);

// The Sitebox window's bar.

constexpr auto SITEBOX_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, CMD_NEW_SITEBOX, "New &Sitebox    Shift+Ctrl+N"},
    {1, CMD_SITEBOX_NEW_PAGE, "&New Page       Ctrl+N"},
    {1, CMD_OPEN, "&Open...        Ctrl+O"},
    {1, CMD_SITEBOX_CLOSE, "&Close"},
    SEPARATOR_1,
    {1, CMD_SAVE, "&Save   Ctrl+S"},
    {1, CMD_SITEBOX_SAVE_AS, "Save &As..."},
    {1, CMD_SITEBOX_IMPORT, "&Import..."},
    SEPARATOR_1,
    {1, CMD_SITEBOX_DELETE, "&Delete..."},
    SEPARATOR_1,
    {1, CMD_SITEBOX_EXIT, "E&xit"},
});

// Drops New Sitebox and Save As from the full menu. Close and Delete both carry short ids of their
// own, so each needs handling under two ids.
constexpr auto SITEBOX_SHORT_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, CMD_SITEBOX_NEW_PAGE, "&New Page       Ctrl+N"},
    {1, CMD_OPEN, "&Open...        Ctrl+O"},
    {1, CMD_SITEBOX_SHORT_CLOSE, "&Close"},
    SEPARATOR_1,
    {1, CMD_SAVE, "&Save   Ctrl+S"},
    {1, CMD_SITEBOX_IMPORT, "&Import..."},
    SEPARATOR_1,
    {1, CMD_SITEBOX_SHORT_DELETE, "&Delete..."},
    SEPARATOR_1,
    {1, CMD_SITEBOX_EXIT, "E&xit"},
});

// Two whole menus in one run: the second level 0 line ends Edit and starts View. Both Sitebox bars
// join it, so neither menu can differ between them without splitting the run.
constexpr auto SITEBOX_EDIT_AND_VIEW = std::to_array<Line>({
    {0, 0, "&Edit"},
    {1, CMD_CUT, "Cu&t    Ctrl+X"},
    {1, CMD_COPY, "&Copy   Ctrl+C"},
    {1, CMD_PASTE, "&Paste  Ctrl+V"},
    {1, CMD_PASTE_URL, "Paste U&RL      Shift+Ctrl+V"},
    {1, CMD_SITEBOX_CLEAR, "Cle&ar"},
    SEPARATOR_1,
    {1, CMD_COPY_URL, "Copy &URL       Shift+Ctrl+C"},
    SEPARATOR_1,
    {1, CMD_SITEBOX_SET_STATIONERY, "Set St&ationery"},
    {0, 0, "&View"},
    {1, CMD_SITEBOX_CLEAN_UP, "Clean Up        Ctrl+W"},
    SEPARATOR_1,
    {1, CMD_SITEBOX_ZOOM_IN, "Zoom &In"},
    {1, CMD_SITEBOX_ZOOM_OUT, "Zoom &Out"},
});

// Describe Sitebox at level 1 and Describe in the submenu are separate commands,
// CMD_SITEBOX_DESCRIBE_SITEBOX and CMD_SITEBOX_DESCRIBE.
constexpr auto SITEBOX_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, CMD_SITEBOX_DESCRIBE_SITEBOX, "Desc&ribe Sitebox..."},
    {1, CMD_SITEBOX_SEARCH_SERVER, "&Search Server..."},
    {1, CMD_SITEBOX_ADMIN_SERVER, "Administer Ser&ver..."},
    {1, 0, "&Administer Sitebox"},
    {2, CMD_SITEBOX_PERMISSIONS, "&Permissions..."},
    {2, CMD_SITEBOX_PRICING, "Pri&cing..."},
    {2, CMD_SITEBOX_DESCRIBE, "&Describe..."},
    SEPARATOR_1,
    {1, 0, "&Preferences"},
    {2, CMD_SITEBOX_PREFS_GENERAL, "&General..."},
    SEPARATOR_2,
    {2, CMD_SITEBOX_PREFS_EXTENSIONS, "Ext&ensions/MIME..."},
    {2, CMD_SITEBOX_PREFS_VIEWERS, "&MIME/Viewer..."},
    {2, CMD_SITEBOX_PREFS_SAVE_FILTERS, "Save A&s Filters..."},
    {2, CMD_SITEBOX_PREFS_SITEBOX_ICONS, "&Sitebox Icons..."},
    {2, CMD_SITEBOX_PREFS_SERVERS, "&Merrowgates..."},
});

// Unlike the short task and page bars, this one gives Preferences an id of its own instead of the
// full bar's General id.
constexpr auto SITEBOX_SHORT_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, CMD_SITEBOX_SHORT_PREFS, "&Preferences..."},
});

// Browse and the head of Help; Tech Support's id differs between the bars.
constexpr auto SITEBOX_BROWSE_AND_HELP = std::to_array<Line>({
    {0, 0, "&Browse"},
    {1, CMD_SITEBOX_HISTORY, "&Global History..."},
    {1, CMD_SITEBOX_HOTLIST, "&Hot List..."},
    {0, 0, "&Help"},
    {1, CMD_HELP_CONTENTS, "&Contents..."},
    {1, CMD_SITEBOX_HELP_SEARCH, "Search &For Help On..."},
    {1, CMD_SITEBOX_HELP_EXAMPLES, "Exampl&es..."},
    {1, CMD_SITEBOX_HELP_FAQ, "FA&Q..."},
});

// Has no title of its own: it finishes the Help menu that SITEBOX_BROWSE_AND_HELP leaves open, and
// must come directly after it.
constexpr auto SITEBOX_HELP_TAIL = std::to_array<Line>({
    {1, CMD_SITEBOX_HELP_SUPPORT, "Tech Su&pport..."},
    SEPARATOR_1,
    {1, CMD_SITEBOX_ABOUT, "&About Pelicarte..."},
});

// Takes the place of SITEBOX_HELP_TAIL in the short bar, under the same rule of order.
constexpr auto SITEBOX_SHORT_HELP_TAIL = std::to_array<Line>({
    {1, CMD_SITEBOX_SHORT_HELP_SUPPORT, "Tech Su&pport..."},
    SEPARATOR_1,
    {1, CMD_SITEBOX_ABOUT, "&About Pelicarte..."},
});

constexpr auto SITEBOX_BAR =
    Join(SITEBOX_FILE, SITEBOX_EDIT_AND_VIEW, SITEBOX_TOOLS, SITEBOX_BROWSE_AND_HELP, SITEBOX_HELP_TAIL);
constexpr auto SITEBOX_SHORT_BAR = Join(SITEBOX_SHORT_FILE, SITEBOX_EDIT_AND_VIEW, SITEBOX_SHORT_TOOLS,
                                       SITEBOX_BROWSE_AND_HELP, SITEBOX_SHORT_HELP_TAIL);

// The HTML source window reads but never edits: Cut, Paste and Clear stay
// greyed for good.
constexpr auto SOURCE_BAR = std::to_array<Line>({
    {0, 0, "&File"},
    {1, CMD_SAVE, "&Save As..."},
    {1, CMD_SOURCE_CLOSE, "&Close"},
    {0, 0, "&Edit"},
    {1, CMD_CUT, "Cu&t    Ctrl+X", MI_DISABLED},
    {1, CMD_COPY, "&Copy   Ctrl+C"},
    {1, CMD_PASTE, "&Paste  Ctrl+V", MI_DISABLED},
    {1, CMD_SOURCE_CLEAR, "Cle&ar", MI_DISABLED},
});

// Each row gives a bar's id, its first line and its number of lines. The arrays have static
// storage, so the pointers hold for the whole run of the program. A bar that is built but not
// listed here is never registered.
const KitMenuRes MENUS[] = {
    {MENU_BAR_TASK, TASK_BAR.data(), TASK_BAR.size()},
    {MENU_BAR_TASK_SHORT, TASK_SHORT_BAR.data(), TASK_SHORT_BAR.size()},
    {MENU_BAR_PAGE, PAGE_BAR.data(), PAGE_BAR.size()},
    {MENU_BAR_PAGE_SHORT, PAGE_SHORT_BAR.data(), PAGE_SHORT_BAR.size()},
    {MENU_BAR_SITEBOX, SITEBOX_BAR.data(), SITEBOX_BAR.size()},
    {MENU_BAR_SITEBOX_SHORT, SITEBOX_SHORT_BAR.data(), SITEBOX_SHORT_BAR.size()},
    {MENU_BAR_SOURCE, SOURCE_BAR.data(), SOURCE_BAR.size()},
};

}  // namespace

// The row count comes from the table itself, so a new row in MENUS is registered without a change
// here.
void ResRegisterMenus() { KitResRegisterMenus(MENUS, std::size(MENUS)); }
