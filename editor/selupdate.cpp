// After a change of a view's selection: the Element and Format menus, the
// Copy URL item and every open element dialog follow it.  Get Attribute,
// and the question that keeps an element dialog's element from a stray
// click.
#include "editor/selupdate.h"

#include <cstring>
#include <string>

#include "editor/fieldpalette.h"
#include "editor/formpalettes.h"
#include "editor/shownviews.h"
#include "editor/services.h"
#include "kit/menu.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/tags.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "res/menus.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

// Each row ties a window slot of PageWinTools to the word that completes the question "Did you
// intend to deselect the ...?". The pointers to members let FormPalConfirmDeselect go through all
// the slots in one loop.
const FormPalBindRow FormPalBindTable[10] = {
    {&PageWinTools::radioPalette, "radio button", 5, 3, 1},
    {&PageWinTools::checkboxPalette, "checkbox", 5, 3, 1},
    {&PageWinTools::resetPalette, "reset button", 2, 5, 1},
    {&PageWinTools::submitPalette, "submit button", 2, 5, 1},
    {&PageWinTools::textFieldPalette, "textfield", 5, 4, 1},
    {&PageWinTools::textAreaPalette, "textarea", 6, 9, 10},
    {&PageWinTools::selectListPalette, "selection list", 8, 4, 3},
    {&PageWinTools::imageFieldDialog, "image field", 5, 10, 1},
    {&PageWinTools::imageDialog, "image", 5, 9, 1},
    {&PageWinTools::linkDialog, "link", 6, 3, 1},
};

