#include "document/chooser.h"

#include <cstring>
#include <string>

#include "kit/dm.h"
#include "kit/fsys.h"
#include "kit/res.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"

namespace {

constexpr size_t TITLE_MAX = 256;

// The file dialog starts in the folder of a local name, else in the kit's
// default folder.
void StartAt(FILE_SPEC& spec, const std::string& location) {
    std::string folder;
    if (!location.empty() && !NameIsUrl(location.c_str())) {
        size_t slash = location.find_last_of('/');
        if (slash != std::string::npos) folder = location.substr(0, slash ? slash : 1);
    }
    if (folder.empty() || folder.size() >= sizeof spec.dir.path)
        xvt_fsys_get_default_dir(&spec.dir);
    else
        std::memcpy(spec.dir.path, folder.c_str(), folder.size() + 1);
}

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
    std::string start = *buffer ? buffer : (defaultText ? defaultText : "");
    char title[TITLE_MAX];
    xvt_res_get_str(titleId, title, sizeof title);
    if (mode == CHOOSER_WEBIZE) {
        if (!*buffer && size > 0) StrCopyFits(start.c_str(), start.size(), buffer, size_t(size));
        while (MsgPrompt(title, "Folder or server location:", buffer, size))
            if (int answer = done(owner, buffer, &state)) return answer;
        return 0;
    }
    for (;;) {
        FILE_SPEC spec{};
        StartAt(spec, start);
        if (xvt_dm_post_file_open(&spec, title) != FL_OK) return 0;
        std::string path = spec.dir.path;
        if (!path.empty() && path.back() != '/') path += '/';
        path += spec.name;
        if (path.size() >= static_cast<size_t>(size)) {
            MsgErrorf("The name %.100s is too long.", path.c_str());
            continue;
        }
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        if (int answer = done(owner, buffer, &state)) return answer;
        start = path;
    }
}
