// The tables of external viewers and input filters, the running of a
// viewer for a reply the program cannot show, and the offer to save such a
// reply to a local file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/dm.h"
#include "kit/fsys.h"
#include "kit/res.h"
#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "lib/xlocal/filespec.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "plat/replace.h"
#include "plat/spawn.h"
#include "res/strings.h"
#include "shell/services.h"

namespace {

PrefPair g_noViewers[1] = {};
PrefPair g_noInputFilters[1] = {};
PrefPairTable g_viewers(g_noViewers);
PrefPairTable g_inputFilters(g_noInputFilters);

// A dot and up to 15 letters or digits: what a temporary file's name keeps.
bool IsPlainExtension(const std::string& ext) {
    if (ext.size() < 2 || ext.size() > 16 || ext[0] != '.') return false;
    for (size_t i = 1; i < ext.size(); ++i) {
        char c = ext[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Copies what is left of in to out; false when a read or a write fails.
bool CopyBytes(FILE* in, FILE* out) {
    char buffer[8192];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        if (std::fwrite(buffer, 1, n, out) != n) return false;
    return !std::ferror(in);
}

// The viewer's own copy of the reply in the private temporary folder; ""
// when it cannot be made.  The stored reply's file goes when the store drops
// it, while the viewer may still be reading.
std::string ViewerCopy(const char* path, const char* url, const char* type) {
    FILE* in = path ? std::fopen(path, "rb") : nullptr;
    if (!in) return std::string();
    char copy[KIT_PATH_MAX];
    std::string ext = LoadViewerCopyExt(url, type);
    bool ok = NameTempFile(copy, sizeof copy, ext.empty() ? ".tmp" : ext.c_str()) != nullptr;
    FILE* out = ok ? std::fopen(copy, "wb") : nullptr;
    ok = out && CopyBytes(in, out);
    if (out && std::fclose(out) != 0) ok = false;
    std::fclose(in);
    if (!ok) {
        if (copy[0]) std::remove(copy);
        return std::string();
    }
    return copy;
}

enum class SaveStep { Saved, Stop, Again, Failed };

// One pass of the save dialog's loop.
SaveStep SaveOnce(const char* path, const char* url, const char* type, const std::string& proposed) {
    char format[100] = "";
    xvt_res_get_str(STR_SAVE_NAME_AS, format, sizeof format);
    char title[200];
    std::snprintf(title, sizeof title, format, proposed.c_str());
    FILE_SPEC spec{};
    xvt_fsys_get_default_dir(&spec.dir);
    std::string name = NameLast(proposed.c_str());
    std::vector<char> valid(name.begin(), name.end());
    valid.push_back('\0');
    if (NameIsInvalid(valid.data(), -1, false)) NameMakeValid(valid.data(), -1, false);
    std::snprintf(spec.name, sizeof spec.name, "%s", valid.data());
    if (xvt_dm_post_file_save(&spec, title) != FL_OK) return SaveStep::Stop;
    std::string target(KIT_PATH_MAX + KIT_NAME_MAX + 2, '\0');
    if (!NameFromFileSpec(&spec, target.data(), 1001)) return SaveStep::Stop;
    target.resize(std::strlen(target.c_str()));
    if (NameTestFileAttr(target.c_str(), XVT_FILE_ATTR_EXIST)) {
        int answer = MsgAskIds(STR_SAVE, STR_SAVE, STR_CANCEL, STR_NEW_NAME, 0, 0, STR_FILE_EXISTS_SAVE,
                               target.c_str());
        if (answer == 3) return SaveStep::Again;
        StoreFlush(target.c_str());
        if (answer != 1) return SaveStep::Stop;
    }
    // The source first: a copy that cannot start must not touch the target.
    FILE* in = path ? std::fopen(path, "rb") : nullptr;
    if (!in) {
        MsgError(STR_CANNOT_READ, url ? url : (path ? path : ""));
        return SaveStep::Failed;
    }
    PlatReplacement replacement;
    if (!PlatReplaceBegin(&replacement, target.c_str(), 0666)) {
        std::fclose(in);
        int answer = MsgAskIds(STR_TRY_AGAIN, STR_TRY_AGAIN, STR_CANCEL, 0, 0, 0, STR_NO_WRITE_TRY_AGAIN,
                               target.c_str());
        return answer == 1 ? SaveStep::Again : SaveStep::Stop;
    }
    bool ok = CopyBytes(in, replacement.file);
    std::fclose(in);
    ok = ok && PlatReplaceCommit(&replacement);
    if (!ok) {
        PlatReplaceAbandon(&replacement);
        MsgError(STR_NO_WRITE_ACCESS, target.c_str());
        return SaveStep::Failed;
    }
    NameSetFileType(target.c_str(), type);
    return SaveStep::Saved;
}

}  // namespace

const PrefPair* LoadGetViewers() { return g_viewers.rows(); }
void LoadSetViewers(PrefPair* rows) { g_viewers.install(rows); }
const PrefPair* LoadGetInputFilters() { return g_inputFilters.rows(); }
void LoadSetInputFilters(PrefPair* rows) { g_inputFilters.install(rows); }

int32_t LoadFindViewer(const char* type) {
    if (!type) return -1;
    const PrefPair* rows = g_viewers.rows();
    for (int32_t i = 0; rows[i].first; ++i)
        if (std::strcmp(rows[i].first, type) == 0) return i;
    return -1;
}

// The table is kept and offered as formats, but no filter program is known
// to run: the reply is handled as one of its type.
int LoadApplyInputFilter(LoadContext*, StoreReader*, const StoredDocInfo*) { return 0; }

std::string LoadViewerCopyExt(const char* url, const char* type) {
    if (url) {
        std::string last = NameLast(url);
        last = last.substr(0, last.find('?'));
        size_t dot = last.rfind('.');
        if (dot != std::string::npos && IsPlainExtension(last.substr(dot))) return last.substr(dot);
    }
    if (type)
        for (const PrefPair* row = MimeGetExtTable(); row->first; ++row)
            if (row->second && StrICmp(row->second, type) == 0 && IsPlainExtension(row->first)) return row->first;
    return std::string();
}

int LoadRunViewer(const char* type, const char* path, const char* url, int16_t kind) {
    int32_t row = kind == LOAD_KIND_SAVE ? -1 : LoadFindViewer(type);
    if (row >= 0) {
        const char* command = g_viewers.rows()[row].second;
        std::string copy = command && *command ? ViewerCopy(path, url, type) : std::string();
        if (!copy.empty()) {
            MsgTrace("viewer %s %s\n", command, copy.c_str());
            if (PlatExecWithFile(command, copy.c_str()) >= SPAWN_STARTED) return 1;
            std::remove(copy.c_str());
        }
    }
    return LoadSaveLocally(path, url, type, kind);
}

int LoadSaveLocally(const char* path, const char* url, const char* type, int16_t kind) {
    if (kind != LOAD_KIND_SAVE &&
        MsgAsk("Unknown file type", "Yes", "No", nullptr, nullptr, nullptr,
               "Can't display this file.  Attempt to save it locally?") != 1)
        return 1;
    std::string proposed = url ? NameLast(url) : "ftp.ftp";
    for (;;) {
        switch (SaveOnce(path, url, type, proposed)) {
        case SaveStep::Again: continue;
        case SaveStep::Failed: return 0;
        case SaveStep::Saved:
        case SaveStep::Stop: return 1;
        }
    }
}
