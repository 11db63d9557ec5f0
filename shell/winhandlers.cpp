/*
 * Turns the window toolkit's events into calls on the code behind each dialog and tool window. A
 * handler looks at the event's type, then at the control's id, and calls one function for the
 * case; many pass what they do not take themselves to HandleByRules, which does the common part
 * from a small table: Cancel, Help, the close box, radio runs and the clean-up on destroy. A case
 * that returns early keeps the shared rules from running, which matters where the call may have
 * destroyed the window. Every handler answers 0.
 */
#include "shell/winhandlers.h"

#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/dwin.h"
#include "kit/image.h"
#include "kit/res.h"
#include "kit/textedit.h"
#include "kit/toolbar.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "res/toolbars.h"
#include "shell/about.h"
#include "shell/cmddispatch.h"
#include "shell/cmdopen.h"
#include "shell/generalprefs.h"
#include "shell/listprefs.h"
#include "shell/pagetools.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

constexpr long CANCEL = 2;
// The Sitebox window makes its toolbar with this id and knows the toolbar's E_USER events by it,
// so both uses must keep the same number.
constexpr long TOOLBAR = 3;
constexpr long ABOUT_TEXT = 6;
constexpr long ABOUT_OK = 7;

// Goes through the table of pointers to members, so a new tool window is forgotten only if its
// slot is listed in PAGE_TOOL_SLOTS. The loop does not stop at a match: a window held in two slots
// is cleared from both. Null tools are allowed.
void ClearSlots(PageWinTools* tools, WINDOW win) {
    if (!tools) return;
    for (WINDOW PageWinTools::*slot : PAGE_TOOL_SLOTS)
        if (tools->*slot == win) tools->*slot = NULL_WIN;
}

// Control ids of one group, both ends included: {5, 6, 5} is the pair 5 and 6 with 5 checked when
// the dialog is created.
struct RadioRun {
    int first, last, initial;  // initial 0: none checked at first
};

// What a handler keeps of the shared rules for its window.
struct HandlerRules {
    long cancelId;         // the control that destroys the dialog (0: none)
    long helpId;           // its Help button (0: none)
    bool customControls;   // toolbars or picture buttons take events first
    bool textEdits;        // its text edits get every event
    bool clearOnUpdate;    // a kit window with a plain background
    // The runs must not overlap: a click is applied to each run that contains its id, so a shared
    // id would change two groups.
    std::vector<RadioRun> radios;
};

// The window's text edits count from 1.
void ProcessTextEdits(WINDOW win, EVENT* ev) {
    // Stops at the first number without a text edit, so the numbers must have no gap: with edits
    // 1, 2 and 4 the last would get no events. A window without text edits leaves the loop at
    // once.
    for (long i = 1;; ++i) {
        TXEDIT tx = xvt_win_get_tx(win, i);
        if (!tx) break;
        xvt_tx_process_event(tx, ev);
    }
}

// Finds the group from the clicked id. With runs 15 to 16, 22 to 23 and 25 to 27, a click on 26
// changes the last one and leaves the other two as they were. An id outside the runs does nothing.
void CheckRadioIn(WINDOW win, const HandlerRules& rules, long id) {
    for (const RadioRun& run : rules.radios)
        if (id >= run.first && id <= run.last) WinCheckRadio(win, static_cast<int>(id), run.first, run.last);
}

// Cancel and the close box destroy the window and return at once, so nothing here uses it
// afterwards. A handler may call this before or after its own work, but not once that work may
// have destroyed the window. The answer is always 0, so it does not tell a caller whether the
// event was used.
long HandleByRules(WINDOW win, EVENT* ev, const HandlerRules& rules) {
    // Comes before the switch: an event taken by a toolbar or picture button gets none of the
    // handling below.
    if (rules.customControls && xvtcm_process_event(win, ev)) return 0;
    switch (ev->type) {
    case E_CREATE:
        // Done on create, so a handler that fills its dialog from a record must do so after this
        // call, or the record's choice would be replaced by the initial one.
        for (const RadioRun& run : rules.radios)
            if (run.initial) WinCheckRadio(win, run.initial, run.first, run.last);
        break;
    case E_DESTROY:
        HelpForgetWindow(win);
        // Reads the window's data, which at this point must be null or a live record that begins
        // with a 16-bit tag. Dialogs whose data is something else handle E_DESTROY themselves and
        // do not come here.
        WinForgetToolWindow(win);
        return 0;
    // The toolkit answers this with an E_DESTROY of its own, and the forgetting above is done
    // then.
    case E_CLOSE: xvt_vobj_destroy(win); return 0;
    case E_UPDATE:
        if (rules.clearOnUpdate) xvt_dwin_clear(win, SysBackColor);
        break;
    case E_CONTROL: {
        long id = ev->v.ctl.id;
        // The test for 0 keeps a table without a Cancel from matching a control whose id is 0.
        if (rules.cancelId && id == rules.cancelId) {
            xvt_vobj_destroy(win);
            return 0;
        }
        if (rules.helpId && id == rules.helpId) HelpShowWindowTopic(win);
        // The control's type is checked as well as its id, so another kind of control numbered
        // inside a run does not move the check mark.
        if (ev->v.ctl.ci.type == CTL_RADIO) CheckRadioIn(win, rules, id);
        break;
    }
    default: break;
    }
    if (rules.textEdits) ProcessTextEdits(win, ev);
    return 0;
}

// The number in each name is the id of the dialog's Help button. These tables have no radio runs,
// so on E_CREATE the shared rules change nothing for the dialogs that use them.
const HandlerRules DIALOG_RULES_HELP_3 = {CANCEL, 3, false, false, false, {}};
const HandlerRules DIALOG_RULES_HELP_4 = {CANCEL, 4, false, false, false, {}};
const HandlerRules DIALOG_RULES_HELP_5 = {CANCEL, 5, false, false, false, {}};
const HandlerRules DIALOG_RULES_HELP_6 = {CANCEL, 6, false, false, false, {}};
const HandlerRules DIALOG_RULES_HELP_7 = {CANCEL, 7, false, false, false, {}};

// Check boxes do not tick themselves: the handler does, on the click.
void ToggleBox(const EVENT* ev) {
    // Turns round the state the box shows now. A caller that needs the new state must read it
    // after this call. An event without a control window changes nothing.
    if (WINDOW box = ev->v.ctl.ci.win) xvt_ctl_set_checked(box, !xvt_ctl_is_checked(box));
}

}  // namespace

