/*
 * Carries out Save As: it proposes a name, settles where the page and its resources go, rewrites
 * the references to suit the new place and hands the page to the store. The chooser calls back
 * SaveAsChosen, which leads to SavePageTo. There a walk over the tags asks its questions and makes
 * its copies first, and collects the text changes as a plan. The plan is then applied as one undo
 * step, so a cancelled save can be taken back whole. Most helpers answer a positive number for
 * done, 0 for left as it is and a negative one for cancelled by the user.
 */
#include "document/saveas.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/chooser.h"
#include "document/copy.h"
#include "document/doclife.h"
#include "document/exists.h"
#include "document/save.h"
#include "document/textexport.h"
#include "editor/services.h"
#include "kit/dm.h"
#include "kit/res.h"
#include "kit/win.h"
#include "lib/error.h"
#include "lib/lhtml/elemtext.h"
#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "lib/url.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

constexpr long STRING_SAVE_AS = 581;  // "Save As"
// The chooser's buffer: a whole local path or URL.
constexpr int32_t SAVE_NAME_SIZE = 4096;
// Paragraph texts and marker payloads stay within this.
constexpr int32_t TEXT_LIMIT = 65535;
constexpr const char* ILLEGAL_NAME = "This name contains illegal characters or is too long.";
constexpr const char* EXISTS_QUESTION = "File %.100s already exists, save anyway?";

// A component that names a file of the folder it is joined to, and no other.
bool IsPlainComponent(std::string_view last) {
    // Joined to a folder, an empty name or "." would mean the folder itself and ".." its parent,
    // so none of them can stand for a file.
    return !last.empty() && last != "." && last != ".." && last.find('\\') == std::string_view::npos &&
           !StrHasControl(last);
}

// Copies the whole text or nothing: when it does not fit, out becomes the empty string.
// SaveRebaseLink and SaveImageMapCopy rely on that and take an empty name as "no target". The text
// must not be null.
bool CopyOut(const char* text, char* out, size_t size) {
    bool fits = StrCopyFits(text, std::strlen(text), out, size);
    if (!fits && out && size > 0) out[0] = '\0';
    return fits;
}

// The name kind of a location: its Sitebox's name type, else the default
// kind (local names here follow the long rules, as URLs do).
int16_t NameKindOf(Sitebox* sitebox) { return sitebox ? sitebox->nameType : 2; }
// Without a Sitebox this gives -1 where NameKindOf gives 2. This one is for the name rule
// routines, the other for comparing source and target kinds, so the two must not be exchanged.
int RuleKindOf(Sitebox* sitebox) { return sitebox ? sitebox->nameType : -1; }

// The check runs on a writable, null-ended copy, so the caller's string stays as it was.
bool IsInvalidName(const std::string& name, Sitebox* sitebox) {
    std::vector<char> copy(name.begin(), name.end());
    copy.push_back('\0');
    return NameIsInvalid(copy.data(), RuleKindOf(sitebox), false);
}

// The name is corrected in place in a buffer with room for the name and its null and no more, so
// the corrected name must not be longer than the one given.
std::string MadeValid(const std::string& name, Sitebox* sitebox) {
    std::vector<char> copy(name.begin(), name.end());
    copy.push_back('\0');
    NameMakeValid(copy.data(), RuleKindOf(sitebox), false);
    return copy.data();
}

// The word given completes the sentence shown to the user, "save" or "saveas".
void WarnLocked(const char* what) {
    xvt_dm_post_warning("This page is temporarily locked, you may not do a %s", what);
}

PageView* FirstView(Doc* doc) { return doc ? doc->views : nullptr; }

}  // namespace

// Names of resources.

int SaveIsRemote(const char* name) { return name && NameIsUrl(name) ? 2 : 0; }

// Prompts until a usable name is given. Only the last component can be edited: for "docs/a.htm"
// the entry "b.htm" gives "docs/b.htm". Answers false, with out untouched, for a null name, a
// cancelled prompt or an empty entry.
bool SaveAskRename(const char* name, Sitebox* targetSitebox, std::string& out) {
    if (!name) return false;
    char entry[100];
    // A last component of 100 bytes or more does not fit, and the first prompt then starts empty.
    // Later rounds show what the user typed last.
    CopyOut(NameLast(name), entry, sizeof entry);
    for (;;) {
        if (!MsgPrompt("Rename", "Rename to:", entry, sizeof entry) || !entry[0]) return false;
        // NameLast points into name itself, so the difference is the length of the folder part,
        // separator included.
        std::string folder(name, size_t(NameLast(name) - name));
        std::string renamed = folder + entry;
        if (!IsPlainComponent(entry) || IsInvalidName(renamed, targetSitebox)) {
            MsgErrorf("%s", ILLEGAL_NAME);
            continue;
        }
        // In a Sitebox a name is taken when a member page bears it; a listed page without the
        // member flag does not count. Elsewhere an existing resource decides. A taken name brings
        // the prompt back without a message.
        if (targetSitebox) {
            SiteboxPage* page = SiteboxFindPage(targetSitebox, renamed.c_str());
            if (page && (page->flags & SITEBOX_PAGE_MEMBER)) continue;
        } else if (LoadURLExists(renamed.c_str())) {
            continue;
        }
        out = renamed;
        return true;
    }
}

// Chooses the place for a resource beside the target. Answers 1 when something is to be stored at
// out, 0 when nothing is, and -1 when the user cancelled the whole save. With 0, out still tells
// what to refer to: the source, a file already there, or nothing when the name did not fit.
int SaveTargetName(const char* source, const char* target, int mode, char* out, size_t size,
                   Sitebox* targetSitebox) {
    if (!source || !target || !out || size == 0) return 0;
    // A resource at a URL stays where it is unless everything is copied. So does one whose last
    // component is no file name, since no place beside the target could be made from it.
    if ((mode != SAVE_COPY_ALL && NameIsUrl(source)) || !IsPlainComponent(NameLast(source))) {
        CopyOut(source, out, size);
        return 0;
    }
    // Both lengths together bound the joined name, with two bytes over for a separator and the
    // null.
    std::vector<char> name(std::strlen(target) + std::strlen(source) + 2);
    // The target gives the folder and the source the file name: "docs/new.htm" and "pics/a.gif"
    // make "docs/a.gif".
    NameReplaceLast(target, NameLast(source), name.data(), name.size());
    int kind = RuleKindOf(targetSitebox);
    if (NameIsInvalid(name.data(), kind, false)) NameMakeValid(name.data(), kind, false);
    // Making it valid drops characters: what is left must still be a file of that folder.
    if (!IsPlainComponent(NameLast(name.data()))) {
        CopyOut(source, out, size);
        return 0;
    }
    // A name too long for out has left it empty, which the callers read as no target at all.
    if (!CopyOut(name.data(), out, size)) return 0;
    // A resource already in its place is linked to as it stands: no copy of a
    // file onto itself, and no question about it.
    if (std::strcmp(source, out) == 0) return 0;
    if (!LoadURLExists(out)) return 1;
    // The answers count the buttons from 1 in the order given, so "Cancel" is 2 and falls to the
    // default.
    switch (MsgAsk("File Exists", "Save", "Cancel", "Rename", "Don't Save", nullptr, EXISTS_QUESTION, out)) {
    case 1: return 1;
    case 3: {
        std::string renamed;
        // Cancelling the rename acts like "Don't Save": out keeps the existing name, and the
        // reference will point at the file already there.
        if (!SaveAskRename(out, targetSitebox, renamed)) return 0;
        if (!CopyOut(renamed.c_str(), out, size)) return 0;
        return 1;
    }
    case 4: return 0;
    default: return -1;
    }
}

