/*
 * Turns a server's text reply into a set of proposed links and runs the modeless dialog in which
 * the user applies them to the page. LinkSuggestOpen parses the reply, locks the page and hands
 * the set to the dialog as its data; the handlers fetch it back through LinkSuggestSetOf, and
 * LinkSuggestDestroy frees it. Filling the anchor list also fills the page list, sets the buttons
 * and selects the stretch in the page. Apply and undo both lift the lock for one edit, then move
 * the offsets of the element's later suggestions by the change in its length.
 */
#include "document/linksuggest.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "document/doc.h"
#include "document/load.h"
#include "editor/services.h"
#include "kit/dm.h"
#include "kit/list.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

constexpr char SHOW_TITLE[] = "Pelicarte: PeliLinking";

WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

void Enable(WINDOW dlg, long id, bool on) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_enabled(c, on ? TRUE : FALSE);
}

// Blanks before a number, as a scanf conversion skips them.
const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p;
}

// std::from_chars takes neither leading blanks nor a plus sign, so both are passed over first: "
// +12,5" gives 12 and leaves p at the comma. On failure out keeps its value, but p may already
// have moved.
bool ReadInt(const char*& p, const char* end, int32_t& out) {
    p = SkipBlanks(p, end);
    if (p < end && *p == '+') ++p;
    auto [next, ec] = std::from_chars(p, end, out);
    if (ec != std::errc() || next == p) return false;
    p = next;
    return true;
}

// Blanks are not skipped here, so "3 ,4" fails at the blank after the 3, while "3, 4" reads well
// because ReadInt skips the blank before the 4.
bool ReadComma(const char*& p, const char* end) {
    if (p >= end || *p != ',') return false;
    ++p;
    return true;
}

// "%d,%d,%d,%f," then the target, one space after the fourth comma skipped.
bool ReadFirstLine(const std::string& line, int32_t& element, int32_t& offset, int32_t& length, std::string& target) {
    const char* p = line.data();
    const char* end = p + line.size();
    // As an example, "7,40,12,0.83, next.html" gives element 7, offset 40, length 12 and the
    // target "next.html".
    if (!ReadInt(p, end, element) || !ReadComma(p, end) || !ReadInt(p, end, offset) || !ReadComma(p, end) ||
        !ReadInt(p, end, length) || !ReadComma(p, end))
        return false;
    p = SkipBlanks(p, end);
    double score = 0;
    auto [next, ec] = std::from_chars(p, end, score);
    // A score too large or too small for a double is accepted: from_chars still moves next past
    // the number then, and the value itself is not used further.
    if (next == p || (ec != std::errc() && ec != std::errc::result_out_of_range)) return false;
    p = next;
    // The score's conversion stops at the first byte it cannot take; the
    // fourth comma must come somewhere after it.
    const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
    if (!comma) return false;
    p = comma + 1;
    if (p < end && *p == ' ') ++p;
    // The rest of the line is the target, further commas included, so "a,b.html" stays whole.
    target.assign(p, end);
    return true;
}

// False means that StoreReadLine gave a negative count; an empty line is still a line. On false
// the string keeps its earlier contents, which is why LinkSuggestParse clears show and title
// itself.
bool ReadLine(StoreReader* reader, std::string& line) {
    char buf[LINK_SUGGEST_LINE_MAX + 1];
    int32_t n = StoreReadLine(reader, buf, sizeof buf);
    if (n < 0) return false;
    line.assign(buf, std::strlen(buf));
    return true;
}

// The stretch's characters, markers stepped over whole.
std::string AnchorText(const Elem* elem, int32_t offset, int32_t length) {
    std::string out;
    const size_t limit = ElemTextLimit(elem);
    // The casts need a range that is not negative; LinkSuggestParse asks LinkSuggestRangeFits
    // before it calls this.
    for (size_t pos = size_t(offset), stop = size_t(offset) + size_t(length); pos < stop && pos < limit;) {
        const char* p = elem->text + pos;
        size_t n = ElemItemSpan(p, limit - pos);
        // An item of no length would keep pos where it is and the loop running, so the text ends
        // there.
        if (!n) break;
        if (!ElemIsMarker(p)) out.append(p, n);
        // An item can be longer than one byte and carry the text past the limit, hence the cut
        // back to exactly LINK_SUGGEST_ANCHOR_MAX.
        if (out.size() >= LINK_SUGGEST_ANCHOR_MAX) {
            out.resize(LINK_SUGGEST_ANCHOR_MAX);
            break;
        }
        pos += n;
    }
    return out;
}