// Collects the controls of the run that exist and checks the chosen one, which unchecks the rest.
// For id 26 in 25 to 27 the toolkit gets three windows with that of 26 as the choice. Missing ids
// are skipped; if the chosen control is missing or lies outside the run, nothing is changed and
// the old check mark stays.
void WinCheckRadio(WINDOW win, int id, int first, int last) {
    std::vector<WINDOW> run;
    WINDOW chosen = NULL_WIN;
    for (int i = first; i <= last; ++i) {
        WINDOW ctl = xvt_win_get_ctl(win, i);
        if (!ctl) continue;
        run.push_back(ctl);
        if (i == id) chosen = ctl;
    }
    if (chosen) xvt_ctl_check_radio_button(chosen, run.data(), static_cast<int>(run.size()));
}

void WinForgetToolWindow(WINDOW win) {
    // The window's record may be its page's view, a dialog record of its own
    // or nothing the shell knows: every page window's tools are looked at.
    long data = xvt_vobj_get_data(win);
    // The first 16 bits are read before the record's kind is known, so data that is set must point
    // at a record starting with its tag. Only with the page view's tag is it treated as a
    // PageView.
    if (data && *reinterpret_cast<uint16_t*>(data) == PAGEVIEW_TAG)
        ClearSlots(reinterpret_cast<PageView*>(data)->tools, win);
    int count = 0;
    WINDOW* pages = WinGetPageWins(&count);
    // A page window may have no view yet, or a record with another tag; neither has tools to look
    // through. The search does not end at the first hit, so the window is cleared wherever it is
    // named.
    for (int i = 0; i < count; ++i)
        if (PageView* view = PageWinViewOf(pages[i]); view && view->tag == PAGEVIEW_TAG) ClearSlots(view->tools, win);
}

// Uses none of the shared rules: it has a single button, and its destroy only takes the window out
// of the help's records. No page window's tools are searched for it.
long AboutWinEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE:
        if (WINDOW text = xvt_win_get_ctl(win, ABOUT_TEXT)) xvt_vobj_set_title(text, AppBuildText);
        break;
    case E_DESTROY: HelpForgetWindow(win); return 0;
    case E_UPDATE:
        // The clearing must come before the picture, which it would otherwise wipe out.
        xvt_dwin_clear(win, SysBackColor);
        AppDrawAboutPicture(win, &ev->v.update.rct);
        break;
    case E_CLOSE: xvt_vobj_destroy(win); break;
    case E_CONTROL:
        if (ev->v.ctl.id == ABOUT_OK) xvt_vobj_destroy(win);
        break;
    default: break;
    }
    return 0;
}

// The toolbar gets each event first, and one it takes goes no further. What remains is passed to
// the Sitebox window code; a button press comes back as E_USER with the toolbar's id and the
// button in its long value.
long SiteboxWinEventHandler(WINDOW win, EVENT* ev) {
    if (xvtcm_process_event(win, ev)) return 0;
    switch (ev->type) {
    case E_CREATE: {
        const char* toolbar = xvt_res_get_toolbar_text(Sitebox_toolbar);
        // Without the toolbar text the window still opens, just with no toolbar. The toolbar is
        // made before SiteboxWinCreate, so that call finds it in place.
        if (toolbar) xvtcm_create_toolbar(win, TOOLBAR, toolbar);
        SiteboxWinCreate(win);
        break;
    }
    case E_DESTROY:
        HelpForgetWindow(win);
        SiteboxWinDestroyed(win);
        return 0;
    case E_FOCUS: SiteboxWinFocus(win, ev->v.active.active); break;
    case E_SIZE: SiteboxWinSize(win); break;
    case E_UPDATE: SiteboxWinDrawIndicator(win, &ev->v.update.rct); break;
    case E_CHAR: SiteboxWinKey(win, ev); break;
    case E_CLOSE: SiteboxWinClose(SiteboxWinRecord(win)); break;
    case E_COMMAND:
        // The same call as for a gained focus goes first, so the command runs with this window as
        // the focused Sitebox even if no E_FOCUS came before it.
        SiteboxWinFocus(win, 1);
        CmdDispatchSiteboxMenu(win, ev);
        break;
    case E_CONTROL:
        if (ev->v.ctl.id == SITEBOX_CTL_PAGE_LIST) SiteboxWinPickHome(win);
        break;
    case E_USER:
        if (ev->v.user.id == TOOLBAR) SiteboxWinToolButton(win, ev->v.user.l);
        break;
    default: break;
    }
    return 0;
}

// Here the shared rules run first, and the handler's own cases follow even when Cancel has just
// destroyed the dialog. No case below may therefore use the id 2, or it would work on a window
// that is gone. On create the order lets FormPalFormInit replace the initial check on 5.
long FormDlgEventHandler(WINDOW win, EVENT* ev) {
    static const HandlerRules rules = {CANCEL, 3, false, false, false, {{5, 6, 5}}};
    long handled = HandleByRules(win, ev, rules);
    if (ev->type == E_CREATE) FormPalFormInit(win);
    if (ev->type == E_CONTROL) {
        switch (ev->v.ctl.id) {
        case FORM_DLG_OK: FormPalFormOK(win); break;
        case FORM_DLG_LOCATION:
            // An edit control reports both typing and focus moves as E_CONTROL. With focus_change
            // false the text itself has changed; the same test stands at the edit fields of the
            // other dialogs.
            if (!ev->v.ctl.ci.v.edit.focus_change) FormPalFormEdited(win);
            break;
        default: break;
        }
    }
    return handled;
}

// The close box and the Close button share one function, which decides how the window goes. The
// shared rules are not used, so no control is a Cancel by its number alone.
long HistoryDlgEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE: HistoryFill(win); break;
    case E_DESTROY:
        HelpForgetWindow(win);
        HistoryDlgDestroyed(win);
        return 0;
    case E_CLOSE: HistoryDlgClose(win); break;
    case E_CONTROL:
        switch (ev->v.ctl.id) {
        case HISTORY_FETCH: HistoryOpenSelected(win); break;
        case HISTORY_CLOSE: HistoryDlgClose(win); break;
        case HISTORY_COPY_URL: HistoryCopySelectedURL(win); break;
        case HISTORY_HELP: HelpShowWindowTopic(win); break;
        case HISTORY_LIST:
            // A double click does what the Fetch button does; a single click only brings the
            // buttons into line with the selection.
            if (ev->v.ctl.ci.v.lbox.dbl_click)
                HistoryOpenSelected(win);
            else
                HistoryEnableButtons(win);
            break;
        default: break;
        }
        break;
    default: break;
    }
    return 0;
}