namespace {

// The reference a page at target writes for a resource named out: a file
// beside it by its bare name, anything else whole.
std::string ReferenceFrom(const std::string& target, const std::string& out) {
    // With the target "docs/new.htm", "docs/a.gif" becomes "a.gif" while "pics/a.gif" stays whole.
    if (!NameIsUrl(out.c_str()) && NameSameDir(out.c_str(), target.c_str())) return NameLast(out.c_str());
    if (NameIsUrl(out.c_str()) && NameIsUrl(target.c_str()) && NameSameDir(out.c_str(), target.c_str()))
        return NameLast(out.c_str());
    return out;
}

// A reference resolved against the base, with its fragment apart.
bool Resolve(const char* value, const char* base, std::string& resolved, std::string& fragment) {
    // An empty result counts as a failure, so after true the callers can use resolved as a name
    // without testing it.
    return UrlResolveString(value, base, nullptr, resolved, &fragment) && !resolved.empty();
}

}  // namespace

// Finds the new text for a picture reference. Answers 1 with out set, 0 when the reference stays
// as written, and -1 when the user cancelled. The names table carries decisions from one reference
// to the next within a save.
int SaveRebaseLink(const char* value, const char* base, const char* target, int copying, int fullUrls,
                   Sitebox* targetSitebox, std::string& out, NameValueList* names, bool sourceGreater,
                   PageView* view) {
    if (!value || !target) return 0;
    if (NameIsUrl(value) && copying != SAVE_COPY_ALL) return 0;
    std::string resolved, fragment;
    if (!Resolve(value, base, resolved, fragment)) return 0;
    // Full URLs without copying need no file name and no question: the resolved address goes in,
    // with its fragment put back behind "#".
    if (copying == SAVE_COPY_NONE && fullUrls) {
        out = resolved;
        if (!fragment.empty()) out += "#" + fragment;
        return 1;
    }
    // A resource met before gets the same name again, so a picture used five times is asked about
    // and copied once.
    if (const char* mapped = FormGet(names, resolved.c_str())) {
        out = ReferenceFrom(target, mapped);
        return 1;
    }
    // With neither copies nor full URLs wanted, there is one reason left to touch a reference: the
    // page comes from a place of a higher name kind and the file's name breaks the target's rules.
    if (copying == SAVE_COPY_NONE &&
        !(sourceGreater && IsInvalidName(NameLast(resolved.c_str()), targetSitebox)))
        return 0;
    std::vector<char> name(resolved.size() + std::strlen(target) + 2);
    int answer = SaveTargetName(resolved.c_str(), target, copying, name.data(), name.size(), targetSitebox);
    if (answer < 0) return -1;
    // An empty name means the new one did not fit; the reference then stays as it is.
    if (!name[0]) return 0;
    // Answer 0 copies nothing but still goes on below, since the reference may have to name the
    // source or the existing file from the new place. Without copying asked, only the reference
    // changes.
    if (answer == 1 && copying != SAVE_COPY_NONE) {
        // A copy that failed has told the user; the reference stays, and the
        // name is not taken for the next reference to the same resource.
        if (!CopyURLToFilePlain(resolved.c_str(), name.data(), targetSitebox, view)) return 0;
    }
    // Entered for answer 0 as well, so that a "Don't Save" is not asked again at the next
    // reference to the same resource.
    FormAdd(names, resolved.c_str(), name.data());
    out = ReferenceFrom(target, name.data());
    return 1;
}

// The counterpart of SaveRebaseLink for links to image maps, with the same answers and the same
// names table. The copy is made by MapEdCopyMap instead of the plain file copy.
int SaveImageMapCopy(const char* value, const char* base, const char* target, int fullUrls,
                     Sitebox* targetSitebox, std::string& out, NameValueList* names) {
    std::string resolved, fragment;
    if (!value || !target || !Resolve(value, base, resolved, fragment)) return 0;
    if (const char* mapped = FormGet(names, resolved.c_str())) {
        out = ReferenceFrom(target, mapped);
        return 1;
    }
    std::vector<char> name(resolved.size() + std::strlen(target) + 2);
    // The relative mode is passed whatever the save asked for. A map at a URL is therefore not
    // copied: its own address comes back with answer 0, and the link is written to that.
    int answer = SaveTargetName(resolved.c_str(), target, SAVE_COPY_RELATIVE, name.data(), name.size(), targetSitebox);
    if (answer < 0) return -1;
    if (!name[0]) return 0;
    // Without a copy under way the link keeps the map where it is.
    if (answer == 1 && !MapEdCopyMap(resolved.c_str(), name.data(), fullUrls, targetSitebox)) return 0;
    FormAdd(names, resolved.c_str(), name.data());
    out = ReferenceFrom(target, name.data());
    return 1;
}