// Asked before the page is edited or selected in, since a modeless dialog stays open while other
// windows change. A null set answers false, so callers need not test for it.
bool ViewStands(const LinkSuggestSet* set) {
    return set && set->view && set->view->tag == PAGEVIEW_TAG && set->view->doc &&
           xvt_vobj_is_valid(set->pageWindow);
}

// The lookup's answer counts just when its Elem carries the index asked for; a neighbouring
// paragraph would make the stored offsets meaningless.
const Elem* ElemOf(PageView* view, int32_t index) {
    VPara* para = ViewFindVPara(view, nullptr, index);
    return para && para->elem && para->elem->index == index ? para->elem : nullptr;
}

// Changes the flag alone. Buttons and pointer keep showing the old state until the PageWinUpdate
// calls, which Unlock makes; apply and undo lift the lock so briefly that they leave them out.
void SetLocked(Doc* doc, bool locked) {
    if (!doc) return;
    if (locked)
        doc->flags |= DOC_LOCKED;
    else
        doc->flags &= uint16_t(~DOC_LOCKED);
}

// The page given back to the user: unlocked, its buttons and pointer again.
void Unlock(PageView* view) {
    if (!view || !view->doc) return;
    SetLocked(view->doc, false);
    PageWinUpdateDocNavButtons(view->doc);
    PageWinUpdateCursor(view);
}

// The index of the n-th suggestion not applied, or -1.
int32_t NthOpen(const LinkSuggestSet* set, int n) {
    if (n < 0) return -1;
    // The list leaves out applied suggestions, so its rows and the set's indices drift apart: with
    // suggestions 0, 1 and 2 and number 1 applied, row 1 is suggestion 2.
    for (size_t i = 0; i < set->suggestions.size(); ++i)
        if (!set->suggestions[i].appliedNumber && n-- == 0) return int32_t(i);
    return -1;
}

// When no suggestion is open the list still has a blank row selected; NthOpen then finds nothing
// for row 0 and answers -1.
int32_t SelectedSuggestion(WINDOW dlg, const LinkSuggestSet* set) {
    WINDOW list = Ctl(dlg, LINK_SUGGEST_ANCHORS);
    return list ? NthOpen(set, xvt_list_get_sel_index(list)) : -1;
}

// The page list has one title per candidate in the candidates' order, so its row serves as the
// index into targets, titles and showUrls alike.
int32_t SelectedCandidate(WINDOW dlg, const LinkSuggestion& s) {
    WINDOW list = Ctl(dlg, LINK_SUGGEST_PAGES);
    int index = list ? xvt_list_get_sel_index(list) : -1;
    return index >= 0 && size_t(index) < s.targets.size() ? index : -1;
}

}  // namespace

// Item boundaries can be found only by stepping from the start of the text. With items of 1, 1, 3
// and 1 bytes the boundaries are 0, 1, 2, 5 and 6: offset 1 with length 4 fits, length 3 steps
// over its end at 4, and offset 3 is never met.
bool LinkSuggestRangeFits(const Elem* elem, int32_t offset, int32_t length) {
    if (!elem || offset < 0 || length <= 0) return false;
    const size_t limit = ElemTextLimit(elem);
    // Added in 64 bits, because offset and length come from the reply and two large 32-bit numbers
    // would overflow.
    const int64_t stop = int64_t(offset) + int64_t(length);
    if (stop > int64_t(limit) || stop > int64_t(elem->length)) return false;
    size_t pos = 0;
    bool startSeen = false;
    while (pos < size_t(stop)) {
        if (pos == size_t(offset)) startSeen = true;
        size_t n = ElemItemSpan(elem->text + pos, limit - pos);
        if (!n) return false;
        pos += n;
    }
    return startSeen && pos == size_t(stop);
}

