/*
 * Carries out menu commands for the task, page, Sitebox and HTML source windows. Each window kind
 * has a table of rows pairing a command id with a small routine, and each public dispatcher looks
 * the id up in its own table. An id that the page, Sitebox or source table lacks goes on to the
 * task window as the same event. The routines mostly adapt arguments: they find the record behind
 * the window, supply a fixed value, or drop the window where the command needs none. Nothing is
 * stored here between commands, so what a command applies to comes from the window it arrives
 * with.
 */
#include "shell/cmddispatch.h"

#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/attr.h"
#include "kit/dm.h"
#include "kit/menu.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "res/menus.h"
#include "shell/generalprefs.h"
#include "shell/listprefs.h"
#include "shell/services.h"
#include "shell/winhandlers.h"
#include "shell/winplace.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// A row of a dispatch table: the command id, its name for the note, and
// what carries it out.  A row without a routine gives the note: the work
// that builds a command puts its routine in the row.
using CmdRun = void (*)(WINDOW win);
struct CmdRow {
    long id;
    // Read only when run is null, and even then the wording in the window's own menu is preferred.
    const char* name;
    CmdRun run;
};

// The About window's number among the definitions in res/windows.h; CmdOpenAbout creates the
// window from it.
constexpr long ABOUT_WINDOW = 310;
// Control characters are numbered by the letter's place in the alphabet, and W is the 23rd letter.
constexpr int KEY_CTRL_W = 23;

// The kit keeps the window as a plain integer attribute, hence the cast. PassToTask tests the
// answer for null before using it.
WINDOW TaskWindow() { return reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW)); }

template <typename Record>
Record* RecordOf(WINDOW win, uint16_t tag) {
    // A window's data is a long that holds its record's address, or 0 when it has none.
    long data = win ? xvt_vobj_get_data(win) : 0;
    // The tag is read before the record's type is known, so each record kind looked up this way
    // must begin with its 16-bit tag, and any other non-zero window data must point to at least
    // two readable bytes. A different tag means another kind of window, and the answer is null.
    if (!data || *reinterpret_cast<uint16_t*>(data) != tag) return nullptr;
    return reinterpret_cast<Record*>(data);
}

// Null unless the window carries a page's record, so a page command that reaches another kind of
// window finds no view instead of misreading that window's data.
PageView* ViewOf(WINDOW win) { return RecordOf<PageView>(win, PAGEVIEW_TAG); }
SiteboxWin* SiteboxWinOf(WINDOW win) { return RecordOf<SiteboxWin>(win, SITEBOX_WIN_TAG); }

// The item's text in the menu tree, or null.
const char* FindText(const MENU_ITEM* item, long tag) {
    // Separators have no text either; the end record is no separator.
    for (; item && (item->text || (item->flags & MI_SEPARATOR)); ++item) {
        // The text is tested along with the tag because separators pass the loop's condition
        // without having any; a match on one of them would end the search with null.
        if (item->tag == tag && item->text) return item->text;
        // Goes down into a submenu before the next item, so the first match in menu order is the
        // one found. An item without a submenu costs nothing, since the loop ends at once on a
        // null child.
        if (const char* text = FindText(item->child, tag)) return text;
    }
    return nullptr;
}

// The note names the command as the window's bar shows it (full and short
// bars word a few items apart), else as the table does.
void Note(WINDOW win, const CmdRow& row) {
    // A copy, not a pointer: the shown text belongs to the menu tree, which is freed before the
    // note is given.
    std::string text = row.name;
    if (MENU_ITEM* tree = win ? xvt_menu_get_tree(win) : nullptr) {
        if (const char* shown = FindText(tree, row.id)) text = shown;
        // xvt_menu_get_tree gives a tree that has to be freed here, whether or not the item was
        // found in it.
        xvt_res_free_menu_tree(tree);
    }
    CmdNoteUnavailable(text.c_str());
}

