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
#include "shell/generalprefs.h"
#include "shell/listprefs.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// A row of a dispatch table: the command id, its name for the note, and
// what carries it out.  A row without a routine gives the note: the work
// that builds a command puts its routine in the row.
using CmdRun = void (*)(WINDOW win);
struct CmdRow {
    long id;
    const char* name;
    CmdRun run;
};

constexpr long ABOUT_WINDOW = 310;
// The id under which the page window's accelerator table gives Ctrl+W to the
// Sitebox window's Clean Up.
constexpr long CLEAN_UP = 1076;
constexpr int KEY_CTRL_W = 23;
constexpr long SOURCE_COPY = 32028;

WINDOW TaskWindow() { return reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW)); }

template <typename Record>
Record* RecordOf(WINDOW win, uint16_t tag) {
    long data = win ? xvt_vobj_get_data(win) : 0;
    if (!data || *reinterpret_cast<uint16_t*>(data) != tag) return nullptr;
    return reinterpret_cast<Record*>(data);
}

PageView* ViewOf(WINDOW win) { return RecordOf<PageView>(win, PAGEVIEW_TAG); }
SiteboxWin* SiteboxWinOf(WINDOW win) { return RecordOf<SiteboxWin>(win, SITEBOX_WIN_TAG); }

// The item's text in the menu tree, or null.
const char* FindText(const MENU_ITEM* item, long tag) {
    // Separators have no text either; the end record is no separator.
    for (; item && (item->text || (item->flags & MI_SEPARATOR)); ++item) {
        if (item->tag == tag && item->text) return item->text;
        if (const char* text = FindText(item->child, tag)) return text;
    }
    return nullptr;
}

// The note names the command as the window's bar shows it (full and short
// bars word a few items apart), else as the table does.
void Note(WINDOW win, const CmdRow& row) {
    std::string text = row.name;
    if (MENU_ITEM* tree = win ? xvt_menu_get_tree(win) : nullptr) {
        if (const char* shown = FindText(tree, row.id)) text = shown;
        xvt_res_free_menu_tree(tree);
    }
    CmdNoteUnavailable(text.c_str());
}

template <size_t N>
bool Dispatch(const CmdRow (&table)[N], WINDOW win, long id) {
    for (const CmdRow& row : table) {
        if (row.id != id) continue;
        if (row.run) {
            row.run(win);
        } else {
            Note(win, row);
        }
        return true;
    }
    return false;
}

void PassToTask(EVENT* ev) {
    WINDOW task = TaskWindow();
    if (task) xvt_win_dispatch_event(task, ev);
}

void HelpContents(WINDOW) { HelpShowPage(nullptr, "contents.htm"); }
void HelpSearch(WINDOW) { HelpShowPage(nullptr, "helpsrch.htm"); }
void HelpExamples(WINDOW) { HelpShowPage(nullptr, "examples.htm"); }
void HelpFaq(WINDOW) { HelpShowPage(nullptr, "faq.htm"); }
void HelpSupport(WINDOW) { HelpShowPage(nullptr, "techsprt.htm"); }
void About(WINDOW) { CmdOpenAbout(); }
void Quit(WINDOW) { AppQuit(); }
void NewPage(WINDOW) { DocNewPage(nullptr); }
void OpenUnowned(WINDOW) { CmdOpen(NULL_WIN); }
void DeleteUnowned(WINDOW) { CmdDelete(NULL_WIN); }
void SearchUnowned(WINDOW) { ServerSearch(NULL_WIN); }
void GlobalHistory(WINDOW) { HistoryOpenDialog(); }
void HotList(WINDOW) { HotlistOpenWindow(); }
void GeneralPreferences(WINDOW) { PrefGeneralOpen(); }
template <int CATEGORY>
void ListPreferences(WINDOW) {
    PrefListOpen(CATEGORY);
}

