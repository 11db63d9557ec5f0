// The insert commands of the page editor: rule, line break and link.
#include "editor/insert.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/services.h"
#include "editor/shownviews.h"
#include "kit/res.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/url.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The guard, and whether the view still stands once its question (a
// protected page) is answered.
bool Refused(PageView* view) {
    // A view without a Doc counts as refused, so callers may use view->doc once this returns
    // false. The hold is taken before the guard runs, because its question can let the view go
    // away.
    if (!view || !view->doc) return true;
    EditHeldView held = EditHoldView(view);
    if (PageWinEditRefused(view)) return true;
    return !EditHeldViewStands(view, held);
}

// The flag on the start position decides this; the two offsets are not compared.
bool SelEmpty(const PageView* view) { return view->selection.start.flags & POS_COLLAPSED; }

// The edit buffer is shared, so it is reset first and the record is handed back as a string of its
// own, which a later StartRecord or EndRecord cannot overwrite.
std::string StartRecord(int code, const std::string& attrs) {
    EditBufReset();
    EditBufPutStart(code, attrs.empty() ? nullptr : attrs.c_str());
    return EditBufString();
}
std::string EndRecord(int code) {
    EditBufReset();
    EditBufPutEnd(code);
    return EditBufString();
}

// One start record without attributes replacing the selection as typing, an
// undo step of its own: sealed before and after.
int InsertEmptyElement(PageView* view, int code) {
    if (Refused(view)) return 0;
    Doc* doc = view->doc;
    std::string run = StartRecord(code, "");
    UndoSeal(doc);
    EditHeldView held = EditHoldView(view);
    int done = EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 1);
    // The view is tested again after the edit and its Doc read afresh, so that the closing seal is
    // skipped when the view no longer stands.
    if (EditHeldViewStands(view, held, false) && view->doc) UndoSeal(view->doc);
    return done;
}

// "pics/a.html" is local, and so is a bare "#top". This is not the opposite of IsURL: "mailto:x"
// is neither.
bool IsLocalName(const std::string& name) { return name.find("://") == std::string::npos && name.rfind("mailto:", 0) != 0; }
bool IsBareName(const std::string& name) { return name.find('/') == std::string::npos; }
bool IsURL(const std::string& name) { return name.find("://") != std::string::npos; }

// The page's folder holds the local name.
bool InPageFolder(const Doc* doc, const std::string& name) {
    return doc->url && NameSameDir(name.c_str(), doc->url);
}

}  // namespace

int InsertRule(PageView* view) { return InsertEmptyElement(view, TAG_HR); }

int InsertLineBreak(PageView* view) { return InsertEmptyElement(view, TAG_BR); }

std::string LinkRelName(const Doc* doc, const char* name) {
    if (!name) return "";
    std::string canonical;
    // A URL, or a local name that has no canonical form, is compared as given.
    if (!IsLocalName(name) || !NameCanonicalString(name, canonical)) canonical = name;
    // Outside the page's folder the caller's own spelling is returned, not the canonical one. For
    // a page /site/a.html, /site/b.html becomes b.html, while /other/b.html stays whole.
    if (!doc || !doc->url || !NameSameDir(canonical.c_str(), doc->url)) return name;
    size_t slash = canonical.rfind('/');
    std::string last = slash == std::string::npos ? canonical : canonical.substr(slash + 1);
    // A name that ends in a slash has no last component to link to.
    if (last.empty()) return name;
    if (doc->sitebox)
        if (SiteboxPage* page = SiteboxFindPage(doc->sitebox, canonical.c_str()); page && page->name)
            return page->name;
    return last;
}