namespace {

// The entries of the menu cache (PageWinTools::menuCache).
enum : int { CACHE_LIST, CACHE_HEADING, CACHE_TERM, CACHE_REMOVE, CACHE_EXIT, CACHE_COPY_URL, CACHE_BLOCK };

// Container states behind the Remove Format and Exit Format titles.
constexpr int CONTAINER_NONE = -1, CONTAINER_HEADING = 5, CONTAINER_LIST = 6, CONTAINER_FORM = 7,
              CONTAINER_PARAGRAPH = 8;

// While this holds, EditUpdateForSel leaves the field palette and the Term and List Definition
// items alone.
bool ShortMenus() { return PrefMenuType != 0; }

// A new title keeps the item's shortcut shown after it.
void Retitle(WINDOW win, long item, const std::string& title) {
    // The new title replaces the item's whole text, so the shortcut has to be added again each
    // time; the blanks set it apart from the words.
    const char* shortcut = item == CMD_COPY_URL ? "       Shift+Ctrl+C" : item == CMD_PAGE_EXIT_FORMAT ? "    Ctrl+M" : "";
    xvt_menu_set_item_title(win, item, (title + shortcut).c_str());
}

void Check(WINDOW win, long item, bool on) { xvt_menu_set_item_checked(win, item, on ? TRUE : FALSE); }
void Enable(WINDOW win, long item, bool on) { xvt_menu_set_item_enabled(win, item, on ? TRUE : FALSE); }

std::string StringOf(long id) {
    char buffer[64];
    // The read is held to 41, well inside the buffer. A string that cannot be read gives an empty
    // title.
    if (!xvt_res_get_str(id, buffer, 41)) return std::string();
    return buffer;
}

// Every list code but DL and OL shares the unnumbered item, so two different codes can mean the
// same item. Whoever moves the check mark must clear the old item before setting the new one.
long ListItem(int code) {
    if (code == TAG_DL) return CMD_PAGE_DEFINITION_LIST;
    if (code == TAG_OL) return CMD_PAGE_NUMBERED_LIST;
    return CMD_PAGE_UNNUMBERED_LIST;
}

// Called only with a code that WalkUp put in block, so what is neither PRE nor BLOCKQUOTE is
// ADDRESS.
long BlockItem(int code) {
    if (code == TAG_PRE) return CMD_PAGE_PREFORMATTED;
    if (code == TAG_BLOCKQUOTE) return CMD_PAGE_BLOCKQUOTE;
    return CMD_PAGE_ADDRESS;
}

// The innermost element of each kind around the paragraph (itself in).
struct AroundSel {
    // 0 stands for no such element, which is also what the menu code tests for.
    int form = 0, heading = 0, list = 0, term = 0, block = 0;
};

// The first element met on the way up is kept, as a field once set is not written again. From a DT
// in a DL inside a FORM this gives the term DT, the list DL and the form, with heading and block
// 0. A null paragraph gives all zeros.
AroundSel WalkUp(VPara* vpara) {
    AroundSel around;
    for (VPara* p = vpara; p; p = p->parent) {
        const int code = p->elem ? p->elem->code : 0;
        if (code == TAG_FORM && !around.form) around.form = code;
        if (code >= TAG_H1 && code <= TAG_H7 && !around.heading) around.heading = code;
        if (code >= 48 && code <= 53 && !around.list) around.list = code;
        if ((code == TAG_DD || code == TAG_DT) && !around.term) around.term = code;
        if ((code == TAG_PRE || code == TAG_BLOCKQUOTE || code == TAG_ADDRESS) && !around.block) around.block = code;
    }
    return around;
}

// Looks at the direct parent alone, unlike WalkUp: a paragraph in a BLOCKQUOTE that stands in an
// LI is in the paragraph state, not the list state. The answer is both the value kept in the menu
// cache and the key to the two titles.
int ContainerState(VPara* vpara) {
    if (!vpara || !vpara->parent || !vpara->parent->elem) return CONTAINER_NONE;
    const int code = vpara->parent->elem->code;
    if (code >= TAG_H1 && code <= TAG_H7) return CONTAINER_HEADING;
    if (code == TAG_DD || code == TAG_DT || code == TAG_LI) return CONTAINER_LIST;
    if (code == TAG_FORM) return CONTAINER_FORM;
    return CONTAINER_PARAGRAPH;
}

// CONTAINER_NONE takes the default title, and the caller disables the item along with it.
long ExitTitle(int state) {
    switch (state) {
    case CONTAINER_HEADING: return STR_EXIT_HEADING_FORMAT;
    case CONTAINER_LIST: return STR_EXIT_LIST_FORMAT;
    case CONTAINER_FORM: return STR_EXIT_FORM_FORMAT;
    case CONTAINER_PARAGRAPH: return STR_EXIT_PARAGRAPH_FORMAT;
    default: return STR_EXIT_FORMAT;
    }
}

long RemoveTitle(int state) {
    switch (state) {
    case CONTAINER_HEADING: return STR_REMOVE_HEADING_FORMAT;
    case CONTAINER_LIST: return STR_REMOVE_LIST_FORMAT;
    case CONTAINER_FORM: return STR_REMOVE_FORM_FORMAT;
    case CONTAINER_PARAGRAPH: return STR_REMOVE_PARAGRAPH_FORMAT;
    default: return STR_REMOVE_FORMAT;
    }
}

// The nine pairs from image to reset button, in the order Get Attribute
// tries them after the image.
SelElemPair* const* FieldPairs(SelElems& e, SelElemPair* (&pairs)[9]) {
    // The pointers lead into e itself, so clearing a pair through them clears it in the record,
    // and e must outlive the array. Link and anchor are left out because callers weigh them
    // separately.
    SelElemPair* all[9] = {&e.image,  &e.radio,      &e.checkbox, &e.text,  &e.textarea,
                           &e.select, &e.imageField, &e.submit,   &e.reset};
    for (int i = 0; i < 9; ++i) pairs[i] = all[i];
    return pairs;
}

// Whether the pair's end lies before the selection's start in its
// paragraph (a pair left behind by the scan).
bool EndsBeforeSel(PageView* view, const SelElemPair& pair) {
    const Selection& sel = view->selection;
    // Without a start position there is nothing to compare with, so no pair counts as left behind.
    if ((sel.start.flags & POS_COLLAPSED) || !sel.start.vpara || !sel.start.vpara->elem) return false;
    // An end exactly at the selection's start still counts as at the selection: for an image from
    // 10 to 30, a start at 30 keeps it and a start at 31 drops it.
    return pair.end < sel.start.vpara->elem->text + sel.start.offset;
}

// Every open palette gets its call even when nothing of its kind was found; the null marker and
// end then tell it so. Palettes that are not open are passed over.
void RebindDialogs(PageView* view, SelElems& e) {
    PageWinTools* tools = view->tools;
    InsertImageDlgsFollowSel(view);
    if (tools->radioPalette) FormPalCheckFill(view, tools->radioPalette, e.radio.marker, e.radio.end);
    if (tools->checkboxPalette) FormPalCheckFill(view, tools->checkboxPalette, e.checkbox.marker, e.checkbox.end);
    if (tools->submitPalette) FormPalButtonFill(view, tools->submitPalette, e.submit.marker, e.submit.end);
    if (tools->resetPalette) FormPalButtonFill(view, tools->resetPalette, e.reset.marker, e.reset.end);
    if (tools->textFieldPalette) FormPalTextFill(view, tools->textFieldPalette, e.text.marker, e.text.end);
    if (tools->selectListPalette) FormPalListFill(view, tools->selectListPalette, e.select.marker, e.select.end);
    if (tools->textAreaPalette) FormPalAreaFill(view, tools->textAreaPalette, e.textarea.marker, e.textarea.end);
    InsertDlgsFollowSel(view);
}

void FollowForm(PageView* view, bool inForm) {
    PageWinTools* tools = view->tools;
    // The flag remembers the state last set here, so windows and controls are touched only when
    // the selection enters or leaves a form, not at each move within one.
    const bool shown = (tools->toolFlags & TOOLS_FIELD_PALETTE) != 0;
    if (inForm == shown) return;
    // An existing palette is hidden and shown again rather than closed; one is opened anew only on
    // entering a form in an editable document.
    if (tools->fieldPalette) {
        if (inForm)
            PlatShowWindow(tools->fieldPalette);
        else
            xvt_vobj_set_visible(tools->fieldPalette, FALSE);
    } else if (inForm && view->doc && (view->doc->flags & DOC_EDITABLE) && view->window) {
        FormPalOpenTools(view->window);
    }
    // Fields are only written inside a form.
    for (WINDOW pal : {tools->radioPalette, tools->textFieldPalette, tools->imageFieldDialog})
        if (pal) FormPalEnable(pal, 1, inForm);
    if (tools->textAreaPalette) FormPalEnable(tools->textAreaPalette, 10, inForm);
    if (tools->selectListPalette) FormPalListEnableOK(tools->selectListPalette);
    if (inForm)
        tools->toolFlags |= TOOLS_FIELD_PALETTE;
    else
        tools->toolFlags &= uint16_t(~TOOLS_FIELD_PALETTE);
}

}  // namespace