// The task window's bar 1000 and its short bar 1239.
const CmdRow TASK_TABLE[] = {
    {1009, "New Sitebox", nullptr},
    {1219, "New Page", NewPage},
    // Ctrl+N gives 1069 in every window.
    {1069, "New Page", NewPage},
    {1004, "Open", OpenUnowned},
    {1280, "Delete", DeleteUnowned},
    {1073, "Delete", DeleteUnowned},
    {1187, "Exit", Quit},
    {1193, "Search Server", SearchUnowned},
    {1144, "General", nullptr},
    {1261, "GET Cost", nullptr},
    {1262, "PUT Cost", nullptr},
    {1263, "POST Cost", nullptr},
    {1265, "GET Permissions", nullptr},
    {1266, "PUT Permissions", nullptr},
    {1267, "POST Permissions", nullptr},
    {1198, "General Preferences", GeneralPreferences},
    {1199, "Extensions/MIME", ListPreferences<0>},
    {1200, "MIME/Viewer", ListPreferences<1>},
    {1225, "Save As Filters", ListPreferences<2>},
    {1226, "Sitebox Icons", ListPreferences<4>},
    {1227, "Merrowgates", ListPreferences<5>},
    {1036, "Global History", GlobalHistory},
    {1174, "Hot List", HotList},
    {32452, "Contents", HelpContents},
    {1203, "Search For Help On", HelpSearch},
    {1206, "Examples", HelpExamples},
    {1208, "FAQ", HelpFaq},
    {1212, "Tech Support", HelpSupport},
    {1214, "About Pelicarte", About},
};

void PageOpen(WINDOW win) { CmdOpen(win); }
void PageClose(WINDOW win) { PageWinClose(win); }
void PagePrintSetup(WINDOW win) { PrintSetup(win); }
void PagePrint(WINDOW win) { PrintDocument(win); }
void PageCut(WINDOW win) { ClipCut(win, 1); }
void PageCopy(WINDOW win) { ClipCopy(win); }
void PagePaste(WINDOW win) { ClipPaste(win, 1); }
void PageClear(WINDOW win) { ClipClear(win); }
void PageSelectAll(WINDOW win) {
    if (PageView* view = ViewOf(win)) SelSelectAll(view);
}
void PageCopyURL(WINDOW win) { ClipCopyURL(win); }
void PageBorder(WINDOW win) { PageWinToggleBorder(win); }
void PageBack(WINDOW win) { PageWinBack(win); }
void PageForward(WINDOW win) { PageWinForward(win); }
void PageStop(WINDOW win) { PageWinStop(win); }
void PageReload(WINDOW win) { PageWinReload(win); }
void PageAddToHotList(WINDOW win) { HotlistAddPage(ViewOf(win)); }

// Ctrl+W is the Sitebox window's Clean Up in the one accelerator table; in a
// page it deletes the word before the caret, which the accelerator would
// otherwise hide from the page for ever.  The key goes to the page's key
// chain while its drawing window has the focus, and nowhere else.
void PageCtrlW(WINDOW win) {
    PageView* view = ViewOf(win);
    if (!view || !view->viewWindow || xvt_scr_get_focus_vobj() != view->viewWindow) return;
    EVENT key{};
    key.type = E_CHAR;
    key.v.chr.ch = KEY_CTRL_W;
    key.v.chr.control = TRUE;
    xvt_win_dispatch_event(view->viewWindow, &key);
}

