// The image tag builder and the advice on copying an image beside its page.
#include "editor/insertimage.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/services.h"
#include "editor/insert.h"
#include "editor/services.h"
#include "editor/shownviews.h"
#include "lib/lhtml/tags.h"
#include "lib/url.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

bool PageHasURL(const Doc* doc) { return doc->url && NameIsUrl(doc->url); }
bool IsBare(const std::string& name) { return name.find('/') == std::string::npos; }
// An absolute path stands where a drive letter would: the name says where
// the file is whatever the current folder.
bool IsAbsolute(const std::string& name) { return !name.empty() && name[0] == '/'; }

// A local name that names no file as written, and that the page would read
// against its own place: the page has a URL, or the name is relative.
bool MissingAsWritten(const Doc* doc, const std::string& name) {
    return !NameIsUrl(name.c_str()) && !LoadURLExists(name.c_str()) && (PageHasURL(doc) || !IsAbsolute(name));
}

std::string LastOf(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool ValidFor(const std::string& name, int kind) {
    std::string check = name;
    return !NameIsInvalid(check.data(), kind, false);
}

bool ReadWhole(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char block[8192];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) out.append(block, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Both local files hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b) {
    if (NameIsUrl(a.c_str()) || NameIsUrl(b.c_str())) return false;
    std::string x, y;
    return ReadWhole(a, x) && ReadWhole(b, y) && x == y;
}

// The first numbered variant of the target's last component that is valid
// for the kind and names no file yet: "pic1.gif", "pic2.gif", ... with the
// base shortened as far as the kind needs.  "" when none is free.
std::string FreeNumberedName(const std::string& target, int kind) {
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string last = target.substr(folder.size());
    size_t dot = last.find('.');
    std::string stem = dot == std::string::npos ? last : last.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : last.substr(dot);
    for (int n = 1; n < 10000; ++n) {
        std::string number = std::to_string(n);
        for (size_t keep = stem.size() + 1; keep-- > 0;) {
            std::string candidate = stem.substr(0, keep) + number + ext;
            if (!ValidFor(folder + candidate, kind)) continue;
            if (!LoadURLExists((folder + candidate).c_str())) return folder + candidate;
            break;
        }
    }
    return "";
}

}  // namespace

int ImageImportAdvice(PageView* view, const char* source, int* userMayChoose) {
    int dummy = 0;
    int& choose = userMayChoose ? *userMayChoose : dummy;
    choose = 0;
    if (!view || !view->doc || !source) return 0;
    const Doc* doc = view->doc;
    const std::string name = source;
    const bool inSitebox = doc->siteboxUrl != nullptr;
    const bool local = !NameIsUrl(source);
    if (MissingAsWritten(doc, name)) {
        if (IsBare(name)) return 0;
        if (!PageHasURL(doc) && inSitebox) return 1;
        choose = 1;
        return inSitebox ? 1 : 0;
    }
    if (doc->url && NameSameDir(source, doc->url)) return 0;
    if (local && (inSitebox || PageHasURL(doc))) return 1;
    choose = 1;
    return local ? 1 : 0;
}