// Brings menus and dialogs in line with the selection in one pass: first the states taken from the
// paragraph's parents, then the elements found in its text. menuCache holds what the menu shows
// now, so each cached item is changed only when its value differs, and the entry must be written
// together with the item.
void EditUpdateForSel(PageView* view) {
    if (!view || view->tag != PAGEVIEW_TAG || !view->tools || !view->doc) return;
    PageWinTools* tools = view->tools;
    WINDOW win = view->window;
    int32_t* cache = tools->menuCache;
    FormPalFollowSel(view);
    const bool hasContent = EditPageHasContent(view) != 0;
    // The flag mirrors the enabled state of Select All. Flipping it is right because this branch
    // is reached only when the two differ.
    if (hasContent != ((tools->toolFlags & TOOLS_SELECT_ALL) != 0)) {
        Enable(win, CMD_PAGE_SELECT_ALL, hasContent);
        tools->toolFlags ^= TOOLS_SELECT_ALL;
    }
    VPara* ref = FormPalRefPara(view);
    FindSetButtonMode(view, 0);
    EditStyleMenuState(view);
    AroundSel around = WalkUp(ref);
    const bool shortMenus = ShortMenus();
    // Short menus are treated as if no form or term were there, so the code below sees nothing to
    // mark for them; lists, blocks and headings are still followed.
    if (shortMenus) around.form = around.term = 0;

    const int container = ContainerState(ref);
    // Exit and Remove show the same state but have a cache entry each, so either item can be
    // brought up to date without the other.
    if (container != cache[CACHE_EXIT]) {
        Retitle(win, CMD_PAGE_EXIT_FORMAT, StringOf(ExitTitle(container)));
        Enable(win, CMD_PAGE_EXIT_FORMAT, container != CONTAINER_NONE);
        cache[CACHE_EXIT] = container;
    }
    if (container != cache[CACHE_REMOVE]) {
        Retitle(win, CMD_PAGE_REMOVE_FORMAT, StringOf(RemoveTitle(container)));
        Enable(win, CMD_PAGE_REMOVE_FORMAT, container != CONTAINER_NONE);
        cache[CACHE_REMOVE] = container;
    }
    if (!shortMenus) FollowForm(view, around.form != 0);

    SelElems e{};
    EditGetSelElems(view, &e);
    RebindDialogs(view, e);
    // The calls that refill dialogs may leave the view with another window or without its tools;
    // win, tools and cache were read before them and must not be used then.
    if (view->window != win || !view->tools) return;

    const Selection& sel = view->selection;
    const bool collapsed = (sel.start.flags & POS_COLLAPSED) != 0;
    Enable(win, CMD_PAGE_IMAGE_MAP, e.image.marker != nullptr);
    // EditGetSelElems reads only the start paragraph, so a link in a later one goes unseen. A
    // selection over several paragraphs therefore enables Unlink without a link having been found.
    Enable(win, CMD_PAGE_UNLINK, e.link.marker || (!collapsed && sel.start.vpara != sel.end.vpara));

    SelElemPair* pairs[9];
    FieldPairs(e, pairs);
    // Counts kinds, not elements: two images fill one pair and give 1. An image inside a link also
    // gives 1, since the link adds nothing to a count above 0, while an image with a text field
    // gives 2 and disables Get Attribute.
    int count = 0;
    for (SelElemPair* pair : pairs)
        if (pair->marker && !EndsBeforeSel(view, *pair)) ++count;
    // Adding 2 puts the count past 1 whatever it was, so a link together with an anchor always
    // disables the item.
    if (e.anchor.marker && e.link.marker)
        count += 2;
    else if (count == 0 && (e.link.marker || e.anchor.marker))
        count = 1;
    Enable(win, CMD_PAGE_GET_ATTRIBUTE, count == 1);

    // A link or an image wins over an anchor; only an anchor alone gives mode 2.
    const int copyMode = (e.link.marker || e.image.marker) ? 1 : e.anchor.marker ? 2 : 0;
    if (copyMode != cache[CACHE_COPY_URL]) {
        Retitle(win, CMD_COPY_URL,
                copyMode == 1   ? "Copy URL in Selection"
                : copyMode == 2 ? "Copy URL at Selection"
                                : "Copy URL of Page");
        cache[CACHE_COPY_URL] = copyMode;
    }

    if (around.list != cache[CACHE_LIST]) {
        // The old mark goes before the new one is set. With two list codes that share an item, the
        // other order would leave it unchecked.
        if (cache[CACHE_LIST]) Check(win, ListItem(cache[CACHE_LIST]), false);
        // Term and List Definition are enabled only while the innermost list is a DL, so leaving
        // one disables both and entering one enables both.
        if (cache[CACHE_LIST] == TAG_DL && !shortMenus) {
            Enable(win, CMD_PAGE_TERM, false);
            Enable(win, CMD_PAGE_LIST_DEFINITION, false);
        }
        if (around.list) Check(win, ListItem(around.list), true);
        if (around.list == TAG_DL && !shortMenus) {
            Enable(win, CMD_PAGE_TERM, true);
            Enable(win, CMD_PAGE_LIST_DEFINITION, true);
        }
        cache[CACHE_LIST] = around.list;
    }
    if (around.term != cache[CACHE_TERM]) {
        if (!shortMenus) {
            if (cache[CACHE_TERM]) Check(win, cache[CACHE_TERM] == TAG_DD ? CMD_PAGE_LIST_DEFINITION : CMD_PAGE_TERM, false);
            if (around.term) Check(win, around.term == TAG_DD ? CMD_PAGE_LIST_DEFINITION : CMD_PAGE_TERM, true);
        }
        cache[CACHE_TERM] = around.term;
    }
    if (around.block != cache[CACHE_BLOCK]) {
        if (cache[CACHE_BLOCK]) Check(win, BlockItem(cache[CACHE_BLOCK]), false);
        if (around.block) Check(win, BlockItem(around.block), true);
        cache[CACHE_BLOCK] = around.block;
    }
    if (around.heading != cache[CACHE_HEADING]) {
        // H7 has no item.
        const int old = cache[CACHE_HEADING];
        // The item is found by distance from H1, so H3 is CMD_PAGE_HEADING_1 + 2; this relies on
        // the six heading commands being numbered in a row. The range test also passes over 0, no
        // heading.
        if (old >= TAG_H1 && old <= TAG_H6) Check(win, CMD_PAGE_HEADING_1 + (old - TAG_H1), false);
        if (around.heading >= TAG_H1 && around.heading <= TAG_H6)
            Check(win, CMD_PAGE_HEADING_1 + (around.heading - TAG_H1), true);
        cache[CACHE_HEADING] = around.heading;
    }
    // Called once, after all the item changes, so that they take effect together.
    xvt_menu_update(win);
}

