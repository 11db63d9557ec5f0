#include "document/saveas.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/copy.h"
#include "shell/services.h"
#include "lib/strings.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// A component that names a file of the folder it is joined to, and no other.
bool IsPlainComponent(std::string_view last) {
    return !last.empty() && last != "." && last != ".." && last.find('\\') == std::string_view::npos &&
           !StrHasControl(last);
}

bool CopyOut(const char* text, char* out, size_t size) {
    bool fits = StrCopyFits(text, std::strlen(text), out, size);
    if (!fits && out && size > 0) out[0] = '\0';
    return fits;
}

// A URL exists when a HEAD request for it is answered 2xx.
bool TargetExists(const char* name) {
    if (!NameIsUrl(name)) return NameExists(name);
    Crud* head = CrudNewGet(name, nullptr);
    head->flags |= CRUD_HEAD_ONLY;
    int status = CopyRunRequest(head, nullptr);
    return status >= 200 && status <= 299;
}

}  // namespace

int SaveTargetName(const char* source, const char* target, int mode, char* out, size_t size,
                   Sitebox* targetSitebox) {
    if (!source || !target || !out || size == 0) return 0;
    if ((mode != SAVE_COPY_ALL && NameIsUrl(source)) || !IsPlainComponent(NameLast(source))) {
        CopyOut(source, out, size);
        return 0;
    }
    std::vector<char> name(std::strlen(target) + std::strlen(source) + 2);
    NameReplaceLast(target, NameLast(source), name.data(), name.size());
    int kind = targetSitebox ? targetSitebox->nameType : -1;
    if (NameIsInvalid(name.data(), kind, false)) NameMakeValid(name.data(), kind, false);
    // Making it valid drops characters: what is left must still be a file of that folder.
    if (!IsPlainComponent(NameLast(name.data()))) {
        CopyOut(source, out, size);
        return 0;
    }
    if (!CopyOut(name.data(), out, size)) return 0;
    return TargetExists(out) ? 0 : 1;
}

int SavePage(Doc*, const char*, int16_t, int16_t, PageView*, int16_t) {
    CmdNoteUnavailable("Save");
    return 0;
}

void PageSaveAs(Doc*, PageView*) { CmdNoteUnavailable("Save"); }

void SaveAsCommand(PageView* view) {
    if (view) PageSaveAs(view->doc, view);
}