// The page window's bar 1012 and its short bar 1291.
const CmdRow PAGE_TABLE[] = {
    {1009, "New Sitebox", nullptr},
    {1069, "New Page", NewPage},
    {1004, "Open", PageOpen},
    {1082, "Close", PageClose},
    {1084, "Save", nullptr},
    {1085, "Save As", nullptr},
    {1177, "Import", nullptr},
    {1041, "Delete", CmdDelete},
    {1127, "Delete", CmdDelete},
    {1088, "Print Setup", PagePrintSetup},
    {1089, "Print", PagePrint},
    {1091, "Exit", Quit},
    {32026, "Undo", UndoCmd},
    {1134, "Redo", UndoRedoCmd},
    {32027, "Cut", PageCut},
    {32028, "Copy", PageCopy},
    {32029, "Paste", PagePaste},
    {1003, "Paste URL", PagePaste},
    {1136, "Clear", PageClear},
    {1138, "Select All", PageSelectAll},
    {1149, "Copy URL", PageCopyURL},
    {1140, "Find / Replace", CmdFindReplace},
    {1141, "Find Next", nullptr},
    {1237, "Get Attribute", nullptr},
    {1150, "Horizontal Rule", nullptr},
    {1110, "Forced Line Break", nullptr},
    {1145, "Link", nullptr},
    {1170, "Image", nullptr},
    {1172, "Anchor", nullptr},
    {1241, "Image Map", nullptr},
    {1180, "Unlink", nullptr},
    {1194, "Special Tag", nullptr},
    {1234, "Exit Format", nullptr},
    {1162, "Remove Format", nullptr},
    {1068, "Plain", nullptr},
    {1161, "Bold", nullptr},
    {1169, "Italic", nullptr},
    {1171, "Underline", nullptr},
    {1173, "Fixed Pitch", nullptr},
    {1005, "Subscript", nullptr},
    {1017, "Superscript", nullptr},
    {1192, "Citation", nullptr},
    {1216, "Code", nullptr},
    {1217, "Definition", nullptr},
    {1218, "Emphasis", nullptr},
    {1220, "Keyboard", nullptr},
    {1221, "Sample", nullptr},
    {1222, "Strong", nullptr},
    {1223, "Variable", nullptr},
    {1025, "Hdg 1", nullptr},
    {1026, "Hdg 2", nullptr},
    {1027, "Hdg 3", nullptr},
    {1028, "Hdg 4", nullptr},
    {1029, "Hdg 5", nullptr},
    {1030, "Hdg 6", nullptr},
    {1167, "BlockQuote", nullptr},
    {1166, "Preformatted", nullptr},
    {1115, "Address", nullptr},
    {1182, "Unnumbered List", nullptr},
    {1185, "Numbered List", nullptr},
    {1188, "Definition List", nullptr},
    {1230, "Term", nullptr},
    {1231, "Definition", nullptr},
    {1156, "Form", nullptr},
    {1157, "Show Border", PageBorder},
    {1075, "Style Sheet", CmdStylesSheet},
    {1111, "Show HTML", nullptr},
    {1007, "PeliLinks", ServerRequestLinks},
    {1132, "Check Links", nullptr},
    {1168, "Search Server", ServerSearch},
    {1057, "Administer Server", nullptr},
    {1256, "Permissions", nullptr},
    {1254, "Pricing", nullptr},
    {1148, "Versions", nullptr},
    {1059, "Describe", nullptr},
    {1016, "General Preferences", GeneralPreferences},
    {1034, "Extensions/MIME", ListPreferences<0>},
    {1048, "MIME/Viewer", ListPreferences<1>},
    {1053, "Save As Filters", ListPreferences<2>},
    {1137, "Sitebox Icons", ListPreferences<4>},
    {1142, "Merrowgates", ListPreferences<5>},
    {1113, "Backward", PageBack},
    {1114, "Forward", PageForward},
    {1232, "Stop", PageStop},
    {1081, "Reload Page", PageReload},
    {1079, "Global History", GlobalHistory},
    {1124, "Hot List", HotList},
    {1125, "Add To Hot List", PageAddToHotList},
    {32452, "Contents", HelpContents},
    {1094, "Search For Help On", HelpSearch},
    {1097, "Examples", HelpExamples},
    {1099, "FAQ", HelpFaq},
    {1103, "Tech Support", HelpSupport},
    {1105, "About Pelicarte", About},
    {CLEAN_UP, "Clean Up", PageCtrlW},
};

void SiteboxNewPage(WINDOW win) {
    SiteboxWin* sbw = SiteboxWinOf(win);
    DocNewPage(sbw ? sbw->sitebox : nullptr);
}