// Answers whether the id has a row, not whether the work succeeded. A row that only gives the note
// also answers true, which keeps the caller from passing the command on to the task window. The
// table's length N is deduced from the array, so a row can be added without changing a count.
template <size_t N>
bool Dispatch(const CmdRow (&table)[N], WINDOW win, long id) {
    for (const CmdRow& row : table) {
        if (row.id != id) continue;
        if (row.run) {
            // The window is not touched again once the routine returns, which matters for commands
            // such as Close.
            row.run(win);
        } else {
            Note(win, row);
        }
        // The first row with the id ends the search, so a second row with the same id in one table
        // would never be reached.
        return true;
    }
    return false;
}

void PassToTask(EVENT* ev) {
    // Without a task window the command is dropped silently.
    WINDOW task = TaskWindow();
    if (task) xvt_win_dispatch_event(task, ev);
}

// These routines take a window only to fit CmdRun. Ignoring it lets the same routine stand in the
// task, page and Sitebox tables.
void HelpContents(WINDOW) { HelpShowPage(nullptr, "contents.htm"); }
void HelpSearch(WINDOW) { HelpShowPage(nullptr, "helpsrch.htm"); }
void HelpExamples(WINDOW) { HelpShowPage(nullptr, "examples.htm"); }
void HelpFaq(WINDOW) { HelpShowPage(nullptr, "faq.htm"); }
void HelpSupport(WINDOW) { HelpShowPage(nullptr, "techsprt.htm"); }
void About(WINDOW) { CmdOpenAbout(); }
void Quit(WINDOW) { AppQuit(); }
// Null means that no Sitebox owns the new page; SiteboxNewPage passes its window's Sitebox
// instead.
void NewPage(WINDOW) { DocNewPage(nullptr); }
void NewSitebox(WINDOW) { SiteboxCreateEmpty(); }
// The Unowned routines hand on NULL_WIN in place of the window the command came from. The task
// table uses all three; the Sitebox table uses those for Open and Search, but its Delete rows call
// CmdDelete with the Sitebox window itself.
void OpenUnowned(WINDOW) { CmdOpen(NULL_WIN); }
void DeleteUnowned(WINDOW) { CmdDelete(NULL_WIN); }
void SearchUnowned(WINDOW) { ServerSearch(NULL_WIN); }
void Search(WINDOW win) { ServerSearch(win); }
void Admin(WINDOW win) { ServerAdmin(win); }
void Versions(WINDOW win) { ServerArchiveVersions(win); }
// Permissions and Pricing from a page or Sitebox bar name no method. The task bar has one item per
// method instead, and its routines below pass 1 for GET, 0 for PUT and -1 for POST.
void Permissions(WINDOW win) { ServerPermissions(win, SERVER_METHOD_NONE); }
void Pricing(WINDOW win) { ServerPricing(win, SERVER_METHOD_NONE); }
// A window without a page beeps, as the other requests about a page do.
void Describe(WINDOW win, int16_t sitebox) {
    const char* page = ServerWindowPage(win);
    // An empty string stands for a window without a page. The text is read straight away, so the
    // answer must never be null.
    if (*page)
        ServerDescribe(page, sitebox);
    else
        xvt_scr_beep();
}
void DescribePage(WINDOW win) { Describe(win, 0); }
// The second argument is the only difference from DescribePage: 1 asks about the Sitebox, 0 about
// the page. Both Describe rows of the Sitebox table come here, while the page table's row uses
// DescribePage.
void DescribeSitebox(WINDOW win) { Describe(win, 1); }
// The main menu's items per method: the task window has no page, so they beep.
void GetCost(WINDOW win) { ServerPricing(win, 1); }
void PutCost(WINDOW win) { ServerPricing(win, 0); }
void PostCost(WINDOW win) { ServerPricing(win, -1); }
void GetPermissions(WINDOW win) { ServerPermissions(win, 1); }
void PutPermissions(WINDOW win) { ServerPermissions(win, 0); }
void PostPermissions(WINDOW win) { ServerPermissions(win, -1); }
void GlobalHistory(WINDOW) { HistoryOpenDialog(); }
void HotList(WINDOW) { HotlistOpenWindow(); }
void GeneralPreferences(WINDOW) { PrefGeneralOpen(); }
// A row holds a bare function pointer with no room for an argument, so the category is fixed when
// the template is instantiated: ListPreferences<4> is a routine of its own that calls
// PrefListOpen(4). The tables use 0, 1, 2, 4 and 5, and the same number must stand in the matching
// rows of all three.
template <int CATEGORY>
void ListPreferences(WINDOW) {
    PrefListOpen(CATEGORY);
}