bool LinkSuggestUrlAllowed(const std::string& url, const char* pageUrl) {
    if (url.empty()) return false;
    if (StrIPrefix("http://", url.c_str()) || StrIPrefix("https://", url.c_str()) || StrIPrefix("ftp://", url.c_str()))
        return true;
    // A scheme is letters, digits, '+', '-' and '.' before a ':' that comes
    // before any '/', '?' or '#'.
    size_t colon = url.find(':');
    // "mailto:x" is refused for its scheme, while "notes/a:b.html" passes, since its slash at 5
    // comes before the colon at 7.
    size_t stop = url.find_first_of("/?#");
    if (colon != std::string::npos && (stop == std::string::npos || colon < stop)) return false;
    // A reference from the root takes its host from the page, so a page without a URL, or with one
    // of another scheme, refuses it. A backslash counts as a slash here.
    if (url[0] == '/' || url[0] == '\\') {
        const char* page = pageUrl ? pageUrl : "";
        return StrIPrefix("http://", page) || StrIPrefix("https://", page) || StrIPrefix("ftp://", page);
    }
    return true;
}

// Works in two passes: the lines are gathered into suggestions, then each suggestion is held
// against the page's paragraphs. A reply without usable groups gives an empty set, not null, and
// LinkSuggestOpen has a different message for each. The caller owns the set.
LinkSuggestSet* LinkSuggestParse(StoreReader* reader, PageView* view) {
    if (!view || view->tag != PAGEVIEW_TAG || !view->doc) return nullptr;
    auto* set = new LinkSuggestSet{};
    set->tag = LINK_SUGGEST_TAG;
    set->view = view;
    set->pageWindow = view->window;
    const char* pageUrl = view->doc->url;
    std::string first, show, title, target;
    while (ReadLine(reader, first)) {
        int32_t element = 0, offset = 0, length = 0;
        // A bad first line uses up just itself, so the lines after it are tried as first lines in
        // turn; one broken group can add three to badLines.
        if (!ReadFirstLine(first, element, offset, length, target)) {
            ++set->badLines;
            continue;
        }
        // A reply that ends inside a group still counts: the missing lines are taken as empty and
        // so become the target.
        if (!ReadLine(reader, show)) show.clear();
        if (!ReadLine(reader, title)) title.clear();
        if (show.empty()) show = target;
        if (title.empty()) title = target;
        if (!LinkSuggestUrlAllowed(target, pageUrl) || !LinkSuggestUrlAllowed(show, pageUrl)) {
            ++set->badLines;
            continue;
        }
        LinkSuggestion* s = nullptr;
        // A further group for the same place adds a candidate, but the length stays that of the
        // first group.
        for (LinkSuggestion& have : set->suggestions)
            if (have.element == element && have.offset == offset) s = &have;
        if (!s) {
            set->suggestions.push_back(LinkSuggestion{element, offset, length, {}, {}, {}, {}, 0});
            // Taken after the push_back, which may move the vector's items, and looked up afresh
            // for the next group.
            s = &set->suggestions.back();
        }
        // The three vectors grow together: one index names the same candidate in each of them.
        s->targets.push_back(target);
        s->titles.push_back(title);
        s->showUrls.push_back(show);
    }
    std::vector<LinkSuggestion> kept;
    for (LinkSuggestion& s : set->suggestions) {
        // One paragraph that the page does not have gives up the whole reply, while a range that
        // does not fit costs just its own suggestion.
        const Elem* elem = s.element >= 0 ? ElemOf(view, s.element) : nullptr;
        if (!elem) {
            LinkSuggestFree(set);
            return nullptr;
        }
        // A range that would split a marker, or leave the text, cannot
        // become a link.
        if (!LinkSuggestRangeFits(elem, s.offset, s.length)) {
            ++set->badLines;
            continue;
        }
        s.anchorText = AnchorText(elem, s.offset, s.length);
        kept.push_back(std::move(s));
    }
    set->suggestions = std::move(kept);
    return set;
}