// The dialog's application data is its error list, which its destroy
// frees; Cancel and the close box destroy it.
long HtmlErrorDlgEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE: DocErrCreate(win); break;
    case E_DESTROY:
        // WinForgetToolWindow is not called here: it would read the start of the window's data as
        // a record's tag, and the data is a list.
        HelpForgetWindow(win);
        DocErrDestroy(win);
        break;
    case E_CLOSE: DocErrClose(win); break;
    case E_CONTROL:
        switch (ev->v.ctl.id) {
        case DOC_ERR_NEXT: DocErrNext(win); break;
        case DOC_ERR_CANCEL: DocErrClose(win); break;
        case DOC_ERR_PREVIOUS: DocErrPrev(win); break;
        default: break;
        }
        break;
    default: break;
    }
    return 0;
}

// The application data of New Style and Edit Style is the Styles Sheet
// dialog, no record a tools slot could hold.
long NewStyleDlgEventHandler(WINDOW win, EVENT* ev) {
    if (ev->type == E_CREATE) StyleDlgNewInit(win);
    if (ev->type == E_DESTROY) {
        // Returns before the shared rules, whose clean-up would take this dialog's data for a
        // tagged record.
        HelpForgetWindow(win);
        return 0;
    }
    if (ev->type == E_CONTROL) {
        const CONTROL_INFO& ci = ev->v.ctl.ci;
        if (ev->v.ctl.id == STYLE_NEW_OK) {
            // OK destroys the dialog when it takes the name.
            StyleDlgNewOk(win);
            return 0;
        }
        // Does not return: the event goes on to the shared rules, which find no Cancel, Help or
        // radio button in it and leave it alone.
        if (ev->v.ctl.id == STYLE_NEW_NAME && !ci.v.edit.focus_change) StyleDlgNewEnableOk(win);
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_3);
}

// The radio run is set before the dialog binds to an image, which may check
// another alignment; the import box ticks on the click and keeps the user's
// choice.
long ImageFieldDlgEventHandler(WINDOW win, EVENT* ev) {
    // Alignment buttons 7 to 9, with 9 checked first.
    static const HandlerRules rules = {CANCEL, 4, false, false, false, {{7, 9, 9}}};
    if (ev->type == E_CREATE) {
        HandleByRules(win, ev, rules);
        InsertInputImageDlgInit(win);
        return 0;
    }
    // Runs before the shared clean-up, which then reads the window's data. This call must
    // therefore leave the data either null or still pointing at a live record.
    if (ev->type == E_DESTROY) InsertInputImageDlgDestroy(win);
    if (ev->type == E_CONTROL) {
        const CONTROL_INFO& ci = ev->v.ctl.ci;
        switch (ev->v.ctl.id) {
        case IMAGE_FIELD_DLG_OK: InsertInputImageDlgOk(win); return 0;
        case IMAGE_FIELD_DLG_BROWSE: InsertInputImageDlgBrowse(win); return 0;
        case IMAGE_FIELD_DLG_LOCATION:
            if (!ci.v.edit.focus_change) InsertInputImageDlgCheckImport(win);
            return 0;
        case IMAGE_FIELD_DLG_NAME:
            if (!ci.v.edit.focus_change) InsertInputImageDlgEnableOk(win);
            return 0;
        case IMAGE_FIELD_DLG_SELECT_ONLY: InsertInputImageDlgSelectTag(win); return 0;
        case IMAGE_FIELD_DLG_IMPORT:
            // The box is turned first, so the call after it already finds the user's new choice.
            ToggleBox(ev);
            InsertInputImageDlgImportTouched(win);
            return 0;
        default: break;
        }
    }
    return HandleByRules(win, ev, rules);
}

// Built like the image field's dialog, but its numbers are one lower: the alignment run is 6 to 8
// with 8 checked first. The order on create is the same, shared rules and then the dialog's own
// filling, so that an image's alignment has the last word.
long ImageDlgEventHandler(WINDOW win, EVENT* ev) {
    static const HandlerRules rules = {CANCEL, 4, false, false, false, {{6, 8, 8}}};
    if (ev->type == E_CREATE) {
        HandleByRules(win, ev, rules);
        InsertImageDlgInit(win);
        return 0;
    }
    if (ev->type == E_DESTROY) InsertImageDlgDestroy(win);
    if (ev->type == E_CONTROL) {
        const CONTROL_INFO& ci = ev->v.ctl.ci;
        switch (ev->v.ctl.id) {
        case IMAGE_DLG_OK: InsertImageDlgOk(win); return 0;
        case IMAGE_DLG_BROWSE: InsertImageDlgBrowse(win); return 0;
        case IMAGE_DLG_LOCATION:
            if (!ci.v.edit.focus_change) InsertImageDlgCheckImport(win);
            return 0;
        case IMAGE_DLG_SELECT_ONLY: InsertImageDlgSelectTag(win); return 0;
        // Only the tick changes here; no other control is brought up to date by it.
        case IMAGE_DLG_IMAGE_MAP: ToggleBox(ev); return 0;
        case IMAGE_DLG_IMPORT:
            ToggleBox(ev);
            InsertImageDlgImportTouched(win);
            return 0;
        default: break;
        }
    }
    return HandleByRules(win, ev, rules);
}

// Cancel and the close box end waiting requests through the prompt, which
// destroys the dialog itself; the shared rules would destroy it unanswered.
long AuthDlgEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE: AuthShowRequest(win); break;
    // Goes on to the shared rules, which take the window out of the help's records and the tools
    // slots. OK, Cancel and the close box return instead, so the dialog is not touched after the
    // prompt has dealt with it.
    case E_DESTROY: AuthDialogDestroyed(win); break;
    case E_CLOSE: AuthCloseDialog(win); return 0;
    case E_CONTROL:
        switch (ev->v.ctl.id) {
        case AUTH_OK: AuthAccept(win); return 0;
        case AUTH_CANCEL: AuthCancel(win); return 0;
        default: break;
        }
        break;
    default: break;
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_3);
}

// OK and a double click in the list both insert; Cancel and the close box both end in
// InsertCharDlgClose, so the shared rules never destroy this dialog themselves. They still serve
// its Help button and the clean-up on destroy.
long SpecialCharsDlgEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE: InsertCharDlgInit(win); break;
    case E_DESTROY: InsertCharDlgDestroy(win); break;
    case E_CLOSE: InsertCharDlgClose(win); return 0;
    case E_CONTROL:
        if (ev->v.ctl.id == CHAR_DLG_CANCEL) {
            InsertCharDlgClose(win);
            return 0;
        }
        // A single click in the list falls through to the shared rules, which do nothing with it.
        if (ev->v.ctl.id == CHAR_DLG_OK || (ev->v.ctl.id == CHAR_DLG_LIST && ev->v.ctl.ci.v.lbox.dbl_click)) {
            InsertCharDlgOk(win);
            return 0;
        }
        break;
    default: break;
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_5);
}

