// The program's entry.
#include <cstdio>
#include <cstring>

#include "lib/lhtml/tags.h"
#include "shell/alloc.h"
#include "shell/app.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Pelicarte %s\n", PELICARTE_VERSION);
            return 0;
        }
    }
    AppInstallMemFuncs();
    AppInitHomeDir();
    HtmlInitTables();
    std::printf("Pelicarte %s\n", PELICARTE_VERSION);
    return 0;
}