void LinkSuggestFree(LinkSuggestSet* set) {
    if (set) set->tag = 0;
    delete set;
}

// The comparison is strict, so the suggestion that caused the change keeps its own offset. If a
// link at 10 makes the element 20 bytes longer, a suggestion at 40 moves to 60 and one at 5 stays;
// undo passes a negative delta. Applied suggestions move too, as their offsets are needed again at
// undo.
void LinkSuggestShift(LinkSuggestSet* set, int32_t element, int32_t offset, int32_t delta) {
    if (!set) return;
    for (LinkSuggestion& s : set->suggestions)
        if (s.element == element && s.offset > offset) s.offset += delta;
}

// Also the handlers' test after a call that may have closed the dialog: a window that is no longer
// valid, or whose data was cleared, gives null, and the old set pointer must then not be used.
LinkSuggestSet* LinkSuggestSetOf(WINDOW dlg) {
    auto* set = dlg && xvt_vobj_is_valid(dlg) ? reinterpret_cast<LinkSuggestSet*>(xvt_vobj_get_data(dlg)) : nullptr;
    return set && set->tag == LINK_SUGGEST_TAG ? set : nullptr;
}

// The set belongs to the dialog once that is made, which is the early return. Each other way out
// frees a set that was parsed and reaches the Unlock at the end.
void LinkSuggestOpen(StoreReader* reader, PageView* view) {
    LinkSuggestSet* set = LinkSuggestParse(reader, view);
    LoadSetViewBusy(view);
    if (!set) {
        MsgError(STR_PELILINK_CANNOT_PARSE);
    } else if (!set->suggestions.empty()) {
        if (set->badLines) MsgWarning(STR_PELILINK_BAD_INPUT);
        if (ViewStands(set) && view->tools) {
            // The earlier dialog must go before the lock is set: its LinkSuggestDestroy unlocks
            // the page and would undo a lock set first.
            if (view->tools->linkSuggestDialog) xvt_vobj_destroy(view->tools->linkSuggestDialog);
            SetLocked(view->doc, true);
            WINDOW dlg = WinCreateDialog(WIN_MODELESS, LINK_SUGGEST_DIALOG, 0, PeliLinksDlgEventHandler,
                                         reinterpret_cast<long>(set));
            if (dlg) {
                PageWinUpdateDocNavButtons(view->doc);
                PageWinUpdateCursor(view);
                return;
            }
            xvt_dm_post_error("Can't open dialog");
        }
        LinkSuggestFree(set);
    } else {
        MsgWarning(STR_PELILINK_NONE);
        LinkSuggestFree(set);
    }
    Unlock(view);
}

void LinkSuggestCreate(WINDOW dlg) {
    LinkSuggestSet* set = LinkSuggestSetOf(dlg);
    if (!set) return;
    // Noted in the view's tools so that a later reply for the same view can find this dialog and
    // replace it.
    if (ViewStands(set) && set->view->tools) set->view->tools->linkSuggestDialog = dlg;
    LinkSuggestFill(dlg, 0);
}

void LinkSuggestFill(WINDOW dlg, int32_t select) {
    LinkSuggestSet* set = LinkSuggestSetOf(dlg);
    WINDOW list = Ctl(dlg, LINK_SUGGEST_ANCHORS);
    if (!set || !list) return;
    xvt_list_suspend(list);
    xvt_list_clear(list);
    int chosen = 0, shown = 0;
    for (size_t i = 0; i < set->suggestions.size(); ++i) {
        const LinkSuggestion& s = set->suggestions[i];
        if (s.appliedNumber) continue;
        // select is an index into the set, chosen a row of the list: with suggestion 0 applied,
        // select 2 becomes row 1. An index of -1 or of an applied suggestion leaves row 0.
        if (int32_t(i) == select) chosen = shown;
        xvt_list_add(list, -1, s.anchorText.c_str());
        ++shown;
    }
    // A blank row keeps the list from being empty, so the selection of row 0 below has something
    // to fall on.
    if (!shown) xvt_list_add(list, -1, " ");
    xvt_list_resume(list);
    xvt_list_set_sel(list, chosen, TRUE);
    Enable(dlg, LINK_SUGGEST_UNDO, set->appliedCount > 0);
    // Comes after the selection is set, because LinkSuggestShowPages reads the selected row from
    // the list.
    LinkSuggestShowPages(dlg);
    if (ViewStands(set)) PageWinShowPageState(set->view);
}