// The Sitebox window's bar 1031 and its short bar 1313.
const CmdRow SITEBOX_TABLE[] = {
    {1009, "New Sitebox", nullptr},
    {1008, "New Page", SiteboxNewPage},
    {1069, "New Page", SiteboxNewPage},
    {1004, "Open", OpenUnowned},
    {1038, "Close", nullptr},
    {1318, "Close", nullptr},
    {1084, "Save", nullptr},
    {1042, "Save As", nullptr},
    {1146, "Import", nullptr},
    {1072, "Delete", CmdDelete},
    {1143, "Delete", CmdDelete},
    {1047, "Exit", Quit},
    {32027, "Cut", nullptr},
    {32028, "Copy", nullptr},
    {32029, "Paste", nullptr},
    {1003, "Paste URL", nullptr},
    {1071, "Clear", nullptr},
    {1149, "Copy URL", nullptr},
    {1269, "Set Stationery", nullptr},
    {CLEAN_UP, "Clean Up", nullptr},
    {1251, "Zoom In", nullptr},
    {1129, "Zoom Out", nullptr},
    {1118, "Describe Sitebox", nullptr},
    {1080, "Search Server", SearchUnowned},
    {1062, "Administer Server", nullptr},
    {1258, "Permissions", nullptr},
    {1228, "Pricing", nullptr},
    {1061, "Describe", nullptr},
    {1191, "General Preferences", GeneralPreferences},
    // The short bar's only Preferences item opens what its twins do.
    {1278, "Preferences", GeneralPreferences},
    {1189, "Extensions/MIME", ListPreferences<0>},
    {1190, "MIME/Viewer", ListPreferences<1>},
    {1195, "Save As Filters", ListPreferences<2>},
    {1196, "Sitebox Icons", ListPreferences<4>},
    {1197, "Merrowgates", ListPreferences<5>},
    {1130, "Global History", GlobalHistory},
    {1159, "Hot List", HotList},
    {32452, "Contents", HelpContents},
    {1055, "Search For Help On", HelpSearch},
    {1058, "Examples", HelpExamples},
    {1060, "FAQ", HelpFaq},
    {1064, "Tech Support", HelpSupport},
    {1526, "Tech Support", HelpSupport},
    {1066, "About Pelicarte", About},
};

void SourceClose(WINDOW win) { xvt_vobj_destroy(win); }
void Beep(WINDOW) { xvt_scr_beep(); }

// The HTML source window's bar 1119: it reads but never edits.
const CmdRow SOURCE_TABLE[] = {
    {1084, "Save As", nullptr},
    {1049, "Close", SourceClose},
    {SOURCE_COPY, "Copy", nullptr},
    {32027, "Cut", Beep},
    {32029, "Paste", Beep},
    {1120, "Clear", Beep},
};

}  // namespace

void CmdDispatchTaskMenu(WINDOW win, EVENT* ev) {
    if (ev && ev->type == E_COMMAND) Dispatch(TASK_TABLE, win, ev->v.cmd.tag);
}

void CmdDispatchPageMenu(WINDOW win, EVENT* ev) {
    if (!ev || ev->type != E_COMMAND) return;
    long id = ev->v.cmd.tag;
    if (Dispatch(PAGE_TABLE, win, id)) return;
    if (id >= CMD_FIRST_MARKER && id <= CMD_LAST_MARKER) PageWinGoToMarker(win, static_cast<int>(id - CMD_FIRST_MARKER));
    if (id >= CMD_FIRST_WINDOW && id <= CMD_LAST_WINDOW) WinRaisePageWin(static_cast<int>(id - CMD_FIRST_WINDOW));
    PassToTask(ev);
}

void CmdDispatchSiteboxMenu(WINDOW win, EVENT* ev) {
    if (!ev || ev->type != E_COMMAND) return;
    if (!Dispatch(SITEBOX_TABLE, win, ev->v.cmd.tag)) PassToTask(ev);
}

void CmdDispatchSourceMenu(WINDOW win, EVENT* ev) {
    if (!ev || ev->type != E_COMMAND) return;
    if (!Dispatch(SOURCE_TABLE, win, ev->v.cmd.tag)) PassToTask(ev);
}

void CmdOpenAbout() {
    if (!WinCreate(ABOUT_WINDOW, TaskWindow(), 0, AboutWinEventHandler, 0)) xvt_dm_post_error("Can't open window");
}