// A key goes to the window alone (the text cannot be changed); every other
// event goes on to its text edit, which selects by the mouse and draws.
long SourceWinEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE: SourceCreate(win); break;
    case E_DESTROY: {
        HelpForgetWindow(win);
        // The data may be null or a record of another kind, so the tag is tested before the tools
        // are read.
        auto* view = reinterpret_cast<PageView*>(xvt_vobj_get_data(win));
        // A view that handed its tools on to the window's next view holds none.
        if (view && view->tag == PAGEVIEW_TAG && view->tools && view->tools->sourceWindow == win)
            view->tools->sourceWindow = NULL_WIN;
        break;
    }
    case E_SIZE: SourceResize(win); break;
    // The text edit draws when it gets this same event below, so the background must be cleared
    // first.
    case E_UPDATE: xvt_dwin_clear(win, SysBackColor); break;
    case E_CLOSE: SourceClose(win); break;
    case E_CHAR: SourceChar(win, ev); return 0;
    case E_VSCROLL: SourceVScrollEvent(win, ev); break;
    case E_HSCROLL: SourceHScrollEvent(win, ev); break;
    case E_COMMAND: CmdDispatchSourceMenu(win, ev); break;
    default: break;
    }
    ProcessTextEdits(win, ev);
    return 0;
}

// Cancel and the close box go through the chooser, which keeps its place
// for the mode's next run before the dialog goes.
long ChooserDlgEventHandler(WINDOW win, EVENT* ev) {
    // The Cancel id is 0 so that the shared rules cannot destroy the dialog on a control's event.
    // They are left with Help and the clean-up after ChooserDestroy.
    static const HandlerRules rules = {0, CHOOSER_HELP, false, false, false, {}};
    switch (ev->type) {
    case E_CREATE: ChooserCreate(win); return 0;
    case E_DESTROY:
        ChooserDestroy(win);
        break;
    case E_CLOSE: ChooserClose(win); return 0;
    case E_CHAR: ChooserChar(win, ev->v.chr.ch); return 0;
    case E_CONTROL: {
        const CONTROL_INFO& ci = ev->v.ctl.ci;
        switch (ev->v.ctl.id) {
        case CHOOSER_CANCEL: ChooserClose(win); return 0;
        case CHOOSER_ENTER: ChooserEnter(win); return 0;
        case CHOOSER_ACTION: ChooserAccept(win); return 0;
        case CHOOSER_BROWSE: ChooserBrowse(win); return 0;
        case CHOOSER_OPTIONS: ChooserOptions(win); return 0;
        case CHOOSER_CREATE_DIR_BUTTON: ChooserCreateDir(win); return 0;
        case CHOOSER_FIELD:
            if (!ci.v.edit.focus_change) ChooserLocationChanged(win);
            return 0;
        case CHOOSER_PATHS: ChooserPickAncestor(win); return 0;
        case CHOOSER_DIRS:
            // Opening a directory takes a double click; the first click only selects it. For the
            // files list both kinds are passed on, and ChooserPickFile is told which one it was.
            if (ci.v.lbox.dbl_click) ChooserOpenDir(win);
            return 0;
        case CHOOSER_FILES: ChooserPickFile(win, ci.v.lbox.dbl_click); return 0;
        case CHOOSER_TYPES: ChooserTypeChanged(win); return 0;
        case CHOOSER_LOCATIONS: ChooserPickLocation(win); return 0;
        default: break;
        }
        break;
    }
    default: break;
    }
    return HandleByRules(win, ev, rules);
}

// The dialog's data is the run it answers: Cancel and the close box give
// that run its 0 before the dialog goes.
long DestinationDlgEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE: ServerDestFill(win); break;
    case E_CLOSE: ServerDestCancel(win); return 0;
    case E_CONTROL:
        switch (ev->v.ctl.id) {
        case DESTINATION_OK: ServerDestOk(win); return 0;
        case DESTINATION_CANCEL: ServerDestCancel(win); return 0;
        // There is no focus_change test here, so the call is made for each event of this control
        // and must bear being made when the text is the same.
        case DESTINATION_SERVER: ServerDestTextChanged(win); return 0;
        default: break;
        }
        break;
    default: break;
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_3);
}

// Its control 2 moves a region up; its Cancel is 16.  Every event reaches
// the window's text edits too.
long MapEdWinEventHandler(WINDOW win, EVENT* ev) {
    // The shared rules cannot serve this window, because they would take its control 2 for a
    // Cancel. The close box, Help, the radio pair and the clean-up on destroy are therefore all
    // written out here.
    switch (ev->type) {
    case E_CREATE: MapEdInit(win); break;
    case E_DESTROY:
        HelpForgetWindow(win);
        // Comes before MapEdClosed, so the window's data is read before that call can change or
        // free it.
        WinForgetToolWindow(win);
        MapEdClosed(win);
        return 0;
    case E_SIZE: MapEdResize(win); break;
    case E_UPDATE: xvt_dwin_clear(win, SysBackColor); break;
    case E_CLOSE: xvt_vobj_destroy(win); return 0;
    case E_CHAR: MapEdKey(win, ev->v.chr.ch); break;
    case E_CONTROL: {
        const CONTROL_INFO& ci = ev->v.ctl.ci;
        long id = ev->v.ctl.id;
        switch (id) {
        case MAP_LIST: MapEdShowRegion(win); break;
        case MAP_UP: MapEdRegionUp(win); break;
        case MAP_DOWN: MapEdRegionDown(win); break;
        case MAP_URL:
            if (!ci.v.edit.focus_change) MapEdURLEdited(win);
            break;
        case MAP_LEFT:
        case MAP_TOP:
        case MAP_RIGHT:
        case MAP_BOTTOM:
            // Three different events: typing reports new coordinates, gaining the focus calls
            // MapEdChooseRect, and losing the focus does nothing.
            if (!ci.v.edit.focus_change)
                MapEdCoordsEdited(win);
            else if (ci.v.edit.active)
                MapEdChooseRect(win);
            break;
        case MAP_KIND_RECT:
        case MAP_KIND_DEFAULT:
            // The two ids are the ends of the run, so only the map kind buttons may be numbered
            // between them. The check mark moves before MapEdKindChanged, which then finds the new
            // kind checked.
            WinCheckRadio(win, int(id), int(MAP_KIND_RECT), int(MAP_KIND_DEFAULT));
            MapEdKindChanged(win);
            break;
        case MAP_ADD: MapEdAddRegion(win); break;
        case MAP_CHANGE: MapEdChangeRegion(win); break;
        case MAP_REMOVE: MapEdRemoveRegion(win); break;
        case MAP_NAME:
            // While the name is being typed only the edit is noted. The map is read again when the
            // focus leaves the field, not at each key; gaining the focus does nothing.
            if (!ci.v.edit.focus_change)
                MapEdNameEdited(win);
            else if (!ci.v.edit.active)
                MapEdReloadMap(win);
            break;
        case MAP_OK: MapEdOK(win); return 0;
        case MAP_CANCEL: MapEdCancel(win); return 0;
        case MAP_BROWSE: MapEdBrowse(win); break;
        case MAP_HELP: HelpShowWindowTopic(win); break;
        default: break;
        }
        break;
    }
    default: break;
    }
    // Some of the calls above may have destroyed the window without returning from the handler,
    // and a dead window must not be asked for its text edits. OK and Cancel return before this
    // point.
    if (xvt_vobj_is_valid(win)) ProcessTextEdits(win, ev);
    return 0;
}