// The task window's bar and its short bar.
const CmdRow TASK_TABLE[] = {
    {CMD_NEW_SITEBOX, "New Sitebox", NewSitebox},
    {CMD_TASK_NEW_PAGE, "New Page", NewPage},
    // Ctrl+N gives the page window's New Page in every window.
    {CMD_NEW_PAGE, "New Page", NewPage},
    {CMD_OPEN, "Open", OpenUnowned},
    {CMD_TASK_DELETE, "Delete", DeleteUnowned},
    {CMD_TASK_SHORT_DELETE, "Delete", DeleteUnowned},
    {CMD_TASK_EXIT, "Exit", Quit},
    {CMD_TASK_SEARCH_SERVER, "Search Server", SearchUnowned},
    {CMD_TASK_ADMIN_GENERAL, "General", Admin},
    {CMD_TASK_GET_COST, "GET Cost", GetCost},
    {CMD_TASK_PUT_COST, "PUT Cost", PutCost},
    {CMD_TASK_POST_COST, "POST Cost", PostCost},
    {CMD_TASK_GET_PERMISSIONS, "GET Permissions", GetPermissions},
    {CMD_TASK_PUT_PERMISSIONS, "PUT Permissions", PutPermissions},
    {CMD_TASK_POST_PERMISSIONS, "POST Permissions", PostPermissions},
    {CMD_TASK_PREFS_GENERAL, "General Preferences", GeneralPreferences},
    {CMD_TASK_PREFS_EXTENSIONS, "Extensions/MIME", ListPreferences<0>},
    {CMD_TASK_PREFS_VIEWERS, "MIME/Viewer", ListPreferences<1>},
    {CMD_TASK_PREFS_SAVE_FILTERS, "Save As Filters", ListPreferences<2>},
    {CMD_TASK_PREFS_SITEBOX_ICONS, "Sitebox Icons", ListPreferences<4>},
    {CMD_TASK_PREFS_SERVERS, "Merrowgates", ListPreferences<5>},
    {CMD_TASK_HISTORY, "Global History", GlobalHistory},
    {CMD_TASK_HOTLIST, "Hot List", HotList},
    {CMD_HELP_CONTENTS, "Contents", HelpContents},
    {CMD_TASK_HELP_SEARCH, "Search For Help On", HelpSearch},
    {CMD_TASK_HELP_EXAMPLES, "Examples", HelpExamples},
    {CMD_TASK_HELP_FAQ, "FAQ", HelpFaq},
    {CMD_TASK_HELP_SUPPORT, "Tech Support", HelpSupport},
    {CMD_TASK_ABOUT, "About Pelicarte", About},
};