// Works in three stages: settle which link the selection touches, turn the URL into a checked
// reference, then write it. The writing depends on the selection: an empty one gets a whole new A,
// an exact link (fit 2) is replaced, and other text is wrapped by the type style toggle.
int InsertLink(PageView* view, const char* url, const char* text, const char* title) {
    if (Refused(view)) return 0;
    EditHeldView held = EditHoldView(view);
    int fit = EditSelLinkFit(view);
    // The body runs at most once: after the link is selected, a fit of 1 leaves with a message and
    // another value ends the loop.
    while (fit == 1) {
        int answer = MsgAsk("Select Link/Anchor", "Select Link", "Cancel", nullptr, nullptr, nullptr, "%s",
                            "The selection does not match the previous link/anchor exactly, select it?");
        if (answer != 1 || !EditHeldViewStands(view, held)) return 0;
        EditSelectLink(view);
        int again = EditSelLinkFit(view);
        // A link that cannot be fitted is no better the second time.
        if (again == 1) {
            MsgError(STR_ANCHOR_PART);
            return 0;
        }
        fit = again;
    }
    Doc* doc = view->doc;
    // A null URL counts as empty. An empty reference passes by the name checks below, as they ask
    // for a non-empty one; "#top" does so too, since it is all tail.
    const char* from = url ? url : "";
    while (HtmlIsSpace(static_cast<unsigned char>(*from))) ++from;
    std::string ref = LinkRelName(doc, from);

    // The name tests look at the last component without its query or
    // fragment; they are put back afterwards.
    size_t lastStart = ref.rfind('/');
    lastStart = lastStart == std::string::npos ? 0 : lastStart + 1;
    // "dir/page.html#part" has its last component at 4 and is cut at 13, leaving "dir/page.html"
    // and the tail "#part".
    size_t cut = ref.find_first_of("?#", lastStart);
    std::string tail = cut == std::string::npos ? "" : ref.substr(cut);
    if (cut != std::string::npos) ref.resize(cut);

    Sitebox* box = doc->sitebox;
    // The comparison holds when LinkRelName gave the name back unchanged and no tail was cut. Such
    // a bare name takes the spelling the Sitebox has registered, or else lower case.
    if (ref == from && IsBareName(ref) && !ref.empty() && ((box && box->nameType == 0) || !IsURL(doc->url ? doc->url : ""))) {
        SiteboxPage* page = box ? SiteboxFindPage(box, ref.c_str()) : nullptr;
        if (page && page->name) {
            ref = page->name;
        } else {
            for (char& c : ref)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        }
    }
    if (!ref.empty()) {
        // The Sitebox's name type applies to a bare name; a name with a folder is checked with
        // kind -1, as is one without a loaded Sitebox.
        int kind = (IsBareName(ref) && box) ? box->nameType : -1;
        // The check gets a copy, because it takes a writable buffer and ref must stay as it is.
        std::string check = ref;
        if (NameIsInvalid(check.data(), kind, false)) {
            MsgError(STR_NAME_ILLEGAL, ref.c_str());
            return 0;
        }
    }
    // Concerns a Sitebox page that links to a local file outside its own folder. A relative path
    // is refused; for an absolute one the user chooses between importing the file (1) and linking
    // to it where it is (2).
    if (doc->siteboxUrl && !ref.empty() && IsLocalName(ref) && !IsBareName(ref) && !InPageFolder(doc, ref)) {
        if (ref[0] != '/') {
            MsgError(STR_SITEBOX_LINK_NOT_URL);
            return 0;
        }
        int answer = MsgAskIds(0, STR_IMPORT_BUTTON, STR_INSERT, STR_RETRY, 0, 0, STR_SITEBOX_LINK_OUTSIDE);
        if (answer != 1 && answer != 2) return 0;
        if (!EditHeldViewStands(view, held)) return 0;
        if (answer == 1) {
            // The Sitebox may not be loaded yet. Loading and importing can both outlast the view,
            // so it is tested after each before the work goes on.
            if (!box && doc->siteboxUrl) box = SiteboxLoadSync(doc->siteboxUrl, view);
            if (!box || !EditHeldViewStands(view, held)) return 0;
            // The copy takes the last component made valid for the Sitebox's
            // name type: the link names that copy.
            const int nameType = box->nameType;
            SiteboxImport(box, ref.c_str(), 1, 0);
            if (!EditHeldViewStands(view, held)) return 0;
            size_t slash = ref.rfind('/');
            // The slash is certain to exist, since a bare name does not get here: "/other/b.html"
            // becomes "b.html".
            ref = ref.substr(slash + 1);
            if (NameIsInvalid(ref.data(), nameType, false)) NameMakeValid(ref.data(), nameType, false);
            // NameMakeValid works in place and may shorten the name. Cutting at the terminator
            // keeps stray bytes from ending up between the name and the tail.
            ref.resize(std::strlen(ref.c_str()));
        }
    }
    ref += tail;

    std::string attrs;
    TagAppendAttr(attrs, "HREF", ref.c_str());
    if (title && *title) TagAppendAttr(attrs, "TITLE", title);
    std::string start = StartRecord(TAG_A, attrs);
    std::string endA = EndRecord(TAG_A);

    if (SelEmpty(view)) {
        std::string run = start + (text ? text : "") + endA;
        UndoSeal(doc);
        if (!EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 1)) return 0;
    } else if (fit == 2) {
        EditSelectLink(view);
        // Copied by value, because the replacement below changes the view's selection while these
        // offsets are still needed.
        const Selection sel = view->selection;
        VPara* vpara = sel.start.vpara;
        if (!vpara || !vpara->elem) return 0;
        const Elem* elem = vpara->elem;
        const char* marker = elem->text + sel.start.offset;
        bool href = false;
        EditMarkerAttr(marker, "HREF", size_t(elem->length - sel.start.offset), &href);
        // An A without HREF is a plain anchor, which the new start tag would replace along with
        // its name, so the user has to agree first.
        if (!href) {
            int answer = MsgAskIds(STR_DESTROY, STR_CANCEL, STR_DESTROY, 0, 0, 0, STR_LINK_DESTROYS_ANCHOR);
            if (answer != 2 || !EditHeldViewStands(view, held)) return 0;
        }
        // The link's text is read from one element's buffer, so both ends must lie in the same
        // paragraph.
        if (view->selection.end.vpara != vpara) {
            MsgError(STR_LINK_SPANS_PARAGRAPHS);
            return 0;
        }
        const int32_t markerLen = int32_t(ElemItemSpan(marker, size_t(elem->length - sel.start.offset)));
        // With the selection from 10 to 50, a start record of 20 bytes and an end record of 4,
        // endAt is 46 and the kept text is the 16 bytes from 30.
        const int32_t endAt = sel.end.offset - int32_t(endA.size());
        // The bounds test comes first: it keeps the length of the kept text from going negative
        // and the comparison inside the link.
        if (endAt < sel.start.offset + markerLen ||
            std::memcmp(elem->text + endAt, endA.data(), endA.size()) != 0) {
            MsgErrorf("Can't find anchor text");
            return 0;
        }
        std::string run = start +
                          std::string(elem->text + sel.start.offset + markerLen,
                                      size_t(endAt - sel.start.offset - markerLen)) +
                          endA;
        const TextPos oldStart = sel.start;
        UndoSeal(doc);
        if (!EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 1)) return 0;
        if (!EditHeldViewStands(view, held, false)) return 0;
        // The caret now stands behind the new run, so the old start and the caret enclose the
        // changed link. The flags are cleared because this is a range whose highlight has yet to
        // be drawn.
        Selection back{oldStart, view->caret};
        back.start.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
        SelSet(view, &back);
        EditNoteSelChange(view);
    } else {
        EditToggleTypeStyle(view, start, 0);
    }
    if (EditHeldViewStands(view, held, false) && view->doc) UndoSeal(view->doc);
    return 1;
}

