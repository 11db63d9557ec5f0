#include "document/saveas.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/copy.h"
#include "lib/lhtml/elemtext.h"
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

namespace {

// The Elem after this one in document order (pre-order), or null.
Elem* NextInTree(Elem* elem) {
    if (elem->children) return elem->children;
    for (; elem; elem = elem->parent)
        if (elem->next) return elem->next;
    return nullptr;
}

Elem* RangeElem(const TextPos& pos) { return pos.vpara ? pos.vpara->elem : nullptr; }

// Whether the Elem lies in the tree that starts at first.
bool InTree(Elem* first, const Elem* wanted) {
    for (Elem* e = first; e; e = NextInTree(e))
        if (e == wanted) return true;
    return false;
}

}  // namespace

bool SaveWalkTags(Doc* doc, SaveTagFn routine, void* context, const Selection* range) {
    if (!doc || !routine) return true;
    Elem* first = doc->root;
    Elem* last = nullptr;
    size_t startOffset = 0, endOffset = 0;
    if (range) {
        Elem* start = RangeElem(range->start);
        if (start && InTree(doc->root, start)) {
            first = start;
            startOffset = size_t(std::max(range->start.offset, 0));
        }
        Elem* end = RangeElem(range->end);
        if (end && InTree(first, end)) {
            last = end;
            endOffset = size_t(std::max(range->end.offset, 0));
        }
    }
    for (Elem* elem = first; elem; elem = NextInTree(elem)) {
        const char* attrs = elem->attributes ? elem->attributes : "";
        if (!routine(doc, elem, elem->code, int32_t(std::strlen(attrs)), attrs, context)) return false;
        size_t offset = elem == first ? startOffset : 0;
        for (;;) {
            // Read again each time round: the routine may have changed the text.
            size_t limit = ElemTextLimit(elem);
            if (elem == last && endOffset < limit) limit = endOffset;
            if (offset >= limit || !elem->text) break;
            const char* p = elem->text + offset;
            size_t step = ElemItemLen(p, limit - offset);
            if (step == 0) break;
            if (ElemIsMarker(p) && step >= ELEM_MARKER_HEAD) {
                if (!routine(doc, elem, ElemCode(p), int32_t(step - ELEM_MARKER_HEAD), p + ELEM_MARKER_HEAD, context))
                    return false;
                // The marker may have been rewritten: step over it as it stands now.
                size_t now = ElemTextLimit(elem);
                if (offset >= now) break;
                step = ElemItemLen(elem->text + offset, now - offset);
                if (step == 0) break;
            }
            offset += step;
        }
        if (elem == last) return true;
    }
    if (!range && doc->bodyAttrs)
        return routine(doc, nullptr, TAG_BODY, int32_t(std::strlen(doc->bodyAttrs)), doc->bodyAttrs, context) != 0;
    return true;
}
