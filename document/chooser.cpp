#include "document/chooser.h"

#include <cstring>
#include <string>
#include <vector>

#include "kit/dm.h"
#include "kit/fsys.h"
#include "kit/res.h"
#include "lib/strings.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"

namespace {

constexpr size_t TITLE_MAX = 256;

// The runs under way, innermost last.
std::vector<ChooserState*> g_running;

// The file dialog starts in a local folder named, else in the folder of a
// local name with its file chosen (a save proposes that name), else in the
// kit's default folder.
void StartAt(FILE_SPEC& spec, const std::string& location) {
    std::string folder, name;
    if (!location.empty() && !NameIsUrl(location.c_str())) {
        size_t slash = location.find_last_of('/');
        if (fsys_isdir(location.c_str())) {
            folder = location;
        } else if (slash != std::string::npos) {
            folder = location.substr(0, slash ? slash : 1);
            name = location.substr(slash + 1);
        }
    }
    if (folder.empty() || folder.size() >= sizeof spec.dir.path) {
        xvt_fsys_get_default_dir(&spec.dir);
        return;
    }
    std::memcpy(spec.dir.path, folder.c_str(), folder.size() + 1);
    if (name.size() < sizeof spec.name) std::memcpy(spec.name, name.c_str(), name.size() + 1);
}

// What the file dialog answers that the mode takes as a choice.
bool Chosen(FL_STATUS status, int mode) {
    if (status == FL_OK) return true;
    return mode == CHOOSER_DELETE && (status == FL_IS_DIR || status == FL_NOT_READABLE);
}

bool RaiseRun(int mode) {
    for (ChooserState* state : g_running)
        if (state->mode == mode) {
            if (state->window) PlatShowWindow(state->window);
            return true;
        }
    return false;
}

// Keeps the state on the list of runs while it lives.
struct Running {
    explicit Running(ChooserState* state) : state(state) { g_running.push_back(state); }
    ~Running() { std::erase(g_running, state); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ChooserState* state;
};

}  // namespace

ChooserState ChooserStateInit(int mode) {
    ChooserState state{};
    state.mode = mode;
    state.matchedIndex = -1;
    state.flags = CHOOSER_FIRST_LISTING | CHOOSER_IMAGES_RELATIVE | CHOOSER_STARTED | CHOOSER_BUTTON_UNSET;
    if (mode != CHOOSER_SITEBOX_IMPORT) state.flags |= CHOOSER_FULL_URLS;
    return state;
}

int ChooserRun(void* owner, int titleId, char* buffer, int32_t size, int mode, ChooserDoneFn done,
               const char* defaultText) {
    if (!buffer || size <= 0 || !done) return 0;
    ChooserState state = ChooserStateInit(mode);
    state.titleId = titleId;
    state.buffer = buffer;
    state.bufferSize = size;
    state.done = done;
    state.owner = owner;
    Running running(&state);
    std::string start = *buffer ? buffer : (defaultText ? defaultText : "");
    char title[TITLE_MAX];
    xvt_res_get_str(titleId, title, sizeof title);
    if (mode == CHOOSER_WEBIZE) {
        if (!*buffer && size > 0) StrCopyFits(start.c_str(), start.size(), buffer, size_t(size));
        while (MsgPrompt(title, "Folder or server location:", buffer, size))
            if (int answer = done(owner, buffer, &state)) return answer;
        return 0;
    }
    // The save modes choose a name that need not exist yet.
    bool save = mode == CHOOSER_SAVE_PAGE || mode == CHOOSER_SAVE_SITEBOX;
    for (;;) {
        FILE_SPEC spec{};
        StartAt(spec, start);
        FL_STATUS status = save ? xvt_dm_post_file_save(&spec, title) : xvt_dm_post_file_open(&spec, title);
        if (!Chosen(status, mode)) return 0;
        std::string path = spec.dir.path;
        if (!path.empty() && path.back() != '/') path += '/';
        path += spec.name;
        if (path.size() >= static_cast<size_t>(size)) {
            MsgErrorf("The name %.100s is too long.", path.c_str());
            continue;
        }
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        if (int answer = done(owner, buffer, &state)) return answer;
        // A refused name may have been put right in the buffer.
        start = buffer;
    }
}

bool ChooserRaiseOpen() { return RaiseRun(CHOOSER_OPEN); }
bool ChooserRaiseDelete() { return RaiseRun(CHOOSER_DELETE); }
bool ChooserRaiseWebize() { return RaiseRun(CHOOSER_WEBIZE); }