int InsertAnchor(PageView* view) {
    if (!view || !view->doc) return 0;
    // Taken before the first change, so that UndoEndGroup can join the edits below, up to two
    // toggles, into one step.
    UndoMarker undoMark = UndoMarkerOf(view->doc, 0);
    if (Refused(view)) return 0;
    EditHeldView held = EditHoldView(view);
    if (SelEmpty(view)) {
        int answer = MsgAsk("No Selection", "Proceed", "Cancel", nullptr, nullptr, nullptr, "%s",
                            "Anchors with nothing in them will be lost. You must enter some text to be anchored "
                            "after this command.");
        if (answer != 1 || !EditHeldViewStands(view, held)) return 0;
    }
    EditEnsureInsertPoint(view);
    int fit = EditSelLinkFit(view);
    if (fit == 1) {
        int answer = MsgAsk("Select Anchor", "Select Anchor", "Cancel", nullptr, nullptr, nullptr, "%s",
                            "The selection does not match the anchor exactly, select it?");
        if (answer != 1 || !EditHeldViewStands(view, held)) return 0;
        EditSelectLink(view);
        fit = EditSelLinkFit(view);
        if (fit == 1) {
            MsgError(STR_ANCHOR_PART);
            return 0;
        }
    }
    std::string oldName;
    if (fit == 2) {
        EditSelectLink(view);
        const Selection& sel = view->selection;
        const Elem* elem = sel.start.vpara ? sel.start.vpara->elem : nullptr;
        bool named = false;
        if (elem)
            oldName = EditMarkerAttr(elem->text + sel.start.offset, "NAME", size_t(elem->length - sel.start.offset),
                                     &named);
        // An exact A without NAME is a link; making it an anchor would lose its target, so the
        // user is asked.
        if (!named) {
            int answer = MsgAskIds(STR_DESTROY, STR_CANCEL, STR_DESTROY, 0, 0, 0, STR_ANCHOR_DESTROYS_LINK);
            if (answer != 2 || !EditHeldViewStands(view, held)) return 0;
        }
    }
    // The name is read whole: a cut name would name another anchor.
    std::string entry(4096, '\0');
    // The old name is offered for editing in the buffer that also receives the answer; it holds
    // 4095 characters and the terminator.
    std::snprintf(entry.data(), entry.size(), "%s", oldName.c_str());
    char prompt[256] = "";
    xvt_res_get_str(STR_ANCHOR_NAME_PROMPT, prompt, sizeof prompt);
    const char* answer = MsgPrompt("Anchor", prompt, entry.data(), int(entry.size()));
    if (!EditHeldViewStands(view, held)) return 0;
    Doc* doc = view->doc;
    if (answer) {
        std::string name = entry.c_str();
        // Nothing changes for an empty name where there was no anchor, or for a name left as it
        // was.
        bool nothing = (fit == 0 && name.empty()) || name == oldName;
        if (!nothing) {
            // A bare A takes the existing element off and an A with NAME puts one on. Renaming "a"
            // to "b" runs both toggles, clearing "a" runs the first, and a new anchor runs the
            // second.
            if (name.empty() || fit == 2) EditToggleTypeStyle(view, StartRecord(TAG_A, ""), 0);
            if (!name.empty() && EditHeldViewStands(view, held, false)) {
                std::string attrs;
                TagAppendAttr(attrs, "NAME", name.c_str());
                EditToggleTypeStyle(view, StartRecord(TAG_A, attrs), 0);
            }
        }
    }
    // The marker belongs to this Doc, so the group is closed on no other.
    if (EditHeldViewStands(view, held, false) && view->doc == doc) UndoEndGroup(doc, 0, undoMark);
    return 1;
}