// Answers 1 when the click may go on, which includes every case where there is nothing to ask, and
// 0 when the user kept the element and it has been selected again.
int FormPalConfirmDeselect(PageView* view) {
    if (!view || view->tag != PAGEVIEW_TAG || !view->tools || !view->doc) return 1;
    PageWinTools* tools = view->tools;
    if (!(tools->toolFlags & TOOLS_SHOWN)) return 1;
    const FormPalBindRow* bound = nullptr;
    WINDOW boundDlg = NULL_WIN;
    int count = 0;
    for (const FormPalBindRow& row : FormPalBindTable) {
        WINDOW dlg = tools->*row.slot;
        // A negative para marks a dialog that is open but bound to no element; it does not count.
        if (!dlg || InsertDlgBindingOf(dlg).para < 0) continue;
        ++count;
        bound = &row;
        boundDlg = dlg;
    }
    // The question names one element, so it is asked only when exactly one dialog is bound; with
    // two or more the click goes through.
    if (count != 1) return 1;
    // A binding an edit made stale asks nothing.
    const InsertDlgBinding binding = InsertDlgBindingOf(boundDlg);
    VPara* vpara = InsertDlgBoundPara(view, binding);
    if (!vpara) return 1;
    // Other events can be handled while the question is up, and the view may be closed or changed
    // by them. The hold taken here is what tells afterwards whether the view still stands.
    const EditHeldView held = EditHoldView(view);
    int answer = MsgAsk("Deselect?", "Yes", "No", nullptr, nullptr, nullptr, "Did you intend to deselect the %s?",
                        bound->word);
    // 2 is the second button, "No". Any other answer lets the deselection happen.
    if (answer != 2) return 1;
    if (!EditHeldViewStands(view, held)) return 1;
    // Looked up afresh, because the paragraph found before the question may be gone even though
    // the view stands.
    vpara = InsertDlgBoundPara(view, binding);
    if (!vpara) return 1;
    InsertDlgSelectBinding(view, vpara, binding);
    return 0;
}