// Filling on create leaves the event to the shared rules, which have no radio run to set for this
// dialog. OK returns at once, so the window is not used after ChooserFormatOk.
long FileFormatDlgEventHandler(WINDOW win, EVENT* ev) {
    if (ev->type == E_CREATE) ChooserFormatFill(win);
    if (ev->type == E_CONTROL && ev->v.ctl.id == FORMAT_OK) {
        ChooserFormatOk(win);
        return 0;
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_3);
}

long ImportOptionsDlgEventHandler(WINDOW win, EVENT* ev) {
    // Buttons 5 to 7, with 6 checked first. The shared rules run before the filling, which can
    // then check another one.
    static const HandlerRules rules = {CANCEL, 3, false, false, false, {{5, 7, 6}}};
    long answer = HandleByRules(win, ev, rules);
    switch (ev->type) {
    case E_CREATE: ChooserImportOptionsFill(win); break;
    case E_CONTROL:
        // Reached also after Cancel has destroyed the dialog, so no case here may have the id 2.
        switch (ev->v.ctl.id) {
        case FORMAT_OK: ChooserImportOptionsOk(win); break;
        case FORMAT_LIST: ChooserImportFormatChanged(win); break;
        case OPTIONS_FULL_URLS: ToggleBox(ev); break;
        default: break;
        }
        break;
    default: break;
    }
    return answer;
}

// The dialog serves radio buttons and check boxes: its record says which,
// and so which tools slot its destroy clears (through the shared rules).
long RadioButtonDlgEventHandler(WINDOW win, EVENT* ev) {
    if (ev->type == E_CREATE) {
        HandleByRules(win, ev, DIALOG_RULES_HELP_4);
        FormPalCheckInit(win);
        return 0;
    }
    // FormPalForget goes first and the shared clean-up follows. The clean-up reads the window's
    // data, so that must be null or a live record when FormPalForget returns.
    if (ev->type == E_DESTROY) FormPalForget(win);
    if (ev->type == E_CONTROL) {
        switch (ev->v.ctl.id) {
        case CHECK_PAL_OK: FormPalCheckOK(win); return 0;
        case CHECK_PAL_SELECT_ONLY: FormPalCheckSelectOnly(win); return 0;
        case CHECK_PAL_LABEL:
        case CHECK_PAL_NAME:
        case CHECK_PAL_VALUE:
            // Each of the three fields can decide whether OK is allowed, so a change in any one of
            // them asks again.
            if (!ev->v.ctl.ci.v.edit.focus_change) FormPalCheckEnableOK(win);
            return 0;
        case CHECK_PAL_DEFAULT: ToggleBox(ev); return 0;
        default: break;
        }
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_4);
}

// On create and destroy the dialog's own call is made and the event then goes on to the shared
// rules. The controls handled below return at once, since OK may end the dialog; Help, Cancel and
// the close box are left to the shared rules.
long LinkDlgEventHandler(WINDOW win, EVENT* ev) {
    if (ev->type == E_CREATE) InsertLinkDlgInit(win);
    if (ev->type == E_DESTROY) InsertLinkDlgDestroy(win);
    if (ev->type == E_CONTROL) {
        const CONTROL_INFO& ci = ev->v.ctl.ci;
        switch (ev->v.ctl.id) {
        case LINK_DLG_OK: InsertLinkDlgOk(win); return 0;
        case LINK_DLG_SELECT_ONLY: InsertLinkDlgSelectTag(win); return 0;
        case LINK_DLG_BROWSE: InsertLinkDlgBrowse(win); return 0;
        case LINK_DLG_PAGE:
        case LINK_DLG_ANCHOR:
            if (!ci.v.edit.focus_change) InsertLinkDlgEnableOk(win);
            return 0;
        // Both kinds of click are passed on, with the flag that tells them apart.
        case LINK_DLG_RECENT: InsertLinkDlgPickRecent(win, ci.v.lbox.dbl_click); return 0;
        default: break;
        }
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_5);
}

// Like the history window it keeps clear of the shared rules and sends both the close box and the
// Close button through one function. A double click in the list fetches as the Fetch button does,
// and a single click only updates the buttons.
long HotlistWinEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE: HotlistWinCreate(win); break;
    case E_DESTROY:
        HelpForgetWindow(win);
        HotlistWinDestroyed(win);
        return 0;
    case E_SIZE: HotlistWinResize(win, ev->v.size.width, ev->v.size.height); break;
    // Controls draw themselves, so the window only has to restore its plain background.
    case E_UPDATE: xvt_dwin_clear(win, SysBackColor); break;
    case E_CLOSE: HotlistWinClose(win); break;
    case E_CHAR: HotlistListKey(win, ev->v.chr.ch); break;
    case E_CONTROL:
        switch (ev->v.ctl.id) {
        case HOTLIST_REMOVE: HotlistRemove(win); break;
        case HOTLIST_MOVE_DOWN: HotlistMoveDown(win); break;
        case HOTLIST_MOVE_UP: HotlistMoveUp(win); break;
        case HOTLIST_LIST:
            if (ev->v.ctl.ci.v.lbox.dbl_click)
                HotlistFetch(win);
            else
                HotlistEnableButtons(win);
            break;
        case HOTLIST_HELP: HelpShowWindowTopic(win); break;
        case HOTLIST_COPY_URL: HotlistCopyURL(win); break;
        case HOTLIST_CLOSE: HotlistWinClose(win); break;
        case HOTLIST_FETCH: HotlistFetch(win); break;
        case HOTLIST_ADD_LABEL: HotlistAddLabel(win); break;
        case HOTLIST_ADD_SEPARATOR: HotlistAddSeparator(win); break;
        default: break;
        }
        break;
    default: break;
    }
    return 0;
}