void LinkSuggestShowPages(WINDOW dlg) {
    LinkSuggestSet* set = LinkSuggestSetOf(dlg);
    WINDOW pages = Ctl(dlg, LINK_SUGGEST_PAGES);
    if (!set || !pages) return;
    const int32_t index = SelectedSuggestion(dlg, set);
    xvt_list_suspend(pages);
    xvt_list_clear(pages);
    if (index < 0) {
        xvt_list_add(pages, -1, "");
    } else {
        for (const std::string& title : set->suggestions[size_t(index)].titles) xvt_list_add(pages, -1, title.c_str());
    }
    xvt_list_resume(pages);
    xvt_list_set_sel(pages, 0, TRUE);
    Enable(dlg, LINK_SUGGEST_APPLY, index >= 0);
    Enable(dlg, LINK_SUGGEST_SHOW_PAGE, index >= 0);
    if (index >= 0 && ViewStands(set)) {
        const LinkSuggestion& s = set->suggestions[size_t(index)];
        // Checked again since links applied after the parse may have changed the text. The
        // selection in the page shows the user which stretch the row means.
        if (LinkSuggestRangeFits(ElemOf(set->view, s.element), s.offset, s.length))
            ViewSelectRange(set->view, s.element, s.offset, s.element, s.offset + s.length);
    }
}

void LinkSuggestApply(WINDOW dlg) {
    LinkSuggestSet* set = LinkSuggestSetOf(dlg);
    const int32_t index = set ? SelectedSuggestion(dlg, set) : -1;
    const int32_t candidate = index >= 0 ? SelectedCandidate(dlg, set->suggestions[size_t(index)]) : -1;
    if (candidate < 0 || !ViewStands(set)) {
        xvt_scr_beep();
        return;
    }
    PageView* view = set->view;
    LinkSuggestion& s = set->suggestions[size_t(index)];
    const Elem* elem = ElemOf(view, s.element);
    // An earlier link of an overlapping stretch may have moved this one's
    // ends into its markers.
    if (!LinkSuggestRangeFits(elem, s.offset, s.length)) {
        xvt_scr_beep();
        return;
    }
    // InsertLink is given no range, so the selection decides which text becomes the link.
    ViewSelectRange(view, s.element, s.offset, s.element, s.offset + s.length);
    const int32_t before = elem->length;
    // Copied, because the set may be freed while InsertLink runs.
    const std::string target = s.targets[size_t(candidate)];
    Doc* doc = view->doc;
    // The dialog holds the page's lock; the link is its own edit.
    SetLocked(doc, false);
    const int done = InsertLink(view, target.c_str(), "", "");
    // If the dialog closed during the edit, the set is gone and s with it, and LinkSuggestDestroy
    // has dealt with the lock; setting it again would leave the page locked without a dialog.
    if (LinkSuggestSetOf(dlg) != set) return;
    SetLocked(doc, true);
    if (!done) {
        xvt_scr_beep();
        return;
    }
    // Looked up again, as the edit may have replaced the Elem. A growth from 200 to 230 bytes
    // moves the later suggestions by 30.
    const Elem* after = ElemOf(view, s.element);
    const int32_t delta = after ? after->length - before : 0;
    s.appliedNumber = ++set->appliedCount;
    LinkSuggestShift(set, s.element, s.offset, delta);
    LinkSuggestFill(dlg, 0);
}

