// Element > Special Tag.
#include "editor/specialtag.h"

#include <cstring>
#include <string>

#include "document/services.h"
#include "editor/parawrap.h"
#include "editor/services.h"
#include "editor/shownviews.h"
#include "kit/dwin.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/memory.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The prompt's field: the typed tag is at most this long.
constexpr int TAG_TEXT_MAX = 200;

const char MSG_MANY_PARAS[] = "This command may not be applied to more than one paragraph";
const char MSG_UNBALANCED[] = "This command may not be applied to a selection containing unbalanced html tags";
const char MSG_ONE_TAG[] = "You may enter at most one tag";
const char MSG_END_TAG[] = "You may not enter a termination tag";
const char MSG_NOT_THIS_TAG[] = "You may not enter that tag with this command";
const char MSG_NOT_HERE[] = "You may not enter this tag here";
const char MSG_ONLY_IN_LIST[] = "You may only enter this tag inside a list";
const char MSG_NEEDS_SELECTION[] = "You must make a selection to insert this tag";
const char MSG_NO_SELECTION[] = "You may not make a selection to insert this tag";

// The typed tag taken apart.
struct TypedTag {
    std::string whole;  // the text without its angle brackets
    std::string name;
    std::string attrs;  // from the blank after the name on; for "!" what follows it
    int code = 0;
};

bool SelEmpty(const PageView* view) { return view->selection.start.flags & POS_COLLAPSED; }

bool Refused(PageView* view) {
    if (!view || !view->doc) return true;
    EditHeldView held = EditHoldView(view);
    if (PageWinEditRefused(view)) return true;
    return !EditHeldViewStands(view, held);
}

// The paragraph the command works in: the caret's at an insertion point,
// else the selection's start.
VPara* WorkPara(const PageView* view) {
    if (SelEmpty(view) && view->caret.vpara) return view->caret.vpara;
    return view->selection.start.vpara;
}

int ParentKind(const VPara* vpara) {
    return vpara && vpara->parent && vpara->parent->elem ? vpara->parent->elem->code : 0;
}

bool IsHeading(int code) { return code >= TAG_H1 && code <= TAG_H7; }
bool IsEntry(int code) { return code == TAG_LI || code == TAG_DT || code == TAG_DD; }

std::string Marker(int code, const std::string& attrs) {
    std::string out(4 + attrs.size(), '\0');
    char* end = TagBuildMarker(out.data(), code, attrs.empty() ? nullptr : attrs.c_str());
    out.resize(size_t(end - out.data()));
    return out;
}
std::string EndMarker(int code) {
    EditBufReset();
    EditBufPutEnd(code);
    return EditBufString();
}

// A copy of the attribute text for an Elem or the BODY: none when empty.
char* AttrCopy(const std::string& attrs) { return attrs.empty() ? nullptr : StrDup(attrs.c_str()); }

// The text as typed, its brackets dropped and checked; false (after the
// box, or silently for an empty text) when there is no tag to place.
bool ReadTyped(const char* typed, TypedTag* tag) {
    std::string text = typed;
    if (!text.empty() && text.front() == '<') text.erase(0, 1);
    if (!text.empty() && text.back() == '>') text.pop_back();
    if (text.find_first_of("<>") != std::string::npos) {
        MsgErrorf("%s", MSG_ONE_TAG);
        return false;
    }
    if (!text.empty() && text.front() == '/') {
        MsgErrorf("%s", MSG_END_TAG);
        return false;
    }
    if (text.empty()) return false;
    size_t blank = text.find(' ');
    tag->whole = text;
    tag->name = text.substr(0, blank);
    tag->attrs = blank == std::string::npos ? std::string() : text.substr(blank);
    tag->code = HtmlTagCode(tag->name.c_str());
    if (tag->code == TAG_COMMENT) tag->attrs = text.substr(1);
    return true;
}

// The nearest of the paragraph and its ancestors that is an element of the
// code, or null.
VPara* EnclosingOfCode(VPara* vpara, int code) {
    for (VPara* v = vpara; v; v = v->parent)
        if (v->elem && v->elem->code == code) return v;
    return nullptr;
}