// Copies a page's style sheet beside the target. A missing, built-in or nameless sheet needs
// nothing and answers 1. A negative answer means the user cancelled, the one outcome SavePageTo
// stops for at this point. The Doc must not be null when a copy is made.
int SaveStyleSheetCopy(StyleSheet* sheet, const char* base, const char* target, int copying,
                       Sitebox* targetSitebox, Doc* doc) {
    if (!sheet || sheet == StyleBuiltIn() || !sheet->name || !target) return 1;
    std::string resolved, fragment;
    if (!Resolve(sheet->name, base, resolved, fragment)) return 1;
    std::vector<char> name(resolved.size() + std::strlen(target) + 2);
    // With no copying asked, the sheet is still treated as a relative resource: a local one gets
    // its copy, one at a URL stays where it is.
    int answer = SaveTargetName(resolved.c_str(), target, copying == SAVE_COPY_NONE ? SAVE_COPY_RELATIVE : copying,
                                name.data(), name.size(), targetSitebox);
    if (answer != 1) return answer;
    // The new sheet lies in the page's folder, so the bare name is enough as the link. The old
    // string is freed here; SavePageTo has to take its copy before the call to be able to restore
    // it.
    MemFree(doc->styleHref);
    doc->styleHref = StrDup(NameLast(name.data()));
    return SaveStyleSheetToURL(sheet, name.data(), int16_t(copying), targetSitebox, doc);
}

// The walk over a page's tags.

namespace {

// One planned rewrite: the walk decides them all (asking, copying) before
// any text changes, so that the views never show a text their lines no
// longer match while a question is open; they are applied together after.
struct PlannedRewrite {
    Elem* elem;           // null for BODY
    bool wholeText;       // the element's or BODY's attribute text, not a marker
    int32_t offset;       // of the marker in the element's text
    int32_t oldLength;    // the old payload's
    std::string payload;  // the new one
};

// State of one walk. The plan holds Elem pointers and text offsets, so it must be applied before
// anything else edits the Doc. The context belongs to the caller.
struct RewriteWalk {
    SaveRewriteContext* context;
    std::vector<PlannedRewrite> planned;
};

// A URL value as a tag builder writes it: '"' and '>' escaped, bare when it
// can be, else quoted.
std::string UrlValueText(const std::string& value) {
    // For example, my pic.gif has a blank and comes out in quotes, while a"b.gif comes out bare as
    // a%22b.gif. An empty value is written as a pair of quotes.
    std::string escaped;
    for (char c : value) {
        if (c == '"') escaped += "%22";
        else if (c == '>') escaped += "%3E";
        else escaped += c;
    }
    bool bare = !escaped.empty();
    for (char c : escaped)
        if (HtmlIsSpace(static_cast<unsigned char>(c))) bare = false;
    return bare ? escaped : "\"" + escaped + "\"";
}

// The payload with the attribute's value replaced, every other byte kept;
// false when the attribute is not there.
bool ReplaceAttrValue(const char* text, int32_t length, int code, const char* name, const std::string& value,
                      std::string& out) {
    // A value is no longer than the text it stands in, so this size is enough for whatever the
    // search copies out.
    std::vector<char> buf(size_t(length) + 1);
    const char* after = nullptr;
    const char* at = HtmlFindAttr(text, length, code, buf.data(), ptrdiff_t(buf.size()), name, &after);
    if (!at || !after || after < at || after > text + length) return false;
    out.assign(text, size_t(at - text));
    // The attribute's name is copied from the tag, not from the argument, which keeps its upper or
    // lower case. For SRC=a.gif BORDER=0 and the value b.gif the result is SRC=b.gif BORDER=0.
    out.append(at, std::strlen(name));
    out += '=';
    out += UrlValueText(value);
    out.append(after, size_t(text + length - after));
    return true;
}

// The attribute's whole value, or false when the tag has none.
bool AttrValue(const char* text, int32_t length, int code, const char* name, std::string& value) {
    std::vector<char> buf(size_t(length) + 1);
    if (!HtmlFindAttr(text, length, code, buf.data(), ptrdiff_t(buf.size()), name)) return false;
    value = buf.data();
    return true;
}

// Tells from the pointer which text a tag was read from: no Elem means BODY, the start of the
// Elem's attributes means the whole attribute text, and anything else is a payload inside the
// Elem's text. For the last, the head is subtracted to get the offset where the marker begins.
void Plan(RewriteWalk* walk, Elem* elem, const char* text, int32_t length, std::string payload) {
    PlannedRewrite rewrite{elem, false, 0, length, std::move(payload)};
    if (!elem) rewrite.wholeText = true;
    else if (text == elem->attributes) rewrite.wholeText = true;
    else rewrite.offset = int32_t(text - elem->text) - int32_t(ELEM_MARKER_HEAD);
    walk->planned.push_back(std::move(rewrite));
}

// Plans the new SRC of a picture or input, or the BACKGROUND of BODY. Answers 0 only when the user
// cancelled, which ends the walk; a reference that cannot or need not change answers 1.
int RewriteSource(Elem* elem, int code, int32_t length, const char* text, RewriteWalk* walk) {
    SaveRewriteContext* c = walk->context;
    int copying = c->flags & SAVE_REWRITE_COPY_MASK;
    bool fullUrls = c->flags & SAVE_REWRITE_FULL_URLS;
    // A source kind above the target's means that names accepted at the old place may be refused
    // at the new one.
    bool greater = c->sourceKind > c->targetKind;
    if (!copying && !fullUrls && !greater) return 1;
    const char* attr = code == TAG_BODY ? "BACKGROUND" : "SRC";
    std::string value;
    if (!AttrValue(text, length, code, attr, value) || value.empty()) return 1;
    std::string out;
    int answer = SaveRebaseLink(value.c_str(), c->base.c_str(), c->target.c_str(), copying, fullUrls,
                                c->targetSitebox, out, c->names, greater, c->view);
    if (answer < 0) return 0;
    // An unchanged value is not planned, so it leaves no undo record and does not set the rewrite
    // flag of the Doc.
    if (answer == 0 || out == value) return 1;
    if (NameIsUrl(value.c_str()) && copying != SAVE_COPY_ALL) return 1;
    std::string payload;
    if (ReplaceAttrValue(text, length, code, attr, out, payload)) Plan(walk, elem, text, length, payload);
    return 1;
}

// Plans the new HREF of a link or ACTION of a form. Links get a new address but their pages are
// not copied, image maps excepted. Answers 0 only when the user cancelled a question about a map.
int RewriteLink(Elem* elem, int code, int32_t length, const char* text, RewriteWalk* walk) {
    SaveRewriteContext* c = walk->context;
    if (code == TAG_FORM && c->targetSitebox && NameIsUrl(c->base.c_str())) c->flags |= SAVE_REWRITE_FULL_URLS;
    const char* attr = code == TAG_A ? "HREF" : "ACTION";
    std::string value;
    // A reference within the page itself, or one that names its scheme, means the same from the
    // new place.
    if (!AttrValue(text, length, code, attr, value) || value.empty() || value[0] == '#' ||
        NameHasScheme(value.c_str()))
        return 1;
    std::string resolved, fragment;
    if (!Resolve(value.c_str(), c->base.c_str(), resolved, fragment)) return 1;
    // The fragment is cut off for the comparisons: page.htm#top is judged as page.htm.
    std::string given = value.substr(0, value.find('#'));
    // A simple link names a file of the page's own folder. It is left relative, on the footing
    // that the linked page keeps its place beside this one.
    bool simple = NameSameDir(resolved.c_str(), given.c_str()) || given == NameLast(resolved.c_str());
    bool fullUrls = c->flags & SAVE_REWRITE_FULL_URLS;
    std::string out;
    if (!simple && !NameIsUrl(value.c_str()) &&
        std::strcmp(MimeTypeOfName(given.c_str()), "application/x-pelimap") == 0) {
        int answer = SaveImageMapCopy(value.c_str(), c->base.c_str(), c->target.c_str(), fullUrls, c->targetSitebox,
                                      out, c->names);
        if (answer < 0) return 0;
        // Answer 0 falls through: a map that was not copied is treated like any other link below.
        if (answer == 1) {
            std::string payload;
            if (out != given && ReplaceAttrValue(text, length, code, attr, out, payload))
                Plan(walk, elem, text, length, payload);
            return 1;
        }
    }
    std::string last = NameLast(resolved.c_str());
    bool invalid = simple && IsInvalidName(last, c->targetSitebox);
    // With the base docs/old.htm, the link c.htm is simple and stays if its name is valid, while
    // b/c.htm#x is not simple and becomes docs/b/c.htm#x. Full URLs rewrite both.
    if (!(fullUrls || invalid || (!simple && !NameIsUrl(value.c_str())))) return 1;
    // An invalid simple name is corrected and stays a bare name; in the other cases the resolved
    // address is written.
    out = invalid && !fullUrls ? MadeValid(last, c->targetSitebox) : resolved;
    if (!fragment.empty()) out += "#" + fragment;
    if (out == value) return 1;
    std::string payload;
    if (ReplaceAttrValue(text, length, code, attr, out, payload)) Plan(walk, elem, text, length, payload);
    return 1;
}

// Sorts the tags by how their reference is treated. The answer is passed on to SaveWalkTags, where
// 0 stops the walk; tags without a handled reference answer 1 and are passed over.
int RewriteRoutine(Doc*, Elem* elem, int code, int32_t length, const char* text, void* p) {
    auto* walk = static_cast<RewriteWalk*>(p);
    switch (code) {
    case TAG_IMG:
    case TAG_INPUT:
    case TAG_BODY: return RewriteSource(elem, code, length, text, walk);
    case TAG_A:
    case TAG_FORM: return RewriteLink(elem, code, length, text, walk);
    default: return 1;
    }
}

// The marker of the code with the payload.
std::string MarkerOf(int code, const std::string& payload) {
    // The payload's length goes into two bytes, the high one first: 300 bytes are written as 1 and
    // 44, since 1 * 256 + 44 = 300. A payload over 65535 bytes cannot be expressed, and
    // ApplyRewrites leaves such a one out.
    std::string marker(ELEM_MARKER_HEAD, '\0');
    marker[0] = char(ELEM_MARK);
    marker[1] = char((payload.size() >> 8) & 0xFF);
    marker[2] = char(payload.size() & 0xFF);
    marker[3] = char(code);
    return marker + payload;
}

// Applies what the walk planned, last first, so that the offsets of those
// before stay true.  Answers whether anything was replaced.
bool ApplyRewrites(Doc* doc, std::vector<PlannedRewrite>& planned) {
    bool any = false;
    for (size_t i = planned.size(); i-- > 0;) {
        // The positions are worked out afresh from the Elem for each rewrite, because an earlier
        // replacement in the same Elem may have moved its text to a larger buffer.
        PlannedRewrite& r = planned[i];
        if (r.payload.size() > size_t(TEXT_LIMIT)) continue;
        char* position;
        int code;
        if (!r.elem) {
            position = doc->bodyAttrs;
            code = TAG_BODY;
        } else if (r.wholeText) {
            position = r.elem->attributes;
            code = r.elem->code;
        } else {
            position = r.elem->text + r.offset + ELEM_MARKER_HEAD;
            code = ElemCode(r.elem->text + r.offset);
        }
        std::string marker = MarkerOf(code, r.payload);
        if (SaveReplaceTag(doc, r.elem, position, r.oldLength, marker.data(), int32_t(marker.size()), 0)) any = true;
    }
    return any;
}

}  // namespace