// Passes the page window along, where the task and Sitebox bars open with NULL_WIN.
void PageOpen(WINDOW win) { CmdOpen(win); }
void PageClose(WINDOW win) { PageWinClose(win); }
// The view is handed on as ViewOf gives it, so SaveCommand receives null when the window carries
// no page record. The other one-line routines that pass ViewOf(win) straight through work the same
// way.
void PageSave(WINDOW win) { SaveCommand(ViewOf(win)); }
void PageSaveAsCmd(WINDOW win) { SaveAsCommand(ViewOf(win)); }
void PagePrintSetup(WINDOW win) { PrintSetup(win); }
void PagePrint(WINDOW win) { PrintDocument(win); }
void PageCut(WINDOW win) { ClipCut(win, 1); }
void PageCopy(WINDOW win) { ClipCopy(win); }
// Serves both Paste and Paste URL in the page table.
void PagePaste(WINDOW win) { ClipPaste(win, true); }
void PageClear(WINDOW win) { ClipClear(win); }
void PageSelectAll(WINDOW win) {
    // Without a view the command does nothing, and it still counts as handled because its row was
    // found.
    if (PageView* view = ViewOf(win)) SelSelectAll(view);
}
void PageCopyURL(WINDOW win) { ClipCopyURL(win); }
void PageBorder(WINDOW win) { PageWinToggleBorder(win); }
void PageBack(WINDOW win) { PageWinBack(win); }
void PageForward(WINDOW win) { PageWinForward(win); }
void PageStop(WINDOW win) { PageWinStop(win); }
void PageReload(WINDOW win) { PageWinReload(win); }
void PageAddToHotList(WINDOW win) { HotlistAddPage(ViewOf(win)); }
void PageRule(WINDOW win) { InsertRule(ViewOf(win)); }
void PageLineBreak(WINDOW win) { InsertLineBreak(ViewOf(win)); }
void PageLink(WINDOW win) { InsertLinkDlgOpen(win); }
void PageImage(WINDOW win) { InsertImageDlgOpen(win); }
void PageImport(WINDOW win) { InsertImport(ViewOf(win)); }
void PageAnchor(WINDOW win) { InsertAnchor(ViewOf(win)); }
void PageSpecialChars(WINDOW win) { InsertCharDlgOpen(win); }
void PageImageMap(WINDOW win) { MapEdOpen(win); }
// The Format menu: a type style by its element code (0 Plain), a heading
// level, a list, entry or block kind, each handed to the page's view.
template <void (*COMMAND)(PageView*, int), int ARG>
void PageFormat(WINDOW win) {
    // COMMAND and ARG are fixed for each row, so PageFormat<ParaSetHeading, 2> calls
    // ParaSetHeading(view, 2) and PageFormat<EditTypeStyleCmd, TAG_B> calls EditTypeStyleCmd(view,
    // TAG_B). A new format command fits here only if it takes a view and an int and returns void.
    if (PageView* view = ViewOf(win)) COMMAND(view, ARG);
}
// Term and the list's Definition have routines of their own because the functions they call take
// no second argument and so do not fit PageFormat.
void PageTerm(WINDOW win) {
    if (PageView* view = ViewOf(win)) ParaSetTerm(view);
}
void PageListDefinition(WINDOW win) {
    if (PageView* view = ViewOf(win)) ParaSetDefinition(view);
}
void PageSpecialTag(WINDOW win) { TagSpecial(ViewOf(win)); }
void PageForm(WINDOW win) { FormPalOpenForm(win); }

// Ctrl+W is the Sitebox window's Clean Up in the one accelerator table; in a
// page it deletes the word before the caret, which the accelerator would
// otherwise hide from the page for ever.  The key goes to the page's key
// chain while its drawing window has the focus, and nowhere else.
void PageCtrlW(WINDOW win) {
    PageView* view = ViewOf(win);
    // The focus is compared with the drawing window, not with win. When any of the three tests
    // fails the key is swallowed: the command has a row in the page table, so it is not passed to
    // the task window either.
    if (!view || !view->viewWindow || xvt_scr_get_focus_vobj() != view->viewWindow) return;
    // The accelerator has already turned the real key press into a command, so the key event is
    // built again by hand.
    EVENT key{};
    key.type = E_CHAR;
    key.v.chr.ch = KEY_CTRL_W;
    key.v.chr.control = TRUE;
    xvt_win_dispatch_event(view->viewWindow, &key);
}