// The enclosing element's attributes become the typed ones, as one
// re-laid-out, undoable change.
void AlterAttributes(PageView* view, VPara* element, const std::string& attrs) {
    Doc* doc = view->doc;
    Elem* elem = element->elem;
    Selection range{};
    SelSpanVPara(element, &range);
    ViewBeforeEdit(doc, &range);
    char* old = elem->attributes;
    elem->attributes = AttrCopy(attrs);
    UndoAddAttrs(doc, 0, elem->index, old);
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &range, 1);
    DocSetModified(doc, true);
    if (elem->code == TAG_FORM) SiteboxRefreshFormLinks(doc, elem);
}

// The runs the tag places: the opening one at the caret or the selection's
// start, the closing one (empty: none) at the selection's end.  False after
// the box when the tag may not go here.
struct TagRuns {
    std::string opening;
    std::string closing;
    bool style = false;  // the opening run is applied to the selection as an inline element
};
bool BuildRuns(const PageView* view, const TypedTag& tag, TagRuns* runs) {
    const bool selection = !SelEmpty(view);
    // What follows a selection in its paragraph goes on in a plain one
    // after the new block.
    const Elem* endElem = view->selection.end.vpara ? view->selection.end.vpara->elem : nullptr;
    const std::string after =
        selection && endElem && view->selection.end.offset < endElem->length ? Marker(TAG_P, "") : std::string();
    const int parent = ParentKind(WorkPara(view));
    const int code = tag.code;
    const std::string start = Marker(code, tag.attrs);
    const std::string endP = EndMarker(TAG_P);
    if (code == TAG_P) {
        if (selection) {
            runs->opening = start;
            runs->closing = Marker(TAG_P, "");
        } else {
            // The text after the caret becomes the new paragraph.
            runs->opening = endP + start;
        }
        return true;
    }
    if (IsEntry(code)) {
        const bool inList = code == TAG_LI ? parent == TAG_LI : (parent == TAG_DT || parent == TAG_DD);
        if (!inList) {
            MsgErrorf("%s", MSG_ONLY_IN_LIST);
            return false;
        }
        if (selection) {
            MsgErrorf("%s", MSG_NO_SELECTION);
            return false;
        }
        // The new entry takes the text after the caret.
        runs->opening = endP + EndMarker(parent) + start + Marker(TAG_P, "");
        return true;
    }
    if (code == TAG_UL || code == TAG_OL || code == TAG_DL) {
        if (IsHeading(parent) || parent == TAG_PRE || parent == TAG_BLOCKQUOTE || parent == TAG_ADDRESS) {
            MsgErrorf("%s", MSG_NOT_HERE);
            return false;
        }
        const int entry = code == TAG_DL ? TAG_DT : TAG_LI;
        runs->opening = endP;
        if (IsEntry(parent)) runs->opening += EndMarker(parent);
        runs->opening += start + Marker(entry, "") + Marker(TAG_P, "");
        if (selection) runs->closing = endP + EndMarker(entry) + EndMarker(code) + after;
        return true;
    }
    if (IsHeading(code) || code == TAG_PRE || code == TAG_BLOCKQUOTE || code == TAG_ADDRESS) {
        if (parent) {
            MsgErrorf("%s", MSG_NOT_HERE);
            return false;
        }
        runs->opening = endP + start + Marker(TAG_P, "");
        if (selection) runs->closing = endP + EndMarker(code) + after;
        return true;
    }
    if (code == TAG_UNKNOWN) {
        runs->opening = Marker(TAG_UNKNOWN, tag.whole);
        if (selection) runs->closing = Marker(TAG_UNKNOWN, "/" + tag.name);
        return true;
    }
    // The other block kinds (FORM, LISTING, PLAINTEXT and the like) have
    // their own commands: as an inline element they would break the tree.
    if (TagInBlockRange(code)) {
        MsgErrorf("%s", MSG_NOT_HERE);
        return false;
    }
    if (HtmlIsContainer(code)) {
        if (!selection) {
            MsgErrorf("%s", MSG_NEEDS_SELECTION);
            return false;
        }
        runs->opening = start;
        runs->style = true;
        return true;
    }
    if (selection) {
        MsgErrorf("%s", MSG_NO_SELECTION);
        return false;
    }
    runs->opening = start;
    return true;
}