// Handles a single tag with the rules of the whole walk, but applies the change at once. The text
// pointer passed in may be invalid afterwards, so a caller must read the Elem again, as
// SaveWalkTags does.
int SaveRewriteTag(Doc* doc, Elem* elem, int code, int32_t length, const char* text, void* context) {
    RewriteWalk walk{static_cast<SaveRewriteContext*>(context), {}};
    int answer = RewriteRoutine(doc, elem, code, length, text, &walk);
    ApplyRewrites(doc, walk.planned);
    return answer;
}

// Replacing tags and taking them back.

void SaveShiftOffsets(Doc* doc, Elem* elem, int32_t from, int32_t diff) {
    if (!doc || !elem || diff == 0) return;
    for (PageView* view = doc->views; view; view = view->nextView) {
        // Form fields live in their FORM's paragraph, images in their own.
        for (VPara* vpara = ViewFindVParaByElem(view, elem); vpara; vpara = vpara->parent)
            for (int32_t i = 0; i < vpara->objectCount; ++i) {
                // The caller passes the old end of the replaced marker as from. With from 40 and
                // diff 5, an object at 52 moves to 57 and one at 12 stays.
                EmbeddedObj& obj = vpara->objects[i];
                if (obj.element == elem && obj.tagOffset >= from) obj.tagOffset += diff;
            }
    }
}