// The dialog's application data is its LinkCheckState; Done and the close
// box destroy it.
long CheckLinkDlgEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE: LinkCheckCreate(win); return 0;
    case E_DESTROY:
        HelpForgetWindow(win);
        LinkCheckDestroy(win);
        // A slot another window's tools still name goes too (the state's
        // data is cleared by now, so only the slots are looked at).
        WinForgetToolWindow(win);
        return 0;
    // The timer's id is passed on, as the dialog's code has to tell its own timer from another.
    case E_TIMER: LinkCheckTimer(win, ev->v.timer.id); return 0;
    case E_CONTROL: {
        const CONTROL_INFO& ci = ev->v.ctl.ci;
        switch (ev->v.ctl.id) {
        case CHECK_LINK_CHANGE: LinkCheckChange(win); return 0;
        case CHECK_LINK_STOP: LinkCheckStop(win); return 0;
        case CHECK_LINK_NEXT: LinkCheckNext(win); return 0;
        case CHECK_LINK_BROWSE: LinkCheckBrowse(win); return 0;
        case CHECK_LINK_PAGE:
        case CHECK_LINK_ANCHOR:
            if (!ci.v.edit.focus_change) LinkCheckUpdateChange(win);
            return 0;
        // The click is turned into exactly 1 or 0, whatever nonzero value the toolkit uses for a
        // double click.
        case CHECK_LINK_RECENT: LinkCheckPickRecent(win, ci.v.lbox.dbl_click ? 1 : 0); return 0;
        default: break;
        }
        break;
    }
    default: break;
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_6);
}

// The dialog's application data is its LinkSuggestSet; Done and the close
// box destroy it.
long PeliLinksDlgEventHandler(WINDOW win, EVENT* ev) {
    // The two lists use clicks in opposite ways. In the anchors list a single click shows the
    // pages for the anchor and a double click is ignored; in the pages list a double click applies
    // the suggestion, as the Apply button does, and a single click only selects.
    switch (ev->type) {
    case E_CREATE: LinkSuggestCreate(win); return 0;
    case E_DESTROY:
        HelpForgetWindow(win);
        LinkSuggestDestroy(win);
        // The slots are searched after the dialog's own data has been dealt with, so
        // LinkSuggestDestroy must not leave the window pointing at freed memory.
        WinForgetToolWindow(win);
        return 0;
    case E_CONTROL: {
        const CONTROL_INFO& ci = ev->v.ctl.ci;
        switch (ev->v.ctl.id) {
        case LINK_SUGGEST_APPLY: LinkSuggestApply(win); return 0;
        case LINK_SUGGEST_SHOW_PAGE: LinkSuggestShowPage(win); return 0;
        case LINK_SUGGEST_UNDO: LinkSuggestUndo(win); return 0;
        case LINK_SUGGEST_ANCHORS:
            if (!ci.v.lbox.dbl_click) LinkSuggestShowPages(win);
            return 0;
        case LINK_SUGGEST_PAGES:
            if (ci.v.lbox.dbl_click) LinkSuggestApply(win);
            return 0;
        default: break;
        }
        break;
    }
    default: break;
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_5);
}

// "Text" is checked before the palette binds to a field, which may check
// "Password".
long TextFieldDlgEventHandler(WINDOW win, EVENT* ev) {
    // The pair 7 and 8, with 7 checked first.
    static const HandlerRules rules = {CANCEL, 3, false, false, false, {{7, 8, 7}}};
    if (ev->type == E_CREATE) {
        HandleByRules(win, ev, rules);
        FormPalTextInit(win);
        return 0;
    }
    if (ev->type == E_DESTROY) FormPalForget(win);
    if (ev->type == E_CONTROL) {
        switch (ev->v.ctl.id) {
        case TEXT_PAL_OK: FormPalTextOK(win); return 0;
        case TEXT_PAL_SELECT_ONLY: FormPalTextSelectOnly(win); return 0;
        case TEXT_PAL_NAME:
            if (!ev->v.ctl.ci.v.edit.focus_change) FormPalTextEnableOK(win);
            return 0;
        default: break;
        }
    }
    return HandleByRules(win, ev, rules);
}

long FormPaletteWinEventHandler(WINDOW win, EVENT* ev) {
    // Its controls 1 to 8 are the field buttons.
    static const HandlerRules rules = {0, 0, true, false, true, {}};
    switch (ev->type) {
    case E_CREATE: FormPalToolsCreate(win); break;
    case E_DESTROY:
        FormPalToolsClosed(win);
        WinForgetToolWindow(win);
        return 0;
    // Keys and button presses return here and are not offered to the picture buttons again. For a
    // press, the E_USER id is the number of the button.
    case E_CHAR: FormPalToolsKey(win, ev); return 0;
    case E_USER:
        FormPalToolsButton(win, ev->v.user.id);
        return 0;
    default: break;
    }
    return HandleByRules(win, ev, rules);
}