// Opens the dialog for the element at the selection, taking images first because they may stand
// inside a link or an anchor, then the fields, then a plain link or anchor.
void EditGetAttribute(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG || !view->doc || PageWinEditRefused(view)) return;
    // The view is fetched and tested again because the check for refused editing may have changed
    // what the window holds.
    view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG || !view->doc) return;
    SelElems e{};
    EditGetSelElems(view, &e);
    SelElemPair* pairs[9];
    FieldPairs(e, pairs);
    // Clears the pairs in e itself, so the tests below see only elements that reach the selection.
    // Link and anchor are not among the nine and stay.
    for (SelElemPair* pair : pairs)
        if (pair->marker && EndsBeforeSel(view, *pair)) *pair = SelElemPair{nullptr, nullptr};
    if (e.image.marker && e.link.marker) {
        VPara* vpara = view->selection.start.vpara;
        // The limit runs from the marker to the end of the paragraph's text, which keeps the
        // attribute's reading inside it.
        size_t limit = vpara && vpara->elem ? size_t(vpara->elem->text + vpara->elem->length - e.link.marker)
                                            : ELEM_NO_LIMIT;
        bool present = false;
        std::string href = EditMarkerAttr(e.link.marker, "HREF", limit, &present);
        // Only the lookup of the type uses this copy, so cutting it to 400 bytes leaves the
        // element's own HREF alone.
        if (href.size() > 400) href.resize(400);
        if (!present) {
            InsertImageDlgOpen(win);
            return;
        }
        const char* type = MimeTypeOfName(href.c_str());
        // The target's type decides for a linked image: an image map opens the map editor, and any
        // other or unknown type opens the link dialog, not the image dialog.
        if (type && StrIPrefix("application/x-pelimap", type))
            MapEdOpen(win);
        else
            InsertLinkDlgOpen(win);
        return;
    }
    // An image inside an anchor opens the anchor's dialog; the image dialog comes up only for an
    // image with neither link nor anchor.
    if (e.image.marker && e.anchor.marker) {
        InsertAnchor(view);
        return;
    }
    if (e.image.marker) {
        InsertImageDlgOpen(win);
        return;
    }
    // With several kinds present the first in this chain wins: a radio button and a text field
    // open the radio button's dialog. A field inside a link comes before the link, and the beep
    // means nothing was found.
    if (e.radio.marker) FormPalOpenRadio(win);
    else if (e.checkbox.marker) FormPalOpenCheckbox(win);
    else if (e.text.marker) FormPalOpenTextField(win);
    else if (e.textarea.marker) FormPalOpenTextArea(win);
    else if (e.select.marker) FormPalOpenList(win);
    else if (e.submit.marker) FormPalOpenSubmit(win);
    else if (e.reset.marker) FormPalOpenReset(win);
    else if (e.imageField.marker) FormPalOpenImageField(win);
    else if (e.link.marker) InsertLinkDlgOpen(win);
    else if (e.anchor.marker) InsertAnchor(view);
    else xvt_scr_beep();
}