// Exchanges one tag's payload. The position points at the old payload, behind its marker head,
// while newMarker begins with a head of its own. All checks come before the first change, so false
// means that neither the text nor the undo list was touched.
bool SaveReplaceTag(Doc* doc, Elem* elem, char* position, int32_t oldLength, const char* newMarker,
                    int32_t newLength, int noUndo) {
    if (!doc || !position || !newMarker || newLength < int32_t(ELEM_MARKER_HEAD)) return false;
    // Attribute texts are stored without a marker head, so the head of newMarker is skipped and
    // only the payload is kept.
    if (position == doc->bodyAttrs || (elem && position == elem->attributes)) {
        bool body = position == doc->bodyAttrs;
        char*& field = body ? doc->bodyAttrs : elem->attributes;
        // The undo record gets its own copy, since the old string is freed below. BODY has no Elem
        // index and is recorded as -1; UndoSaveAs takes a negative index for it.
        if (!noUndo) UndoAddAttrs(doc, 0, body ? -1 : elem->index, StrDup(field));
        auto* text = static_cast<char*>(myalloc(size_t(newLength) - ELEM_MARKER_HEAD + 1));
        std::memcpy(text, newMarker + ELEM_MARKER_HEAD, size_t(newLength) - ELEM_MARKER_HEAD);
        text[newLength - int32_t(ELEM_MARKER_HEAD)] = '\0';
        MemFree(field);
        field = text;
        // Tells SavePageTo that this save has changed the Doc: the views must be laid out again,
        // and a cancelled save has an undo step to take back.
        doc->flags2 |= DOC2_SAVE_AS_REWRITES;
        return true;
    }
    if (!elem || !elem->text) return false;
    int32_t start = int32_t(position - elem->text) - int32_t(ELEM_MARKER_HEAD);
    int32_t oldEnd = start + int32_t(ELEM_MARKER_HEAD) + oldLength;
    if (start < 0 || oldEnd > elem->length) return false;
    // The heads cancel out: a payload growing from 9 to 15 bytes gives 6, a shrinking one a
    // negative number.
    int32_t diff = newLength - (oldEnd - start);
    if (int64_t(elem->length) + diff > TEXT_LIMIT) return false;
    if (!noUndo) {
        auto* old = static_cast<char*>(myalloc(size_t(oldEnd - start) + 1));
        std::memcpy(old, elem->text + start, size_t(oldEnd - start));
        // The record covers the marker as it will stand after the change, from start to start +
        // newLength, and holds the old bytes to put back there.
        UndoAddReplace(doc, 0, elem->index, start, elem->index, start + newLength, old);
    }
    SaveShiftOffsets(doc, elem, oldEnd, diff);
    // The capacity includes the final null. Ten spare bytes are added so that a small growth later
    // on need not move the text again.
    if (elem->length + diff + 1 > elem->capacity) {
        int32_t capacity = elem->length + diff + 1 + 10;
        auto* grown = static_cast<char*>(myalloc(size_t(capacity)));
        std::memcpy(grown, elem->text, size_t(elem->length) + 1);
        MemFree(elem->text);
        elem->text = grown;
        elem->capacity = capacity;
    }
    // The tail moves first, its final null with it. Were a longer marker written before that, it
    // would overwrite the start of the tail. The two ranges can overlap, hence memmove.
    std::memmove(elem->text + oldEnd + diff, elem->text + oldEnd, size_t(elem->length - oldEnd) + 1);
    std::memcpy(elem->text + start, newMarker, size_t(newLength));
    elem->length += diff;
    doc->flags2 |= DOC2_SAVE_AS_REWRITES;
    return true;
}

// Takes one record back and frees it. The record must be off the Doc's undo list with its next
// pointer cleared, because the routine that frees it at the end takes a list. It handles the three
// kinds named below and adds no undo records of its own.
void UndoSaveAs(Doc* doc, UndoRec* record) {
    if (!doc || !record) return;
    switch (record->kind) {
    case UNDO_REPLACE: {
        Elem* elem = ViewFindElem(doc, record->para1);
        if (elem && elem->text && record->data && record->off1 >= 0 && record->off1 < elem->length) {
            char* at = elem->text + record->off1;
            // The length to replace is read from the marker now in the text, and the length to
            // restore from the saved one. If either is shorter than a marker head, the text is
            // left alone.
            size_t current = ElemItemLen(at, size_t(elem->length - record->off1));
            size_t saved = ElemItemLen(record->data);
            if (current >= ELEM_MARKER_HEAD && saved >= ELEM_MARKER_HEAD)
                SaveReplaceTag(doc, elem, at + ELEM_MARKER_HEAD, int32_t(current - ELEM_MARKER_HEAD), record->data,
                               int32_t(saved), 1);
        }
        break;
    }
    case UNDO_ATTRS: {
        char** field = nullptr;
        if (record->para1 < 0) field = &doc->bodyAttrs;
        else if (Elem* elem = ViewFindElem(doc, record->para1)) field = &elem->attributes;
        if (field) {
            MemFree(*field);
            *field = record->data;
            // The saved string now belongs to the Doc. Clearing the pointer keeps the record's
            // release from freeing it.
            record->data = nullptr;
        }
        break;
    }
    case UNDO_GROUP:
        // Newest member first: each is taken back in the text the later ones left.
        for (UndoRec* member = record->members; member;) {
            // The call below frees the member, so its successor is fetched first and the link cut,
            // or the rest of the group would be freed with it.
            UndoRec* next = member->next;
            member->next = nullptr;
            UndoSaveAs(doc, member);
            member = next;
        }
        // The members are freed by now; the group must not reach them again when it is released
        // itself.
        record->members = nullptr;
        break;
    default: InternalError("UndoSaveAs: Can't get here");
    }
    UndoFreeList(record);
}

// Takes back the newest undo step. The caller must know that this step is the Save As's own, or an
// edit of the user's would be undone instead.
void SavePopUndo(Doc* doc) {
    if (!doc || !doc->undo) return;
    UndoRec* record = doc->undo;
    doc->undo = record->next;
    record->next = nullptr;
    UndoSaveAs(doc, record);
}

namespace {

// Runs the walk over the Doc and applies what it planned as one undo step
// (the redo list kept as it was).  False when the user cancelled: nothing
// is changed then.
bool RebaseDoc(Doc* doc, SaveRewriteContext* context) {
    // The walk asks and copies but changes no text, so a cancelled one can return here with
    // nothing to take back.
    RewriteWalk walk{context, {}};
    if (!SaveWalkTags(doc, RewriteRoutine, &walk, nullptr)) return false;
    UndoMarker marker = UndoMarkerOf(doc, 0);
    // The redo list is set aside while undo records are added. Whatever stands in its place
    // afterwards is freed, and the old list is put back.
    UndoRec* redo = doc->redo;
    doc->redo = nullptr;
    ApplyRewrites(doc, walk.planned);
    // Binds the records added since the marker into one step, which lets a single SavePopUndo take
    // back all the rewrites.
    UndoEndGroup(doc, 0, marker);
    UndoFreeList(doc->redo);
    doc->redo = redo;
    return true;
}

// Fills the context for a walk. The strings are copied, but the names table is new and the caller
// must free it or take it over.
void InitContext(SaveRewriteContext& context, int copying, int fullUrls, const char* base, const char* target,
                 Sitebox* sourceSitebox, Sitebox* targetSitebox, PageView* view) {
    context.flags = uint16_t((copying & SAVE_REWRITE_COPY_MASK) | (fullUrls ? SAVE_REWRITE_FULL_URLS : 0));
    context.sourceKind = NameKindOf(sourceSitebox);
    context.targetKind = NameKindOf(targetSitebox);
    context.base = base ? base : "";
    context.target = target ? target : "";
    context.targetSitebox = targetSitebox;
    context.names = FormNew(nullptr, target, 0);
    context.view = view;
}

}  // namespace

