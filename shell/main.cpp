// The program's entry.
#include <cstdio>
#include <cstring>

#include "kit/toolbar.h"
#include "res/resources.h"
#include "shell/app.h"
#include "shell/task.h"

namespace {

const char USAGE[] =
    "Usage: pelicart [OPTION...] [PAGE...]\n"
    "A web browser and HTML editor with Siteboxes.\n"
    "\n"
    "  PAGE          a file or URL to open in a page window\n"
    "  -page         start with a new blank page\n"
    "  -sitebox      start with a Sitebox window (also -sbox, -web)\n"
    "  -help, -h     start with the help pages\n"
    "  -load=home    when a Sitebox loads, load its home page\n"
    "  -load=sbox    when a Sitebox loads, open its window (the default)\n"
    "  -load=both    when a Sitebox loads, open its window and its home page\n"
    "  --help        print this text and end\n"
    "  --version     print the program's name and version and end\n";

// The words of the command line that are this program's own: "--" options
// end it at once or refuse it (exit status 2); the rest, pages and the
// single-dash options, are the start-up's to read (AppProcessCommandLine).
// Answers -1 to go on.
int ArgumentsCheck(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("Pelicarte %s\n", PELICARTE_VERSION);
            return 0;
        }
        if (std::strncmp(arg, "--", 2) == 0) {
            std::fprintf(stderr, "pelicart: unknown option %s (pelicart --help lists the options)\n", arg);
            return 2;
        }
    }
    return -1;
}

}  // namespace

// The kit returns from its application once the program has quit, or the
// session has ended; either way the program has done what it was asked.
int main(int argc, char** argv) {
    if (int status = ArgumentsCheck(argc, argv); status >= 0) return status;
    xvtcm_initialize();
    ResRegisterAll();
    AppPreInit(argc, argv);
    AppRun(argc, argv);
    return 0;
}