// The page window's bar and its short bar.
const CmdRow PAGE_TABLE[] = {
    {CMD_NEW_SITEBOX, "New Sitebox", NewSitebox},
    {CMD_NEW_PAGE, "New Page", NewPage},
    {CMD_OPEN, "Open", PageOpen},
    {CMD_PAGE_CLOSE, "Close", PageClose},
    {CMD_SAVE, "Save", PageSave},
    {CMD_PAGE_SAVE_AS, "Save As", PageSaveAsCmd},
    {CMD_PAGE_IMPORT, "Import", PageImport},
    {CMD_PAGE_DELETE, "Delete", CmdDelete},
    {CMD_PAGE_SHORT_DELETE, "Delete", CmdDelete},
    {CMD_PAGE_PRINT_SETUP, "Print Setup", PagePrintSetup},
    {CMD_PAGE_PRINT, "Print", PagePrint},
    {CMD_PAGE_EXIT, "Exit", Quit},
    {CMD_PAGE_UNDO, "Undo", UndoCmd},
    {CMD_PAGE_REDO, "Redo", UndoRedoCmd},
    {CMD_CUT, "Cut", PageCut},
    {CMD_COPY, "Copy", PageCopy},
    {CMD_PASTE, "Paste", PagePaste},
    {CMD_PASTE_URL, "Paste URL", PagePaste},
    {CMD_PAGE_CLEAR, "Clear", PageClear},
    {CMD_PAGE_SELECT_ALL, "Select All", PageSelectAll},
    {CMD_COPY_URL, "Copy URL", PageCopyURL},
    {CMD_PAGE_FIND, "Find / Replace", CmdFindReplace},
    {CMD_PAGE_FIND_NEXT, "Find Next", CmdFindNext},
    {CMD_PAGE_GET_ATTRIBUTE, "Get Attribute", EditGetAttribute},
    {CMD_PAGE_RULE, "Horizontal Rule", PageRule},
    {CMD_PAGE_LINE_BREAK, "Forced Line Break", PageLineBreak},
    {CMD_PAGE_LINK, "Link", PageLink},
    {CMD_PAGE_IMAGE, "Image", PageImage},
    {CMD_PAGE_ANCHOR, "Anchor", PageAnchor},
    {CMD_PAGE_IMAGE_MAP, "Image Map", PageImageMap},
    {CMD_PAGE_UNLINK, "Unlink", PageWinUnlink},
    {CMD_PAGE_SPECIAL_TAG, "Special Tag", PageSpecialTag},
    {CMD_PAGE_SPECIAL_CHARS, "Special Characters", PageSpecialChars},
    {CMD_PAGE_EXIT_FORMAT, "Exit Format", PageWinExitFormat},
    {CMD_PAGE_REMOVE_FORMAT, "Remove Format", PageWinRemoveFormat},
    {CMD_PAGE_PLAIN, "Plain", PageFormat<EditTypeStyleCmd, 0>},
    {CMD_PAGE_BOLD, "Bold", PageFormat<EditTypeStyleCmd, TAG_B>},
    {CMD_PAGE_ITALIC, "Italic", PageFormat<EditTypeStyleCmd, TAG_I>},
    {CMD_PAGE_UNDERLINE, "Underline", PageFormat<EditTypeStyleCmd, TAG_U>},
    {CMD_PAGE_FIXED_PITCH, "Fixed Pitch", PageFormat<EditTypeStyleCmd, TAG_TT>},
    {CMD_PAGE_SUBSCRIPT, "Subscript", PageFormat<EditTypeStyleCmd, TAG_SUB>},
    {CMD_PAGE_SUPERSCRIPT, "Superscript", PageFormat<EditTypeStyleCmd, TAG_SUP>},
    {CMD_PAGE_CITATION, "Citation", PageFormat<EditTypeStyleCmd, TAG_CITE>},
    {CMD_PAGE_CODE, "Code", PageFormat<EditTypeStyleCmd, TAG_CODE>},
    {CMD_PAGE_DEFINITION, "Definition", PageFormat<EditTypeStyleCmd, TAG_DFN>},
    {CMD_PAGE_EMPHASIS, "Emphasis", PageFormat<EditTypeStyleCmd, TAG_EM>},
    {CMD_PAGE_KEYBOARD, "Keyboard", PageFormat<EditTypeStyleCmd, TAG_KBD>},
    {CMD_PAGE_SAMPLE, "Sample", PageFormat<EditTypeStyleCmd, TAG_SAMP>},
    {CMD_PAGE_STRONG, "Strong", PageFormat<EditTypeStyleCmd, TAG_STRONG>},
    {CMD_PAGE_VARIABLE, "Variable", PageFormat<EditTypeStyleCmd, TAG_VAR>},
    {CMD_PAGE_HEADING_1, "Hdg 1", PageFormat<ParaSetHeading, 1>},
    {CMD_PAGE_HEADING_2, "Hdg 2", PageFormat<ParaSetHeading, 2>},
    {CMD_PAGE_HEADING_3, "Hdg 3", PageFormat<ParaSetHeading, 3>},
    {CMD_PAGE_HEADING_4, "Hdg 4", PageFormat<ParaSetHeading, 4>},
    {CMD_PAGE_HEADING_5, "Hdg 5", PageFormat<ParaSetHeading, 5>},
    {CMD_PAGE_HEADING_6, "Hdg 6", PageFormat<ParaSetHeading, 6>},
    {CMD_PAGE_BLOCKQUOTE, "BlockQuote", PageFormat<ParaSetBlock, TAG_BLOCKQUOTE>},
    {CMD_PAGE_PREFORMATTED, "Preformatted", PageFormat<ParaSetBlock, TAG_PRE>},
    {CMD_PAGE_ADDRESS, "Address", PageFormat<ParaSetBlock, TAG_ADDRESS>},
    {CMD_PAGE_UNNUMBERED_LIST, "Unnumbered List", PageFormat<ParaSetList, TAG_UL>},
    {CMD_PAGE_NUMBERED_LIST, "Numbered List", PageFormat<ParaSetList, TAG_OL>},
    {CMD_PAGE_DEFINITION_LIST, "Definition List", PageFormat<ParaSetList, TAG_DL>},
    {CMD_PAGE_TERM, "Term", PageTerm},
    {CMD_PAGE_LIST_DEFINITION, "Definition", PageListDefinition},
    {CMD_PAGE_FORM, "Form", PageForm},
    {CMD_PAGE_BORDER, "Show Border", PageBorder},
    {CMD_PAGE_STYLE_SHEET, "Style Sheet", CmdStylesSheet},
    {CMD_PAGE_SHOW_HTML, "Show HTML", WinShowSourceWindow},
    {CMD_PAGE_HTML_ERRORS, "HTML Errors", WinShowHtmlErrors},
    {CMD_PAGE_PELILINKS, "PeliLinks", ServerRequestLinks},
    {CMD_PAGE_CHECK_LINKS, "Check Links", LinkCheckOpen},
    {CMD_PAGE_SEARCH_SERVER, "Search Server", Search},
    {CMD_PAGE_ADMIN_SERVER, "Administer Server", Admin},
    {CMD_PAGE_PERMISSIONS, "Permissions", Permissions},
    {CMD_PAGE_PRICING, "Pricing", Pricing},
    {CMD_PAGE_VERSIONS, "Versions", Versions},
    {CMD_PAGE_DESCRIBE, "Describe", DescribePage},
    {CMD_PAGE_PREFS_GENERAL, "General Preferences", GeneralPreferences},
    {CMD_PAGE_PREFS_EXTENSIONS, "Extensions/MIME", ListPreferences<0>},
    {CMD_PAGE_PREFS_VIEWERS, "MIME/Viewer", ListPreferences<1>},
    {CMD_PAGE_PREFS_SAVE_FILTERS, "Save As Filters", ListPreferences<2>},
    {CMD_PAGE_PREFS_SITEBOX_ICONS, "Sitebox Icons", ListPreferences<4>},
    {CMD_PAGE_PREFS_SERVERS, "Merrowgates", ListPreferences<5>},
    {CMD_PAGE_BACK, "Backward", PageBack},
    {CMD_PAGE_FORWARD, "Forward", PageForward},
    {CMD_PAGE_STOP, "Stop", PageStop},
    {CMD_PAGE_RELOAD, "Reload Page", PageReload},
    {CMD_PAGE_HISTORY, "Global History", GlobalHistory},
    {CMD_PAGE_HOTLIST, "Hot List", HotList},
    {CMD_PAGE_ADD_TO_HOTLIST, "Add To Hot List", PageAddToHotList},
    {CMD_HELP_CONTENTS, "Contents", HelpContents},
    {CMD_PAGE_HELP_SEARCH, "Search For Help On", HelpSearch},
    {CMD_PAGE_HELP_EXAMPLES, "Examples", HelpExamples},
    {CMD_PAGE_HELP_FAQ, "FAQ", HelpFaq},
    {CMD_PAGE_HELP_SUPPORT, "Tech Support", HelpSupport},
    {CMD_PAGE_ABOUT, "About Pelicarte", About},
    {CMD_SITEBOX_CLEAN_UP, "Clean Up", PageCtrlW},
};