// Rewrites a Doc's references for a place without storing it. They are resolved against its BASE
// HREF if it has one, else its own address. The names table is dropped afterwards, so a second
// call asks afresh.
void SaveRebaseImport(Doc* doc, const char* target, Sitebox* targetSitebox, int copying, int fullUrls) {
    if (!doc || !target) return;
    SaveRewriteContext context{};
    InitContext(context, copying, fullUrls, doc->baseHref ? doc->baseHref : doc->url, target, doc->sitebox,
                targetSitebox, nullptr);
    RebaseDoc(doc, &context);
    FormFree(context.names);
}

// Saving at a new place.

Doc* SavePageTo(Doc* doc, const char* givenName, int copying, int fullUrls, int import, Sitebox* targetSitebox,
                PageView* view) {
    // The answer is null when the save was refused or cancelled, the given Doc when its store
    // could not be started, and otherwise the Doc being written, which is a duplicate unless the
    // save is in place.
    if (!doc || !givenName) return nullptr;
    std::string name = givenName;
    std::string base = doc->url ? doc->url : "";
    // Cleared before the start, so that later on the flag tells of this save's rewrites and not of
    // an earlier one's.
    doc->flags2 &= uint16_t(~DOC2_SAVE_AS_REWRITES);
    bool inPlace = doc->flags2 & DOC2_SAVE_IN_PLACE;
    bool rewriting = false, forceHead = false;
    bool mail = StrIPrefix("mailto:", name.c_str()) != nullptr;
    // A mail has no folder for copies to lie in and no Sitebox to belong to. The page goes out
    // with a complete head.
    if (mail) {
        rewriting = true;
        copying = SAVE_COPY_NONE;
        fullUrls = SAVE_FULL_URLS_OFF;
        targetSitebox = nullptr;
        forceHead = true;
    } else if (!doc->url || NameCompare(name.c_str(), doc->url) != 0) {
        rewriting = true;
        if (!import) {
            Doc* there = DocFindURL(name.c_str(), nullptr, nullptr);
            // Another Doc already open under the name is closed if it has no views, or if it is
            // unmodified and none of its views is live. The second search shows whether the name
            // is free then.
            if (there && there != doc &&
                (!there->views || (!(there->flags & DOC_MODIFIED) && !DocHasLiveView(there)))) {
                DocClose(there);
                there = DocFindURL(name.c_str(), nullptr, nullptr);
            }
            if (there && there != doc) {
                MsgErrorf("%.40s is already open, specify a different name.", name.c_str());
                if (inPlace) return nullptr;
            } else if (LoadURLExists(name.c_str())) {
                int answer = MsgAsk("File Exists", "Save", "Don't Save", "Rename", nullptr, nullptr, EXISTS_QUESTION,
                                    name.c_str());
                if (answer == 3) {
                    std::string renamed;
                    if (!SaveAskRename(name.c_str(), targetSitebox, renamed)) return nullptr;
                    name = renamed;
                } else if (answer != 1) {
                    return nullptr;
                }
            }
        }
    }
    // Looked up after the questions, because a rename may have changed the name.
    if (!targetSitebox && !mail) targetSitebox = SiteboxLoadForURL(name.c_str(), view);
    // A page from a local file has no URL to build full ones from. Only an express wish for them
    // brings the question; otherwise the links quietly stay relative.
    if (!mail && !NameIsUrl(base.c_str()) && NameIsUrl(name.c_str())) {
        if (fullUrls == SAVE_FULL_URLS_ON &&
            MsgAsk("Can't make an URL from a local filename", "Save", "Cancel", nullptr, nullptr, nullptr,
                   "Can't generate full URLs for local files, Ok to leave links relative?") != 1)
            return nullptr;
        fullUrls = SAVE_FULL_URLS_OFF;
    } else if (fullUrls == SAVE_FULL_URLS_NOT_CHOSEN) {
        // Where the user made no choice, links stay relative inside a Sitebox, whose pages lie
        // together, and become full elsewhere.
        fullUrls = targetSitebox ? SAVE_FULL_URLS_OFF : SAVE_FULL_URLS_ON;
    }
    // The rewritten references are meant for the new place. If the old BASE HREF stayed in the
    // page, they would be resolved against it, so it goes and serves here as the base of the
    // rewriting.
    bool dropBase = doc->baseHref && (copying != SAVE_COPY_NONE || fullUrls);
    if (dropBase) {
        base = doc->baseHref;
        rewriting = true;
    }
    bool sameDir = NameSameDir(base.c_str(), name.c_str());
    // Within one folder the relative references stay true, so neither relative copies nor full
    // URLs are needed. A wish to copy everything still holds.
    if (sameDir) {
        if (copying == SAVE_COPY_RELATIVE) copying = SAVE_COPY_NONE;
        fullUrls = SAVE_FULL_URLS_OFF;
    }
    // Everything asked: the Doc to write.
    Doc* written = inPlace ? doc : DocDuplicate(doc);
    auto* context = static_cast<SaveContext*>(myalloc(sizeof(SaveContext)));
    // Set for a duplicate only: the id lets the completion of the store find and close the page it
    // was copied from.
    if (written != doc) context->copiedDocId = doc->id;
    if (rewriting) {
        MemFree(written->askedUrl);
        written->askedUrl = nullptr;
    }
    if (dropBase) {
        context->restoreBase = true;
        // The string moves into the context without being copied; either the restore below or the
        // context's release deals with it.
        context->oldBaseHref = written->baseHref;
        written->baseHref = nullptr;
    }
    // The way out for a cancelled save: puts the Doc back as it was, unlocks it, frees the context
    // and closes a duplicate. Its null is what SavePageTo then answers. The context must not be
    // used after it.
    auto undoSaveAs = [&]() {
        // Without the flag no rewrite was recorded, and the newest undo step would be an edit made
        // before the save.
        if (written->flags2 & DOC2_SAVE_AS_REWRITES) SavePopUndo(written);
        written->flags2 &= uint16_t(~DOC2_SAVE_AS_REWRITES);
        if (context->restoreBase) {
            MemFree(written->baseHref);
            written->baseHref = context->oldBaseHref;
            // The Doc owns the string again, so the release of the context must not find it.
            context->oldBaseHref = nullptr;
        }
        if (context->restoreStyle) {
            MemFree(written->styleHref);
            written->styleHref = context->oldStyleHref;
            context->oldStyleHref = nullptr;
        }
        written->flags &= uint16_t(~DOC_LOCKED);
        PageWinUpdateDocNavButtons(written);
        SaveContextRelease(context);
        if (written != doc) DocClose(written);
        return nullptr;
    };
    bool copied = false;
    if (rewriting && (copying != SAVE_COPY_NONE || fullUrls || targetSitebox)) {
        if (!import && written->styleHref && written->styleSheet) {
            context->restoreStyle = true;
            // Copied beforehand because SaveStyleSheetCopy frees the Doc's string when it sets the
            // new link.
            context->oldStyleHref = StrDup(written->styleHref);
            if (SaveStyleSheetCopy(written->styleSheet, base.c_str(), name.c_str(), copying, targetSitebox, written) < 0)
                return undoSaveAs();
        }
        // The walk can stop for questions to the user; the lock keeps the save commands off the
        // Doc meanwhile.
        written->flags |= DOC_LOCKED;
        PageWinUpdateDocNavButtons(written);
        SaveRewriteContext rewrite{};
        InitContext(rewrite, copying, fullUrls, base.c_str(), name.c_str(), written->sitebox, targetSitebox, view);
        bool done = RebaseDoc(written, &rewrite);
        // The new names table is handed to the Doc even when the walk was cancelled, so it has an
        // owner on both ways out.
        FormFree(written->saveAsNames);
        written->saveAsNames = rewrite.names;
        if (!done) return undoSaveAs();
        copied = copying != SAVE_COPY_NONE || fullUrls;
    }
    // A complete head is forced for a plain move to another folder: no copies, no full URLs, no
    // Sitebox at the target and no import. A mail keeps the setting made above.
    if (!mail)
        forceHead = !copied && !targetSitebox && rewriting && !sameDir && !import;
    if (written->flags2 & DOC2_SAVE_AS_REWRITES) {
        // The rewritten references show resolved from the new place.
        char* url = written->url;
        written->url = StrDup(name.c_str());
        ViewLayoutDocViews(written);
        MemFree(written->url);
        // The address is lent for the layout alone. The old one goes back because the page has not
        // been stored at the new place yet.
        written->url = url;
    }
    // A store that could not start has failed already and told the user so.
    if (!SavePageWith(written, name.c_str(), forceHead, view, 0, context)) return doc;
    return written;
}

