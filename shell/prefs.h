// The preferences: the settings file and the settings it holds.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/types.h"
#include "lib/netsettings.h"
#include "lib/prefpair.h"
#include "plat/replace.h"

// The network settings, read from the preferences file and set from the
// General Preferences dialog.  They live in the library's record
// (lib/netsettings.h), which the protocols read; these are their names here.
extern char*& Proxy;
extern int& AlwaysProxy;
extern char*& NeverProxy;
extern char*& NameServer;
extern char*& MailAddress;

// The other settings of the file, at their initial values until it is read.
// Whoever changes one calls PrefSetDirty.
// 1: the Delete key erases the character after the caret; 0 (the "Unix Style
// Delete" box ticked): the one before it, as Backspace does.
extern int PrefDeleteKey;
// 0: inline images at network addresses are not fetched.
extern int PrefLoadRemoteImages;
// 1: the links of a page are fetched ahead once it has loaded.
extern int PrefPrefetchPages;
// The name type of new Siteboxes: 0 DOS, 1 Macintosh.
extern int PrefNameType;
// 1: short menus on every window.
extern int PrefMenuType;
// The start view when the command line names nothing: 0 a blank page, 1 a
// Sitebox window, 2 the tutorial page.
extern int PrefStartupType;
// 1: a space typed after a blank becomes a no-break space; 0: spaces stay.
extern int PrefMultipleSpaces;
// The budget for decoded pictures (ImageMemoryBudget of the image cache) is
// the file's "ImageMemory: " line, in megabytes (16 to 65536), written only
// when it is not 256.
// The task window's client area in screen coordinates as the file gave it
// (all 0 without one); the window is written back only when it differs.
extern RCT PrefSavedLocation;

// The file NameHomeFile("Pelicart.prf").  Mode "r": open for reading, or
// null when there is no regular file to read (a folder or a FIFO in its
// place counts as none, and is never waited on).  Mode "w": begins the
// replacement of the whole file (replacement must be given; commit it with
// PlatReplaceCommit) and answers the file to write, or null.
FILE* PrefOpenFile(const char* mode, PlatReplacement* replacement = nullptr);
// Reads the file once at start-up: every setting it holds, the recently
// copied links and the six preference lists; moves the task window to the
// saved place when the screen is large enough for it; then starts the style
// sheets with the default sheet the file names (StyleInit).  Without a file
// the settings keep their initial values and the mail address becomes the
// default From address.  Values are read whole, however long.  Refused
// lines are named on standard error.
void PrefRead();
// The reading of the file's bytes (PrefRead once the file is open), but for
// the style sheets: answers the default sheet's name the file gives.
std::optional<std::string> PrefReadText(std::string_view text);
// Writes the file when a setting changed or the task window moved since it
// was read; shows error 195 when it cannot be written whole, and the old
// file then stays as it was.  Nothing is written before PrefRead has ended
// (an end of the session during the start-up would write half the
// settings), and a file read with any refused line is first kept whole as
// Pelicart.prf.bak (replacing an older one): without that copy nothing is
// written.  Its notes go to standard error.
void PrefWrite();
// Copies the file as it stands to Pelicart.prf.bak, replacing it whole;
// true when it is kept (or there is no file to keep).
bool PrefKeepBackup();
// The lines (numbered from 1) that the last reading of the file did not
// take as they stand, which a rewrite would lose: a number that does not
// read, a key it does not know, a count that breaks off the lists, lines
// where no more was read.  Empty once a write kept them in the backup.
const std::vector<size_t>& PrefRefusedLines();
// The whole file for the task window's client area and the screen's
// (screen coordinates).  False when the file reports an error.
bool PrefWriteFile(FILE* file, const RCT& client, const RCT& screen);
// At the end of the program, once every window is gone: PrefWrite, then the
// texts and lists are given up.
void PrefShutdown();
// An owned copy of the text (MemFree) however long: settings and list rows
// are kept whole.
char* PrefCopyText(std::string_view text);
// Marks a setting changed, so that the file is written at shutdown.
void PrefSetDirty();
bool PrefIsDirty();
// Writes text and a line feed; a CR or LF inside text is written as a blank,
// so that no value can add lines to the file.
void PrefPutLine(FILE* file, const char* text);
// Every setting back at its initial value and every list at its built-in
// table, nothing changed (the start-up state, for tests).
void PrefReset();

// The six preference lists by their number in the file, which is also their
// category in the list preferences dialog: 0 extensions and MIME types, 1
// viewers, 2 Save As filters, 3 input filters, 4 Sitebox icons, 5 servers.
// Lists 0 to 4 have two texts a row, list 5 one.  Each owner's getter
// answers the rows in use; its setter takes over the rows given.
struct PrefList {
    const PrefPair* (*get)();
    void (*set)(PrefPair* rows);
};
constexpr int PREF_LIST_COUNT = 6;
constexpr int PREF_LIST_SERVERS = 5;
extern const PrefList LISTS[PREF_LIST_COUNT];