// The empty selection at the offset of the paragraph numbered index.
bool CaretAtPara(PageView* view, int32_t index, int32_t offset) {
    VPara* vpara = ViewFindVPara(view, nullptr, index);
    if (!vpara || !vpara->elem || vpara->elem->index != index) return false;
    EditCaretAt(view, EditPosAt(vpara, offset));
    return true;
}

// The closing run at the selection's end, then the opening run at its
// start, taken literally: the edges are not adjusted, so the runs land
// exactly where the selection began and ended.
void InsertAround(PageView* view, const TagRuns& runs, int32_t para, int32_t startOff, int32_t endOff) {
    Doc* doc = view->doc;
    EditHeldView held = EditHoldView(view);
    doc->flags |= DOC_REPLAYING;
    bool placed = CaretAtPara(view, para, endOff) &&
                  EditReplaceSel(view, runs.closing.data(), int32_t(runs.closing.size()), 0, 0);
    if (placed && EditHeldViewStands(view, held, false) && view->doc == doc)
        placed = CaretAtPara(view, para, startOff) &&
                 EditReplaceSel(view, runs.opening.data(), int32_t(runs.opening.size()), 0, 0);
    (void)placed;
    doc->flags &= uint16_t(~DOC_REPLAYING);
}

bool IsBlockTag(int code) {
    return code == TAG_P || IsHeading(code) || code == TAG_PRE || code == TAG_BLOCKQUOTE || code == TAG_ADDRESS ||
           code == TAG_UL || code == TAG_OL || code == TAG_DL;
}

// A block over a selection from its paragraph's start: split at a run
// there would leave an empty paragraph before the block, so the paragraph
// (its tail split off first) is wrapped instead, and the new element gets
// the attributes as a step of its own.
void WrapWhole(PageView* view, const TypedTag& tag, int32_t para, int32_t endOff) {
    Doc* doc = view->doc;
    EditHeldView held = EditHoldView(view);
    VPara* vpara = ViewFindVPara(view, nullptr, para);
    if (!vpara || !vpara->elem) return;
    if (endOff < vpara->elem->length) {
        const std::string split = EndMarker(TAG_P) + Marker(TAG_P, "");
        doc->flags |= DOC_REPLAYING;
        bool placed = CaretAtPara(view, para, endOff) && EditReplaceSel(view, split.data(), int32_t(split.size()), 0, 0);
        doc->flags &= uint16_t(~DOC_REPLAYING);
        if (!placed || !EditHeldViewStands(view, held, false) || view->doc != doc) return;
        vpara = ViewFindVPara(view, nullptr, para);
        if (!vpara || !vpara->elem) return;
    }
    VPara* element = vpara;
    if (tag.code != TAG_P) {
        if (tag.code == TAG_UL || tag.code == TAG_OL || tag.code == TAG_DL) {
            ParaWrapInView(view, vpara, vpara, tag.code == TAG_DL ? TAG_DT : TAG_LI, 0, false);
            if (!vpara->parent) return;
            vpara = vpara->parent;
        }
        ParaWrapInView(view, vpara, vpara, tag.code, 0, false);
        element = vpara->parent;
        if (!element || !element->elem || element->elem->code != tag.code) return;
    }
    AlterAttributes(view, element, tag.attrs);
}

}  // namespace

char* TagBuildMarker(char* buffer, int code, const char* attributes) {
    buffer[0] = char(ELEM_MARK);
    buffer[1] = 0;
    buffer[2] = 0;
    buffer[3] = char(code);
    char* end = buffer + 4;
    if (attributes && *attributes) {
        size_t length = std::strlen(attributes);
        std::memcpy(end, attributes, length);
        buffer[1] = char((length >> 8) & 0xFF);
        buffer[2] = char(length & 0xFF);
        end += length;
    }
    return end;
}