// Takes links back in the reverse order of applying: with three applied it looks for number 3,
// next time for 2. The test of appliedCount keeps 0 from matching the suggestions that are not
// applied.
void LinkSuggestUndo(WINDOW dlg) {
    LinkSuggestSet* set = LinkSuggestSetOf(dlg);
    int32_t index = -1;
    if (set)
        for (size_t i = 0; i < set->suggestions.size(); ++i)
            if (set->appliedCount > 0 && set->suggestions[i].appliedNumber == set->appliedCount) index = int32_t(i);
    if (index < 0 || !ViewStands(set) || !set->view->doc->undo) {
        xvt_scr_beep();
        return;
    }
    PageView* view = set->view;
    Doc* doc = view->doc;
    LinkSuggestion& s = set->suggestions[size_t(index)];
    const Elem* elem = ElemOf(view, s.element);
    const int32_t before = elem ? elem->length : 0;
    SetLocked(doc, false);
    // UndoCmd is told the window, not the link: the numbering relies on the link applied last
    // being the page's latest edit.
    UndoCmd(set->pageWindow);
    if (LinkSuggestSetOf(dlg) != set) return;
    SetLocked(doc, true);
    const Elem* after = ElemOf(view, s.element);
    LinkSuggestShift(set, s.element, s.offset, (after ? after->length : 0) - before);
    --set->appliedCount;
    s.appliedNumber = 0;
    // The suggestion is open again by now, so it can be listed and selected, ready for another
    // candidate.
    LinkSuggestFill(dlg, index);
}

void LinkSuggestShowPage(WINDOW dlg) {
    LinkSuggestSet* set = LinkSuggestSetOf(dlg);
    const int32_t index = set ? SelectedSuggestion(dlg, set) : -1;
    const int32_t candidate = index >= 0 ? SelectedCandidate(dlg, set->suggestions[size_t(index)]) : -1;
    if (candidate < 0 || !ViewStands(set)) return;
    const LinkSuggestion& s = set->suggestions[size_t(index)];
    PageView* view = set->view;
    std::string url;
    // The show URL may be relative to the page or its base; one that cannot be resolved is
    // submitted as it was sent.
    if (!UrlResolveString(s.showUrls[size_t(candidate)].c_str(), view->doc->url, view->doc->baseHref, url) ||
        url.empty())
        url = s.showUrls[size_t(candidate)];
    // Copied before SubmitURL, which may let the dialog close and its set be freed; the status
    // text below needs it.
    const std::string target = s.targets[size_t(candidate)];
    SubmitURL(url.c_str(), view, 1, 0, 0, SHOW_TITLE);
    if (LinkSuggestSetOf(dlg) != set || !ViewStands(set)) return;
    char format[64] = "";
    xvt_res_get_str(STR_PELILINK_LOADING, format, sizeof format);
    char text[VIEW_STATUS_TEXT_SIZE];
    std::snprintf(text, sizeof text, format, target.c_str());
    PageWinSetStatus(view, text);
}

void LinkSuggestDestroy(WINDOW dlg) {
    LinkSuggestSet* set = LinkSuggestSetOf(dlg);
    if (!set) return;
    // Cleared first, so that LinkSuggestSetOf answers null to whatever the calls below set off,
    // instead of a set about to be freed.
    xvt_vobj_set_data(dlg, 0);
    if (set->closedWithWindow) {
        // The window and its view go; a page another window shows stays
        // editable there.
        if (set->view && set->view->tag == PAGEVIEW_TAG) SetLocked(set->view->doc, false);
    } else if (ViewStands(set)) {
        PageView* view = set->view;
        Unlock(view);
        PageWinShowPageState(view);
        // A newer dialog may be noted there by now, and its entry must stay.
        if (view->tools && view->tools->linkSuggestDialog == dlg) view->tools->linkSuggestDialog = NULL_WIN;
    }
    LinkSuggestFree(set);
}

void LinkSuggestCloseWithWindow(WINDOW dlg) {
    // The mark must be set before the destroy call, whose event reads it and then frees the set.
    if (LinkSuggestSet* set = LinkSuggestSetOf(dlg)) set->closedWithWindow = 1;
    xvt_vobj_destroy(dlg);
}