int InsertImageTag(PageView* view, int isImg, const char* source, const char* fieldName, int isMap,
                   const char* align, int doImport, const char* alt) {
    if (!view || !view->doc || !source) return 0;
    EditHeldView held = EditHoldView(view);
    Doc* doc = view->doc;
    const size_t room = (doc->url ? std::strlen(doc->url) : 0) + std::strlen(source) + 400;
    std::string src = LinkRelName(doc, source);
    // Where the bytes are read from, should they be copied.
    std::string from = source;

    if (MissingAsWritten(doc, src)) {
        std::string resolved;
        if (!UrlResolveString(src.c_str(), doc->url, doc->baseHref, resolved) || resolved.empty()) resolved = src;
        if (!LoadURLExists(resolved.c_str())) {
            int answer = MsgAsk("No Image", "Cancel", "Insert", nullptr, nullptr, nullptr,
                                "This image (%.80s) does not exist.  Insert anyway?", src.c_str());
            if (answer != 2 || !EditHeldViewStands(view, held)) return 0;
        }
        int choose = 0;
        int advice = ImageImportAdvice(view, resolved.c_str(), &choose);
        if (!choose) doImport = advice;
        if ((doc->sitebox || doc->siteboxUrl) && !(doc->url && NameSameDir(resolved.c_str(), doc->url))) src = resolved;
        from = resolved;
    }

    Sitebox* box = doc->sitebox;
    if (doImport && doc->url) {
        std::string last = LastOf(src);
        // Only a plain last component is taken, so that the copy stays in
        // the page's folder.
        if (last.empty() || last == "." || last == "..") {
            MsgError(STR_NAME_ILLEGAL, src.c_str());
            return 0;
        }
        if (!box && doc->siteboxUrl) {
            box = SiteboxLoadSync(doc->siteboxUrl, view);
            if (!EditHeldViewStands(view, held)) return 0;
            doc = view->doc;
        }
        const int kind = box ? box->nameType : -1;
        if (IsBare(src) && kind == 0) NameLower(last.data());
        if (!ValidFor(last, kind)) NameMakeValid(last.data(), kind, false);
        last.resize(std::strlen(last.c_str()));
        std::string target(doc->url);
        target = target.substr(0, target.rfind('/') + 1) + last;
        std::string canonicalFrom, canonicalTarget;
        if (!NameCanonicalString(from.c_str(), canonicalFrom)) canonicalFrom = from;
        if (!NameCanonicalString(target.c_str(), canonicalTarget)) canonicalTarget = target;
        bool copy = canonicalFrom != canonicalTarget;
        // Never over another file: the same bytes are taken as they stand,
        // other bytes make the copy take a numbered name.
        if (copy && LoadURLExists(target.c_str())) {
            if (SameBytes(canonicalFrom, canonicalTarget)) {
                copy = false;
            } else {
                target = FreeNumberedName(target, kind);
                if (target.empty()) {
                    MsgError(STR_NAME_ILLEGAL, last.c_str());
                    return 0;
                }
            }
        }
        if (copy) {
            if (!CopyURLToFilePlain(from.c_str(), target.c_str(), box, view)) return 0;
            RunTasks();
            if (!EditHeldViewStands(view, held)) return 0;
            doc = view->doc;
            // The copy told the user what failed; no tag names a file that
            // is not there.
            if (!LoadURLExists(target.c_str())) return 0;
        }
        src = LastOf(target);
    }

    const int kind = (IsBare(src) && box) ? box->nameType : -1;
    if (!ValidFor(src, kind)) {
        MsgError(STR_NAME_ILLEGAL, src.c_str());
        return 0;
    }

    std::string attrs;
    if (isMap) attrs += " ISMAP";
    if (align && *align) attrs += std::string(" ALIGN=") + align;
    if (!isImg) {
        if (!FormPalCheckName(view, OBJ_IMAGE_INPUT, fieldName ? fieldName : "", nullptr)) return 0;
        TagAppendAttr(attrs, "TYPE", "image");
        TagAppendAttr(attrs, "NAME", fieldName ? fieldName : "");
    }
    TagAppendAttr(attrs, "SRC", src.c_str());
    if (alt) TagAppendAttr(attrs, "ALT", alt);
    if (attrs.size() >= room) {
        MsgError(STR_FILENAME_TOO_LONG);
        return 0;
    }
    EditBufReset();
    EditBufPutStart(isImg ? TAG_IMG : TAG_INPUT, attrs.c_str());
    std::string run = EditBufString();
    UndoSeal(doc);
    int done = EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 1);
    if (EditHeldViewStands(view, held, false) && view->doc) UndoSeal(view->doc);
    return done ? 1 : 0;
}
