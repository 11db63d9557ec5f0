#include "shell/help.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/services.h"
#include "kit/attr.h"
#include "kit/toolbar.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/names.h"
#include "res/menus.h"
#include "shell/app.h"
#include "shell/cmddispatch.h"
#include "shell/hotlist.h"
#include "shell/pagewin.h"
#include "shell/services.h"
#include "shell/winhandlers.h"

namespace {

constexpr long PAGE_TOOLBAR = 3;
// The toolbar's buttons with a page of their own: the editing ones.
constexpr long TOOLBAR_GLYPHS_FIRST = 1;
constexpr long TOOLBAR_GLYPHS_LAST = 16;
constexpr const char* PAGE_WINDOW_TOPIC = "keyboard.htm";
constexpr const char* TOOLBAR_TOPIC = "glyphs.htm";

struct WindowTopic {
    EVENT_HANDLER handler;
    const char* page;
};

// By the top-level window's handler.  Windows without a row (the About box
// and window, Global History, HTML Error, Destination, the list
// preferences, the Sitebox link windows, the task window) have no topic.
const WindowTopic WINDOW_TOPICS[] = {
    {PageWinEventHandler, PAGE_WINDOW_TOPIC},
    {SiteboxWinEventHandler, "webwin.htm"},
    {NewStyleDlgEventHandler, "newstyle.htm"},
    {ImageFieldDlgEventHandler, "ImgField.htm"},
    {SpecialCharsDlgEventHandler, "splchar.htm"},
    {SourceWinEventHandler, "showhtml.htm"},
    {ChooserDlgEventHandler, "Chooser.htm"},
    {MapEdWinEventHandler, "mapmaker.htm"},
    {AuthDlgEventHandler, "auth.htm"},
    {ImportOptionsDlgEventHandler, "ImprtOpt.htm"},
    {FormDlgEventHandler, "form.htm"},
    {HotlistWinEventHandler, "hotlist.htm"},
    {ImageDlgEventHandler, "inspict.htm"},
    {RadioButtonDlgEventHandler, "radio.htm"},
    {LinkDlgEventHandler, "Link.htm"},
    {FileFormatDlgEventHandler, "filefrmt.htm"},
    {CheckLinkDlgEventHandler, "linkchck.htm"},
    {PeliLinksDlgEventHandler, "pelilink.htm"},
    {TextFieldDlgEventHandler, "textfld.htm"},
    {FormPaletteWinEventHandler, "palet.htm"},
    {SelectionListDlgEventHandler, "SelList.htm"},
    {TextAreaWinEventHandler, "textarea.htm"},
    {SubmitDlgEventHandler, "button.htm"},
    {FindReplaceDlgEventHandler, "findrpl.htm"},
    {GeneralPrefsDlgEventHandler, "prefs.htm"},
    {StylesSheetDlgEventHandler, "stylelst.htm"},
    {EditStyleDlgEventHandler, "edtstyle.htm"},
};

struct MenuTopic {
    EVENT_HANDLER handler;
    long first, last;  // the command ids the row covers
    const char* page;
};

// The first row that covers the command wins.  The Window menu's items are
// 5000 to 5999; the items of the Help menus (32452 ...) lie above them and
// take the menu's page, not the Window menu's section.
constexpr long WINDOW_ITEMS_LAST = 5999;

const MenuTopic MENU_TOPICS[] = {
    {PageWinEventHandler, CMD_OPEN, CMD_OPEN, "PageMenu.htm#File_Open"},
    {PageWinEventHandler, CMD_PAGE_ELEMENT_MENU, CMD_PAGE_ELEMENT_MENU, "PageMenu.htm#Insert"},
    {PageWinEventHandler, CMD_PAGE_IMPORT, CMD_PAGE_IMPORT, "PageMenu.htm#Insert_File"},
    {PageWinEventHandler, CMD_PAGE_UNDO, CMD_PAGE_UNDO, "PageMenu.htm#Edit_Undo"},
    {PageWinEventHandler, CMD_PAGE_REDO, CMD_PAGE_REDO, "PageMenu.htm#Edit_Redo"},
    {PageWinEventHandler, CMD_CUT, CMD_CUT, "PageMenu.htm#Edit_Cut"},
    {PageWinEventHandler, CMD_COPY, CMD_COPY, "PageMenu.htm#Edit_Copy"},
    {PageWinEventHandler, CMD_COPY_URL, CMD_COPY_URL, "PageMenu.htm#Edit_CopyURL"},
    {PageWinEventHandler, CMD_PASTE, CMD_PASTE, "PageMenu.htm#Edit_Paste"},
    {PageWinEventHandler, CMD_FIRST_MARKER, CMD_FIRST_WINDOW - 1, "PageMenu.htm#Go_Marker"},
    {PageWinEventHandler, CMD_FIRST_WINDOW, WINDOW_ITEMS_LAST, "PageMenu.htm#Window"},
    {PageWinEventHandler, LONG_MIN, LONG_MAX, "PageMenu.htm"},
    {SiteboxWinEventHandler, CMD_FIRST_WINDOW, WINDOW_ITEMS_LAST, "WebMenu.htm#Window"},
    {SiteboxWinEventHandler, LONG_MIN, LONG_MAX, "WebMenu.htm"},
};

WINDOW Attr(long attr) { return reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, attr)); }