void SiteboxNewPage(WINDOW win) {
    SiteboxWin* sbw = SiteboxWinOf(win);
    // A window without a Sitebox record gives null, and the page is then made unowned, just as
    // from the task bar.
    DocNewPage(sbw ? sbw->sitebox : nullptr);
}
// SiteboxWinOf may answer null, and that null is passed on by this and the other one-line Sitebox
// routines below.
void SiteboxCloseCmd(WINDOW win) { SiteboxWinClose(SiteboxWinOf(win)); }
void SiteboxSaveCmd(WINDOW win) { SiteboxWinSave(SiteboxWinOf(win)); }
void SiteboxSaveAsCmd(WINDOW win) { SiteboxWinSaveAs(SiteboxWinOf(win)); }
void SiteboxCleanUpCmd(WINDOW win) { GraphCleanUpCommand(SiteboxWinOf(win), -1); }
void SiteboxZoomInCmd(WINDOW win) { GraphZoomIn(SiteboxWinOf(win)); }
void SiteboxZoomOutCmd(WINDOW win) { GraphZoomOut(SiteboxWinOf(win)); }

// The Sitebox window's bar and its short bar.
const CmdRow SITEBOX_TABLE[] = {
    {CMD_NEW_SITEBOX, "New Sitebox", NewSitebox},
    {CMD_SITEBOX_NEW_PAGE, "New Page", SiteboxNewPage},
    {CMD_NEW_PAGE, "New Page", SiteboxNewPage},
    {CMD_OPEN, "Open", OpenUnowned},
    {CMD_SITEBOX_CLOSE, "Close", SiteboxCloseCmd},
    {CMD_SITEBOX_SHORT_CLOSE, "Close", SiteboxCloseCmd},
    {CMD_SAVE, "Save", SiteboxSaveCmd},
    {CMD_SITEBOX_SAVE_AS, "Save As", SiteboxSaveAsCmd},
    {CMD_SITEBOX_IMPORT, "Import", SiteboxWinImport},
    {CMD_SITEBOX_DELETE, "Delete", CmdDelete},
    {CMD_SITEBOX_SHORT_DELETE, "Delete", CmdDelete},
    {CMD_SITEBOX_EXIT, "Exit", Quit},
    {CMD_CUT, "Cut", SiteboxWinCut},
    {CMD_COPY, "Copy", SiteboxWinCopy},
    {CMD_PASTE, "Paste", SiteboxWinPaste},
    {CMD_PASTE_URL, "Paste URL", SiteboxWinPaste},
    {CMD_SITEBOX_CLEAR, "Clear", SiteboxWinDelete},
    {CMD_COPY_URL, "Copy URL", SiteboxWinCopyURL},
    {CMD_SITEBOX_SET_STATIONERY, "Set Stationery", SiteboxWinSetStationery},
    // Ctrl+T: its key table gives the Sitebox window's Set Stationery.
    {CMD_PAGE_STYLE_SHEET, "Set Stationery", SiteboxWinSetStationery},
    {CMD_SITEBOX_CLEAN_UP, "Clean Up", SiteboxCleanUpCmd},
    {CMD_SITEBOX_ZOOM_IN, "Zoom In", SiteboxZoomInCmd},
    {CMD_SITEBOX_ZOOM_OUT, "Zoom Out", SiteboxZoomOutCmd},
    {CMD_SITEBOX_DESCRIBE_SITEBOX, "Describe Sitebox", DescribeSitebox},
    {CMD_SITEBOX_SEARCH_SERVER, "Search Server", SearchUnowned},
    {CMD_SITEBOX_ADMIN_SERVER, "Administer Server", Admin},
    {CMD_SITEBOX_PERMISSIONS, "Permissions", Permissions},
    {CMD_SITEBOX_PRICING, "Pricing", Pricing},
    {CMD_SITEBOX_DESCRIBE, "Describe", DescribeSitebox},
    {CMD_SITEBOX_PREFS_GENERAL, "General Preferences", GeneralPreferences},
    // The short bar's only Preferences item opens what its twins do.
    {CMD_SITEBOX_SHORT_PREFS, "Preferences", GeneralPreferences},
    {CMD_SITEBOX_PREFS_EXTENSIONS, "Extensions/MIME", ListPreferences<0>},
    {CMD_SITEBOX_PREFS_VIEWERS, "MIME/Viewer", ListPreferences<1>},
    {CMD_SITEBOX_PREFS_SAVE_FILTERS, "Save As Filters", ListPreferences<2>},
    {CMD_SITEBOX_PREFS_SITEBOX_ICONS, "Sitebox Icons", ListPreferences<4>},
    {CMD_SITEBOX_PREFS_SERVERS, "Merrowgates", ListPreferences<5>},
    {CMD_SITEBOX_HISTORY, "Global History", GlobalHistory},
    {CMD_SITEBOX_HOTLIST, "Hot List", HotList},
    {CMD_HELP_CONTENTS, "Contents", HelpContents},
    {CMD_SITEBOX_HELP_SEARCH, "Search For Help On", HelpSearch},
    {CMD_SITEBOX_HELP_EXAMPLES, "Examples", HelpExamples},
    {CMD_SITEBOX_HELP_FAQ, "FAQ", HelpFaq},
    {CMD_SITEBOX_HELP_SUPPORT, "Tech Support", HelpSupport},
    {CMD_SITEBOX_SHORT_HELP_SUPPORT, "Tech Support", HelpSupport},
    {CMD_SITEBOX_ABOUT, "About Pelicarte", About},
};

