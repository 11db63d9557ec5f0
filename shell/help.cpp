#include "shell/help.h"

#include <string>

#include "document/services.h"
#include "lib/xlocal/names.h"
#include "shell/app.h"

void HelpShowPage(const char* subdirectory, const char* page) {
    std::string path = NameJoinString(AppHomeDir(), "help");
    if (subdirectory && *subdirectory) path = NameJoinString(path, subdirectory);
    path = NameJoinString(path, page ? page : "");
    DocFindOrLoadAsync(path.c_str(), "", nullptr, nullptr);
}

long HelpContextHook(XVT_HELP_INFO, WINDOW, EVENT* ev) {
    // The Help menu's commands go on to the window, whose menu dispatch opens their pages.
    if (ev->type != E_HELP) return 1;
    HelpShowPage("Refer", "Refer.htm");
    return 0;
}