// The commands.

void PageSaveAs(Doc* doc, PageView* view) {
    if (!view) view = FirstView(doc);
    if (!doc || !view) {
        InternalError("No view in PageSaveAs");
        return;
    }
    std::string proposed = doc->url ? doc->url : "";
    // The location field is read only while this view is the one its window shows; otherwise the
    // field may speak of another page. What the user typed there goes before the Doc's address.
    if (view->window && PageWinViewOf(view->window) == view && view->doc == doc) {
        if (WINDOW field = xvt_win_get_ctl(view->window, PAGE_CTL_LOCATION)) {
            char text[SAVE_NAME_SIZE];
            PlatGetText(field, text, sizeof text);
            if (text[0]) proposed = text;
        }
    }
    // An address that ends in a folder offers no file name, so a short one made from the address
    // is joined to it.
    if (NameIsUrl(proposed.c_str()) && NameHasNoFile(proposed.c_str())) {
        char shortName[256];
        NameShortFromUrl(proposed.c_str(), shortName, sizeof shortName, -1);
        if (shortName[0]) proposed = NameJoinString(proposed, shortName);
    }
    // The page is written as HTML, so another type's ending is exchanged: "pics/a.gif" becomes
    // "pics/a.htm". A dot counts only in the last component, so "v1.2/readme" becomes
    // "v1.2/readme.htm" and the folder stays whole.
    if (std::strcmp(MimeTypeOfName(proposed.c_str()), "text/html") != 0) {
        size_t last = proposed.size() - std::strlen(NameLast(proposed.c_str()));
        size_t dot = proposed.rfind('.');
        proposed = proposed.substr(0, dot != std::string::npos && dot >= last ? dot : proposed.size()) + ".htm";
    }
    std::vector<char> buffer(SAVE_NAME_SIZE);
    if (!CopyOut(proposed.c_str(), buffer.data(), buffer.size())) buffer[0] = '\0';
    ChooserRun(view, STRING_SAVE_AS, buffer.data(), int32_t(buffer.size()), CHOOSER_SAVE_PAGE, SaveAsChosen, nullptr);
}

