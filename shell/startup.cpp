/*
 * Brings the program up in a fixed order and then opens its first windows. AppStartup installs the
 * kit hooks, reads the display's properties and the preferences, and prepares icons, registry and
 * colours before handing over to the command line. AppProcessCommandLine starts a load for each
 * page word, and falls back to a start view from the options or the preferences only when there
 * was none.
 */
#include "shell/startup.h"

#include <cstring>
#include <string>

#include "document/services.h"
#include "kit/app.h"
#include "kit/attr.h"
#include "kit/picbutton.h"
#include "kit/vobj.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/help.h"
#include "shell/prefs.h"
#include "shell/services.h"
#include "shell/tick.h"
#include "shell/winreg.h"
#include "sitebox/services.h"

int StartupLoadChoice = 0;

namespace {

constexpr COLOR BUTTON_FACE = KitRgb(224, 224, 224);

enum StartView { START_UNSET, START_BLANK_PAGE, START_SITEBOX, START_HELP };

// The "Startup type" preference: 1 a Sitebox, 2 the tutorial (the help's
// start page), anything else a blank page.
StartView PreferredStartView() {
    switch (PrefStartupType) {
    case 1: return START_SITEBOX;
    case 2: return START_HELP;
    default: return START_BLANK_PAGE;
    }
}

// One row of the option table; loadChoice is read only when view is START_UNSET.
struct StartOption {
    const char* text;
    StartView view;  // START_UNSET: the option sets the load choice instead
    int loadChoice;
};

const StartOption START_OPTIONS[] = {
    {"-page", START_BLANK_PAGE, 0},    {"-sbox", START_SITEBOX, 0},  {"-sitebox", START_SITEBOX, 0},
    {"-web", START_SITEBOX, 0},        {"-help", START_HELP, 0},     {"-h", START_HELP, 0},
    {"-load=home", START_UNSET, 2},    {"-load=sbox", START_UNSET, 0}, {"-load=both", START_UNSET, 1},
};

// A page named on the command line, as the user typed it: a URL kept, a
// local path made absolute against the working folder.
std::string CommandLinePage(const char* word) {
    // When no canonical form can be made, the word is used as typed.
    std::string name;
    if (!NameCanonicalString(word, name)) name = word;
    return name;
}

}  // namespace

void AppStartup() {
    // Installed first, so that kit errors in the later steps already reach the hook.
    xvt_vobj_set_attr(NULL_WIN, ATTR_ERRMSG_HOOK, reinterpret_cast<long>(AppKitErrorHook));
    SysBackColor = KitColorRgb(static_cast<COLOR>(xvt_vobj_get_attr(NULL_WIN, ATTR_BACK_COLOR)));
    MonoDisplay = xvt_vobj_get_attr(NULL_WIN, ATTR_DISPLAY_TYPE) == 0;
    PlatLoadCtl3d();
    PrefRead();
    GraphLoadIcons();
    WinInitRegistry();
    ImageSetButtonColors();
    xvt_vobj_set_attr(NULL_WIN, ATTR_HELP_HOOK, reinterpret_cast<long>(HelpContextHook));
    TickDispatch();
    // Needs PrefRead to have run; 0 leaves the menu set as it is.
    if (PrefMenuType) WinSwitchMenuSet(PrefMenuType);
    AppProcessCommandLine();
}

// Options and pages may be mixed in any order, and the last option of each sort wins: "-page
// -help" opens the help.
void AppProcessCommandLine() {
    StartView view = START_UNSET;
    bool opened = false;
    for (int i = 0; const KIT_APP_ARG* arg = xvt_app_get_file(i); ++i) {
        const char* word = arg->name;
        if (!word || !*word) continue;
        if (*word != '-') {
            DocFindOrLoadAsync(CommandLinePage(word).c_str(), "", nullptr, nullptr);
            opened = true;
            continue;
        }
        const StartOption* option = nullptr;
        for (const StartOption& o : START_OPTIONS)
            if (std::strcmp(word, o.text) == 0) option = &o;
        if (!option)
            MsgError(STR_UNKNOWN_OPTION, word);
        else if (option->view == START_UNSET)
            StartupLoadChoice = option->loadChoice;
        else
            view = option->view;
    }
    // A named page outranks the start view: "-help a.htm" opens only a.htm. A "-load=" option has
    // still taken effect by now.
    if (opened) return;
    if (view == START_UNSET) view = PreferredStartView();
    switch (view) {
    case START_HELP: HelpShowPage(nullptr, "carte.htm"); break;
    case START_SITEBOX: SiteboxCreateWithPage(); break;
    default: DocNewPage(nullptr); break;
    }
}

void ImageSetButtonColors() {
    const COLOR faces[6] = {BUTTON_FACE, BUTTON_FACE, BUTTON_FACE, BUTTON_FACE, BUTTON_FACE, BUTTON_FACE};
    xvtcm_set_button_colors(faces);
}