// The Cancel button and the close box both go through FormPalListClose, so neither reaches the
// shared rules, which would destroy the dialog directly. The destroy itself runs FormPalListClosed
// and then the shared clean-up.
long SelectionListDlgEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE:
        HandleByRules(win, ev, DIALOG_RULES_HELP_7);
        FormPalListInit(win);
        return 0;
    case E_DESTROY: FormPalListClosed(win); break;
    case E_CLOSE: FormPalListClose(win); return 0;
    case E_CONTROL: {
        const CONTROL_INFO& ci = ev->v.ctl.ci;
        switch (ev->v.ctl.id) {
        case LIST_PAL_ADD: FormPalListAddItem(win); return 0;
        case LIST_PAL_CANCEL: FormPalListClose(win); return 0;
        case LIST_PAL_OK: FormPalListOK(win); return 0;
        case LIST_PAL_SELECT_ONLY: FormPalListSelectOnly(win); return 0;
        case LIST_PAL_CHANGE: FormPalListChangeItem(win); return 0;
        case LIST_PAL_DELETE: FormPalListDeleteItems(win); return 0;
        case LIST_PAL_UP: FormPalListMoveUp(win); return 0;
        case LIST_PAL_DOWN: FormPalListMoveDown(win); return 0;
        case LIST_PAL_LIST: FormPalListShowItem(win); return 0;
        case LIST_PAL_MULTIPLE:
        // Both boxes only change their tick; nothing else in the dialog is updated by the click.
        case LIST_PAL_SELECT: ToggleBox(ev); return 0;
        case LIST_PAL_NAME:
            // The name decides about OK, while the item's text decides about Add; the two checks
            // are independent of each other.
            if (!ci.v.edit.focus_change) FormPalListEnableOK(win);
            return 0;
        case LIST_PAL_ITEM:
            if (!ci.v.edit.focus_change) FormPalListEnableAdd(win);
            return 0;
        default: break;
        }
        break;
    }
    default: break;
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_7);
}

long TextAreaWinEventHandler(WINDOW win, EVENT* ev) {
    // Its controls 2 and 3 are scroll bars; 11 closes it.  The text edit
    // lives in a child window of its own, which takes its events.
    static const HandlerRules rules = {AREA_PAL_CANCEL, AREA_PAL_HELP, false, false, true, {}};
    switch (ev->type) {
    case E_CREATE:
        HandleByRules(win, ev, rules);
        FormPalAreaInit(win);
        return 0;
    case E_DESTROY: FormPalAreaClosed(win); break;
    case E_CHAR:
        // A nonzero answer means the key was used. Otherwise it goes on to the shared rules, which
        // have no handling for keys.
        if (FormPalAreaKey(win, ev)) return 0;
        break;
    case E_CONTROL: {
        const CONTROL_INFO& ci = ev->v.ctl.ci;
        switch (ev->v.ctl.id) {
        case AREA_PAL_VBAR: FormPalAreaVScroll(win, ev); return 0;
        case AREA_PAL_HBAR: FormPalAreaHScroll(win, ev); return 0;
        case AREA_PAL_OK: FormPalAreaOK(win); return 0;
        case AREA_PAL_SELECT_ONLY: FormPalAreaSelectOnly(win); return 0;
        case AREA_PAL_NAME:
            if (!ci.v.edit.focus_change) FormPalAreaEnableOK(win);
            return 0;
        default: break;
        }
        break;
    }
    default: break;
    }
    return HandleByRules(win, ev, rules);
}

long SubmitDlgEventHandler(WINDOW win, EVENT* ev) {
    if (ev->type == E_CREATE) {
        HandleByRules(win, ev, DIALOG_RULES_HELP_3);
        FormPalButtonInit(win);
        return 0;
    }
    // Does not return, so that the shared rules can still take the window out of the help's
    // records and the tools slots.
    if (ev->type == E_DESTROY) FormPalButtonClosed(win);
    if (ev->type == E_CONTROL) {
        switch (ev->v.ctl.id) {
        case BUTTON_PAL_OK: FormPalButtonOK(win); return 0;
        case BUTTON_PAL_SELECT_ONLY: FormPalButtonSelectOnly(win); return 0;
        case BUTTON_PAL_LABEL:
            if (!ev->v.ctl.ci.v.edit.focus_change) FormPalButtonEnableOK(win);
            return 0;
        default: break;
        }
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_3);
}

long FindReplaceDlgEventHandler(WINDOW win, EVENT* ev) {
    if (ev->type == E_CREATE) FindDlgInit(win);
    if (ev->type == E_CONTROL) {
        // May be null. ToggleBox then changes nothing, and the tests below pass false instead of
        // asking a window that does not exist.
        WINDOW box = ev->v.ctl.ci.win;
        switch (ev->v.ctl.id) {
        case FIND_DLG_FIND: FindDlgFind(win); return 0;
        case FIND_DLG_REPLACE: FindDlgReplace(win); return 0;
        case FIND_DLG_REPLACE_ALL: FindReplaceAll(win); return 0;
        case FIND_DLG_WHAT:
            if (!ev->v.ctl.ci.v.edit.focus_change) FindDlgSearchEdited(win);
            return 0;
        case FIND_DLG_WITH:
            if (!ev->v.ctl.ci.v.edit.focus_change) FindDlgReplaceEdited(win);
            return 0;
        case FIND_DLG_WHOLE_WORDS:
            // The order matters: a checked box is first unchecked, and the state read afterwards,
            // false, is what the search gets. Read before the toggle, each option would be stored
            // the wrong way round.
            ToggleBox(ev);
            FindDlgWholeWords(win, box && xvt_ctl_is_checked(box));
            return 0;
        case FIND_DLG_MATCH_CASE:
            ToggleBox(ev);
            FindDlgMatchCase(win, box && xvt_ctl_is_checked(box));
            return 0;
        case FIND_DLG_BACKWARD:
            ToggleBox(ev);
            FindDlgBackward(win, box && xvt_ctl_is_checked(box));
            return 0;
        default: break;
        }
    }
    return HandleByRules(win, ev, DIALOG_RULES_HELP_5);
}

long GeneralPrefsDlgEventHandler(WINDOW win, EVENT* ev) {
    // Three separate groups: 15 and 16 starting at 15, 22 and 23 starting at 23, 25 to 27 starting
    // at 25. PrefGeneralFill runs after they are set and can check others from the stored
    // settings.
    static const HandlerRules rules = {CANCEL, 3, false, false, false, {{15, 16, 15}, {22, 23, 23}, {25, 27, 25}}};
    if (ev->type == E_CREATE) {
        HandleByRules(win, ev, rules);
        PrefGeneralFill(win);
        return 0;
    }
    if (ev->type != E_CONTROL) return HandleByRules(win, ev, rules);
    long id = ev->v.ctl.id;
    // Taken from the event for whatever control sent it, but it means something only for an edit
    // field, so it is used just in those cases.
    bool typed = !ev->v.ctl.ci.v.edit.focus_change;
    switch (id) {
    // OK destroys the dialog when it stores the settings.
    case GENERAL_PREFS_OK: PrefGeneralOK(win); return 0;
    case GENERAL_PREFS_ALWAYS_PROXY:
        // The tick is changed before the exceptions field is enabled or disabled, so that step
        // finds the new state.
        ToggleBox(ev);
        PrefEnableProxyExceptions(win);
        return 0;
    case GENERAL_PREFS_PROXY:
        if (typed) PrefProxyChanged(win);
        return 0;
    case GENERAL_PREFS_REMOTE_IMAGES:
    case GENERAL_PREFS_PREFETCH:
    case GENERAL_PREFS_UNIX_DELETE:
    case GENERAL_PREFS_SHORT_MENUS: ToggleBox(ev); return 0;
    default:
        // The fields are matched by a range of ids, and the id tells PrefCheckNumberField which
        // one was typed in. Any control numbered between the two ends is treated as a number
        // field. Radio buttons, Help and Cancel lie outside and go to the shared rules.
        if (id >= GENERAL_PREFS_SERVER_FIRST && id <= GENERAL_PREFS_SERVER_LAST) {
            if (typed) PrefCheckNumberField(win, id);
            return 0;
        }
        return HandleByRules(win, ev, rules);
    }
}