void TagApplyBodyColors(Doc* doc) {
    if (!doc) return;
    DocApplyBodyAttrs(doc);
    EditForEachShownView(doc, [doc](PageView* view) {
        if (view->viewWindow) {
            xvt_dwin_set_back_color(view->viewWindow, doc->bgColor);
            xvt_dwin_set_fore_color(view->viewWindow, doc->textColor);
        }
        ViewLayout(view);
        ViewRepaint(view);
    });
}

int TagSpecial(PageView* view) {
    if (Refused(view)) return 0;
    Doc* doc = view->doc;
    const UndoMarker undoMark = UndoMarkerOf(doc, 0);
    EditHeldView held = EditHoldView(view);
    const Selection sel = view->selection;
    const bool selection = !SelEmpty(view);
    if (selection) {
        if (!sel.start.vpara || sel.start.vpara != sel.end.vpara) {
            MsgErrorf("%s", MSG_MANY_PARAS);
            return 0;
        }
        const Elem* elem = sel.start.vpara->elem;
        if (elem && elem->text && sel.end.offset > sel.start.offset &&
            !ElemIsBalanced(elem->text + sel.start.offset, size_t(sel.end.offset - sel.start.offset))) {
            MsgErrorf("%s", MSG_UNBALANCED);
            return 0;
        }
    }
    char typed[TAG_TEXT_MAX + 1] = "";
    const char* prompt = selection
                             ? "Insert an HTML tag that needs to be terminated,\noptionally including attributes"
                             : "Insert an HTML tag that does not need to be terminated,\noptionally including attributes";
    const char* answer = MsgPrompt("Special Tag", prompt, typed, sizeof typed);
    if (!EditHeldViewStands(view, held) || !answer) return 0;
    TypedTag tag;
    if (!ReadTyped(typed, &tag)) return 0;

    if (tag.code == TAG_BODY) {
        char* old = doc->bodyAttrs;
        doc->bodyAttrs = AttrCopy(tag.attrs);
        TagApplyBodyColors(doc);
        UndoAddAttrs(doc, 0, -1, old);
        DocSetModified(doc, true);
        return 1;
    }
    if (tag.code < 23) {
        MsgErrorf("%s", MSG_NOT_THIS_TAG);
        return 0;
    }
    if (VPara* enclosing = EnclosingOfCode(WorkPara(view), tag.code)) {
        int choice = MsgAsk("Alter Attributes", "Alter Attributes", "Insert Tag", nullptr, nullptr, nullptr,
                            "Alter attributes on enclosing %.*s, or insert tag here?", int(tag.name.size()),
                            tag.name.c_str());
        if (!EditHeldViewStands(view, held) || choice == 0) return 0;
        if (choice == 1) {
            enclosing = EnclosingOfCode(WorkPara(view), tag.code);
            if (!enclosing) return 0;
            AlterAttributes(view, enclosing, tag.attrs);
            return 1;
        }
    }
    TagRuns runs;
    if (!BuildRuns(view, tag, &runs)) return 0;
    EditEnsureInsertPoint(view);
    if (runs.closing.empty()) {
        UndoSeal(doc);
        if (runs.style)
            EditToggleTypeStyle(view, runs.opening, 0);
        else
            EditReplaceSel(view, runs.opening.data(), int32_t(runs.opening.size()), 0, 1);
        if (EditHeldViewStands(view, held, false) && view->doc == doc) UndoSeal(doc);
        return 1;
    }
    const Elem* elem = sel.start.vpara->elem;
    const int32_t para = elem->index;
    if (sel.start.offset == 0 && IsBlockTag(tag.code))
        WrapWhole(view, tag, para, sel.end.offset);
    else
        InsertAround(view, runs, para, sel.start.offset, sel.end.offset);
    if (EditHeldViewStands(view, held, false) && view->doc == doc)
        UndoEndGroupSel(doc, 0, undoMark, para, sel.start.offset, para, sel.end.offset);
    EditNoteSelChange(view);
    return 1;
}