// Keeps Cut, Paste and Clear answered by the source window itself. Without these rows the commands
// would go on to the task window, whose table has none of them.
void Beep(WINDOW) { xvt_scr_beep(); }

// The HTML source window's bar: it reads but never edits.
const CmdRow SOURCE_TABLE[] = {
    {CMD_SAVE, "Save As", SourceSaveAs},
    {CMD_SOURCE_CLOSE, "Close", SourceClose},
    {CMD_COPY, "Copy", SourceCopy},
    {CMD_CUT, "Cut", Beep},
    {CMD_PASTE, "Paste", Beep},
    {CMD_SOURCE_CLEAR, "Clear", Beep},
};

}  // namespace

void CmdDispatchTaskMenu(WINDOW win, EVENT* ev) {
    // The task window is the last stop. An id missing from its table is dropped, because passing
    // it on would send the event back to the same window without end.
    if (ev && ev->type == E_COMMAND) Dispatch(TASK_TABLE, win, ev->v.cmd.tag);
}

void CmdDispatchPageMenu(WINDOW win, EVENT* ev) {
    if (!ev || ev->type != E_COMMAND) return;
    long id = ev->v.cmd.tag;
    // The table comes first, so an id with a row never reaches the ranges below.
    if (Dispatch(PAGE_TABLE, win, id)) return;
    // Markers and windows are numbered from 0 by their distance from the first id of the range:
    // CMD_FIRST_MARKER + 3 goes to marker 3, and CMD_FIRST_WINDOW itself raises window 0.
    if (id >= CMD_FIRST_MARKER && id <= CMD_LAST_MARKER) PageWinGoToMarker(win, static_cast<int>(id - CMD_FIRST_MARKER));
    if (id >= CMD_FIRST_WINDOW && id <= CMD_LAST_WINDOW) WinRaisePageWin(static_cast<int>(id - CMD_FIRST_WINDOW));
    // Ids from the marker and window ranges arrive here too, not just unknown ones, so an id in
    // either range must not also have a row in the task table, or one choice would do two things.
    PassToTask(ev);
}

void CmdDispatchSiteboxMenu(WINDOW win, EVENT* ev) {
    if (!ev || ev->type != E_COMMAND) return;
    // Passed on only when the table has no row, so a command the Sitebox window answers is not
    // carried out a second time by the task window.
    if (!Dispatch(SITEBOX_TABLE, win, ev->v.cmd.tag)) PassToTask(ev);
}

void CmdDispatchSourceMenu(WINDOW win, EVENT* ev) {
    if (!ev || ev->type != E_COMMAND) return;
    // The source table is short, so most shared commands take this way. CMD_NEW_PAGE, for one, has
    // no row there but has one in the task table, where it opens an unowned page. CMD_SAVE does
    // have a row, and in this window it means Save As.
    if (!Dispatch(SOURCE_TABLE, win, ev->v.cmd.tag)) PassToTask(ev);
}

void CmdOpenAbout() {
    // The window is created under the task window, whichever window the command came from. A null
    // answer from WinCreate is the only failure reported.
    if (!WinCreate(ABOUT_WINDOW, TaskWindow(), 0, AboutWinEventHandler, 0)) xvt_dm_post_error("Can't open window");
}