WINDOW TopLevel(WINDOW win) {
    WINDOW task = Attr(ATTR_TASK_WINDOW), screen = Attr(ATTR_SCREEN_WINDOW);
    for (WINDOW parent = xvt_vobj_get_parent(win); win && parent && parent != task && parent != screen;
         parent = xvt_vobj_get_parent(win))
        win = parent;
    return win;
}

bool IsToolbarObject(WINDOW page, WINDOW obj) {
    WINDOW toolbar = xvtcm_get_ctl_window(page, PAGE_TOOLBAR);
    if (!obj || !toolbar) return false;
    if (obj == toolbar) return true;
    for (long id = TOOLBAR_GLYPHS_FIRST; id <= TOOLBAR_GLYPHS_LAST; ++id)
        if (toolbar_get_ctl_window(toolbar, id) == obj) return true;
    return false;
}

// The help page cannot be reached beside a modal dialog: it goes, and for the
// style dialogs the Styles Sheet dialog behind them too.  Destroyed, not
// cancelled: what was changed so far stays.  A question box stays: its
// caller waits for one of its answers.
void CloseModal(WINDOW top, EVENT_HANDLER handler) {
    if (xvt_vobj_get_type(top) != WIN_MODAL || handler == MsgBoxEventHandler) return;
    if (handler == EditStyleDlgEventHandler || handler == NewStyleDlgEventHandler)
        StyleDlgCloseForHelp(top);
    else
        xvt_vobj_destroy(top);
}

}  // namespace

std::string HelpWebBase() {
    const char* set = std::getenv("PELICARTE_HELP_URL");
    std::string base = set && *set ? set : HELP_WEB_BASE;
    if (base.back() != '/') base += '/';
    return base;
}

void HelpShowPage(const char* subdirectory, const char* page) {
    std::string topic = page ? page : "";
    size_t hash = topic.find('#');
    std::string name = topic.substr(0, hash);
    std::string anchor = hash == std::string::npos ? std::string() : topic.substr(hash);
    std::string folder = NameJoinString(AppHomeDir(), "help");
    if (subdirectory && *subdirectory) folder = NameJoinString(folder, subdirectory);
    std::string path = NameJoinString(folder, name);
    std::string address;
    if (!name.empty() && NameExists(path.c_str()))
        address = path + anchor;
    else
        address = HelpWebBase() + (subdirectory && *subdirectory ? std::string(subdirectory) + "/" : "") + topic;
    PageWinOpenURL(address.c_str());
}

long HelpContextHook(XVT_HELP_INFO, WINDOW win, EVENT* ev) {
    // The Help menu's commands go on to the window, whose menu dispatch opens their pages.
    if (!ev || ev->type != E_HELP) return 1;
    const char* topic = nullptr;
    if (ev->v.help.obj)
        topic = HelpTopicForWindow(win, ev->v.help.obj);
    else if (ev->v.help.tag)
        topic = HelpTopicForMenu(win, ev->v.help.tag);
    HelpShowPage(HELP_CONTEXT_FOLDER, topic ? topic : HELP_DEFAULT_TOPIC);
    return 0;
}

void HelpShowWindowTopic(WINDOW win) {
    const char* topic = HelpTopicForWindow(win, win);
    HelpShowPage(HELP_CONTEXT_FOLDER, topic ? topic : HELP_DEFAULT_TOPIC);
}

const char* HelpTopicForWindow(WINDOW win, WINDOW obj) {
    WINDOW top = TopLevel(win ? win : obj);
    if (!top) return nullptr;
    EVENT_HANDLER handler = xvt_win_get_handler(top);
    const char* topic = nullptr;
    for (const WindowTopic& row : WINDOW_TOPICS)
        if (row.handler == handler) topic = row.page;
    if (handler == PageWinEventHandler && IsToolbarObject(top, obj)) topic = TOOLBAR_TOPIC;
    CloseModal(top, handler);
    return topic;
}

const char* HelpTopicForMenu(WINDOW win, long command) {
    EVENT_HANDLER handler = win ? xvt_win_get_handler(win) : nullptr;
    for (const MenuTopic& row : MENU_TOPICS)
        if (row.handler == handler && command >= row.first && command <= row.last) return row.page;
    return nullptr;
}

std::vector<std::string> HelpTopicPages() {
    std::vector<std::string> pages{HELP_DEFAULT_TOPIC, TOOLBAR_TOPIC};
    for (const WindowTopic& row : WINDOW_TOPICS) pages.push_back(row.page);
    for (const MenuTopic& row : MENU_TOPICS) pages.push_back(row.page);
    return pages;
}