// The dialog's application data is its category, no record: its destroy
// skips the tool-slot clearing of the shared rules.
long PrefListDlgEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE: PrefListFill(win); return 0;
    case E_DESTROY: HelpForgetWindow(win); return 0;
    case E_CONTROL: break;
    // The close box gets here and the shared rules destroy the dialog. Create and destroy have
    // returned already, and control events go on below.
    default: return HandleByRules(win, ev, DIALOG_RULES_HELP_7);
    }
    bool typed = !ev->v.ctl.ci.v.edit.focus_change;
    switch (ev->v.ctl.id) {
    case PREF_LIST_ADD: PrefListAdd(win); return 0;
    // Done destroys the dialog when it stores the list.
    case PREF_LIST_DONE: PrefListOK(win); return 0;
    case PREF_LIST_CHANGE: PrefListChange(win); return 0;
    case PREF_LIST_DELETE: PrefListDelete(win); return 0;
    case PREF_LIST_BROWSE: PrefListBrowseIcon(win); return 0;
    case PREF_LIST_FIRST:
    case PREF_LIST_SECOND:
        if (typed) PrefListEnableOK(win);
        return 0;
    // The list's own id goes along, so the function knows which list the selection came from.
    case PREF_LIST_FIRSTS: PrefListSelect(win, PREF_LIST_FIRSTS); return 0;
    default: return HandleByRules(win, ev, DIALOG_RULES_HELP_7);
    }
}

// Done (2) applies nothing but is no Cancel: it closes through StyleDlgApply.
long StylesSheetDlgEventHandler(WINDOW win, EVENT* ev) {
    // With no Cancel id the shared rules leave control 2 to the switch below. The close box does
    // go to them, and they destroy the dialog without a call to StyleDlgApply.
    static const HandlerRules rules = {0, STYLE_DLG_HELP, false, false, false, {}};
    if (ev->type == E_CREATE) StyleDlgInit(win);
    if (ev->type != E_CONTROL) return HandleByRules(win, ev, rules);
    // Each of these may destroy the dialog: nothing touches it afterwards.
    switch (ev->v.ctl.id) {
    case STYLE_DLG_APPLY: StyleDlgApply(win, 1); return 0;
    case STYLE_DLG_DONE: StyleDlgApply(win, 0); return 0;
    case STYLE_DLG_NEW: StyleDlgNew(win); return 0;
    case STYLE_DLG_EDIT: StyleDlgEditSheet(win); return 0;
    case STYLE_DLG_BROWSE: StyleDlgBrowse(win); return 0;
    case STYLE_DLG_LIST:
        // A double click counts as a selection followed by Apply. A single click only selects, and
        // the dialog stays as it is otherwise.
        if (ev->v.ctl.ci.v.lbox.dbl_click)
            StyleDlgApply(win, 1);
        else
            StyleDlgSelectSheet(win);
        return 0;
    case STYLE_DLG_DEFAULT:
        // The box is turned first, so StyleDlgSetDefault can read the new choice from it.
        ToggleBox(ev);
        StyleDlgSetDefault(win);
        return 0;
    default: return HandleByRules(win, ev, rules);
    }
}

// Cancel (2) and the close box mark the edited copy cancelled.
long EditStyleDlgEventHandler(WINDOW win, EVENT* ev) {
    static const HandlerRules rules = {0, EDIT_STYLE_HELP, false, false, false, {}};
    switch (ev->type) {
    case E_CREATE: StyleDlgEditInit(win); return 0;
    case E_CLOSE: StyleDlgEditCancel(win); return 0;
    // Returns before the shared clean-up for the same reason as New Style: the window's data is a
    // dialog, not a record with a tag.
    case E_DESTROY: HelpForgetWindow(win); return 0;
    case E_CONTROL: break;
    default: return HandleByRules(win, ev, rules);
    }
    long id = ev->v.ctl.id;
    const CONTROL_INFO& ci = ev->v.ctl.ci;
    switch (id) {
    case EDIT_STYLE_OK: StyleDlgEditOk(win); break;
    case EDIT_STYLE_CANCEL: StyleDlgEditCancel(win); break;
    case EDIT_STYLE_CATEGORY: StyleDlgEditCategory(win); break;
    case EDIT_STYLE_ITEM: StyleDlgEditShowValues(win); break;
    case EDIT_STYLE_LEVEL: StyleDlgEditShowListStyle(win); break;
    case EDIT_STYLE_ALIGN: StyleDlgEditAlign(win); break;
    case EDIT_STYLE_EMPHASIS: StyleDlgEditEmphasis(win); break;
    case EDIT_STYLE_LIST_STYLE: StyleDlgEditListStyle(win); break;
    case EDIT_STYLE_COLOR:
        // Typing goes to StyleDlgEditColor at each change, but the check waits until the focus
        // leaves the field, as a half-typed color need not be valid yet. Gaining the focus does
        // nothing.
        if (!ci.v.edit.focus_change)
            StyleDlgEditColor(win, id);
        else if (!ci.v.edit.active)
            StyleDlgEditCheckColor(win);
        break;
    case EDIT_STYLE_FONT: StyleDlgEditFont(win); break;
    case EDIT_STYLE_DELETE_FONT: StyleDlgEditDeleteFont(win); break;
    default:
        // The four value fields must have consecutive ids. One function serves them all and learns
        // from the id which was changed.
        if (id >= EDIT_STYLE_FIELD1 && id <= EDIT_STYLE_FIELD4) {
            if (!ci.v.edit.focus_change) StyleDlgEditNumber(win, id);
            break;
        }
        // Of the remaining controls, the shared rules act only on Help: this table has neither a
        // Cancel id nor radio runs.
        return HandleByRules(win, ev, rules);
    }
    return 0;
}