// Takes the name picked in the chooser. Answers 0 when the name or the moment does not allow the
// save or the user backs out, and 1 when the work was handed on or there is nothing to work with.
int SaveAsChosen(void* owner, const char* chosen, ChooserState* state) {
    auto* view = static_cast<PageView*>(owner);
    Doc* doc = view ? view->doc : nullptr;
    if (!doc || !chosen || !state) return 1;
    std::string name = chosen;
    Sitebox* sitebox = SiteboxLoadForURL(name.c_str(), view);
    if (!StrIPrefix("mailto:", name.c_str()) && IsInvalidName(name, sitebox)) {
        MsgErrorf("%s", ILLEGAL_NAME);
        std::string valid = MadeValid(name, sitebox);
        // The corrected name is put into the chooser's buffer, to be offered in place of the
        // refused one. The save itself does not go on with it.
        if (state->buffer && state->bufferSize > 0) CopyOut(valid.c_str(), state->buffer, size_t(state->bufferSize));
        return 0;
    }
    // The text formats write an export and leave the Doc at its address, so they come before the
    // test for a locked Doc. They ask about an existing file here because they bypass SavePageTo.
    if (state->formatChoice != 0) {
        if (LoadURLExists(name.c_str()) &&
            MsgAsk("Save", "Save", "Cancel", nullptr, nullptr, nullptr, EXISTS_QUESTION, name.c_str()) != 1)
            return 0;
        if (state->formatChoice == 1) SavePlainText(view, name.c_str());
        else if (state->formatChoice == 2) SaveFormattedText(view, name.c_str());
        else SaveFiltered();
        return 1;
    }
    bool mail = StrIPrefix("mailto:", name.c_str()) != nullptr;
    if (doc->flags & DOC_LOCKED) {
        WarnLocked("saveas");
        return 0;
    }
    // In place, the open Doc itself becomes the page at the new address. A mail goes out from a
    // duplicate, so the Doc on screen keeps its own.
    if (!mail) doc->flags2 |= DOC2_SAVE_IN_PLACE;
    // If both image flags are set, copying everything wins.
    int copying = (state->flags & CHOOSER_IMAGES_ALL) ? SAVE_COPY_ALL
                  : (state->flags & CHOOSER_IMAGES_RELATIVE) ? SAVE_COPY_RELATIVE
                                                             : SAVE_COPY_NONE;
    // Options the user did not use are passed as "not chosen", which lets SavePageTo decide by the
    // target. An unmarked box would instead be a decision for relative links.
    int fullUrls = !(state->flags & CHOOSER_OPTIONS_USED) ? SAVE_FULL_URLS_NOT_CHOSEN
                   : (state->flags & CHOOSER_FULL_URLS)  ? SAVE_FULL_URLS_ON
                                                         : SAVE_FULL_URLS_OFF;
    // Kept because the Doc may be gone after the call, and its pointer must not be used then.
    int64_t id = doc->id;
    Doc* saved = SavePageTo(doc, name.c_str(), copying, fullUrls, 0, nullptr, view);
    // The save may have ended already (a local store in the same pass is
    // not: requests end at the tick); the Doc is found again.
    if (Doc* again = DocFindById(id)) again->flags2 &= uint16_t(~DOC2_SAVE_IN_PLACE);
    return saved ? 1 : 0;
}

void SaveCommand(PageView* view) {
    if (!view || !view->doc) return;
    // A title still being edited in the window is taken into the Doc first, or the page would be
    // stored with the old one.
    if (view->window) PageWinCommitTitle(view->window);
    Doc* doc = view->doc;
    // Inside a running task the save is put off. The second argument is nonzero for an untitled
    // page, as it is for a Save As.
    if (TaskDepth() != 0) {
        DocDeferSave(doc, (doc->flags & DOC_UNTITLED) != 0);
        return;
    }
    // These pages cannot be stored back to their address as they stand, so the user is asked for a
    // name.
    if ((doc->flags & (DOC_UNTITLED | DOC_FAILED)) || (doc->flags2 & DOC2_IMAGE_PAGE)) {
        PageSaveAs(doc, view);
        return;
    }
    // A page still arriving, or already on its way to the server, would be
    // stored half or twice.
    if (doc->flags & DOC_LOCKED) {
        WarnLocked("save");
        return;
    }
    SavePage(doc, doc->url, 0, 0, view, 0);
}

void SaveAsCommand(PageView* view) {
    if (!view || !view->doc) return;
    if (view->window) PageWinCommitTitle(view->window);
    Doc* doc = view->doc;
    // Tested before the task depth, unlike in SaveCommand: a locked page gets the warning at once
    // and no Save As is put off for it.
    if (doc->flags & DOC_LOCKED) {
        WarnLocked("saveas");
        return;
    }
    if (TaskDepth() != 0) {
        DocDeferSave(doc, 1);
        return;
    }
    PageSaveAs(doc, view);
}

namespace {

// The Elem after this one in document order (pre-order), or null.
Elem* NextInTree(Elem* elem) {
    if (elem->children) return elem->children;
    // Climbs until an ancestor has a next sibling. The climb does not stop at the Elem a walk
    // began with, so the walk runs on to the end of the document unless the caller ends it.
    for (; elem; elem = elem->parent)
        if (elem->next) return elem->next;
    return nullptr;
}

Elem* RangeElem(const TextPos& pos) { return pos.vpara ? pos.vpara->elem : nullptr; }

// Whether the Elem lies in the tree that starts at first.
bool InTree(Elem* first, const Elem* wanted) {
    // Looks from first onwards only, so an Elem that comes before it in the document is not found.
    for (Elem* e = first; e; e = NextInTree(e))
        if (e == wanted) return true;
    return false;
}

}  // namespace

// Calls the routine for each Elem's own tag, then for the markers in its text in order, and for
// BODY at the end. Answers false as soon as the routine answers 0. The routine may change the Elem
// it is given, but the tree must keep its shape.
bool SaveWalkTags(Doc* doc, SaveTagFn routine, void* context, const Selection* range) {
    if (!doc || !routine) return true;
    Elem* first = doc->root;
    Elem* last = nullptr;
    size_t startOffset = 0, endOffset = 0;
    if (range) {
        Elem* start = RangeElem(range->start);
        // A start that is no longer in the tree is ignored, and the walk begins at the root.
        if (start && InTree(doc->root, start)) {
            first = start;
            startOffset = size_t(std::max(range->start.offset, 0));
        }
        Elem* end = RangeElem(range->end);
        // The end is searched from the start on. One that lies before it is not found, and the
        // walk then runs to the end of the document.
        if (end && InTree(first, end)) {
            last = end;
            endOffset = size_t(std::max(range->end.offset, 0));
        }
    }
    for (Elem* elem = first; elem; elem = NextInTree(elem)) {
        const char* attrs = elem->attributes ? elem->attributes : "";
        if (!routine(doc, elem, elem->code, int32_t(std::strlen(attrs)), attrs, context)) return false;
        // The start offset applies to the first Elem's text only; its own tag has been reported
        // all the same, even if the range begins in mid-text.
        size_t offset = elem == first ? startOffset : 0;
        for (;;) {
            // Read again each time round: the routine may have changed the text.
            size_t limit = ElemTextLimit(elem);
            if (elem == last && endOffset < limit) limit = endOffset;
            if (offset >= limit || !elem->text) break;
            const char* p = elem->text + offset;
            size_t step = ElemItemLen(p, limit - offset);
            if (step == 0) break;
            // Plain text between markers is stepped over without a call.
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
        // Ends a range at its last Elem, ahead of the BODY call below.
        if (elem == last) return true;
    }
    // BODY belongs to no Elem, so the routine gets null for it. It is left out when a range was
    // given, even one that covers the whole page.
    if (!range && doc->bodyAttrs)
        return routine(doc, nullptr, TAG_BODY, int32_t(std::strlen(doc->bodyAttrs)), doc->bodyAttrs, context) != 0;
    return true;
}
