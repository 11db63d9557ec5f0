// The program's entry.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/lhtml/tags.h"
#include "lib/sock.h"
#include "res/strings.h"
#include "shell/alloc.h"
#include "shell/app.h"
#include "shell/task.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Pelicarte %s\n", PELICARTE_VERSION);
            return 0;
        }
    }
    AppInstallMemFuncs();
    AppInstallServices();
    AppInitHomeDir();
    // Socket tracing is asked for by the variable's presence, whatever its value.
    SockSetTrace(std::getenv("InstrumentedXComm") != nullptr);
    HtmlInitTables();
    ResRegisterStrings();
    AppRun(argc, argv);
    return 0;
}
