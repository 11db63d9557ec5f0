/*
 * Moves the general settings between the global preference variables and the controls of a modal
 * dialog. PrefGeneralFill copies the variables into the controls; from then on edits live in the
 * controls alone, and PrefGeneralOK reads them back in one pass. ReadLeadingNumber serves both
 * checks of the name server's fields: PrefCheckNumberField uses it leniently on a field that may
 * be half typed, PrefNameServerText strictly on all four at OK. The two proxy methods change which
 * controls are enabled, not what is stored.
 */
#include "shell/generalprefs.h"

#include <string>

#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/dm.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "res/strings.h"
#include "shell/services.h"

namespace {

constexpr long BAD_NAME_SERVER = STR_BAD_NAME_SERVER;
constexpr long NO_NAME_SERVER = STR_NO_NAME_SERVER;
constexpr long YES = STR_YES;
constexpr long NO = STR_NO;
constexpr long BYTE_MAX = 255;

WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

// A control the dialog does not have reads as not ticked.
bool Checked(WINDOW dlg, long id) {
    WINDOW ctl = Ctl(dlg, id);
    return ctl && xvt_ctl_is_checked(ctl);
}

void SetChecked(WINDOW dlg, long id, bool on) {
    if (WINDOW ctl = Ctl(dlg, id)) xvt_ctl_set_checked(ctl, on ? TRUE : FALSE);
}

void SetEnabled(WINDOW dlg, long id, bool on) {
    if (WINDOW ctl = Ctl(dlg, id)) xvt_vobj_set_enabled(ctl, on ? TRUE : FALSE);
}

std::string FieldText(WINDOW dlg, long id) { return ControlTextGet(Ctl(dlg, id)); }

void SetFieldText(WINDOW dlg, long id, const std::string& text) {
    if (WINDOW ctl = Ctl(dlg, id)) xvt_vobj_set_title(ctl, text.c_str());
}

// An owned copy of the field's text, or none for an empty field.
void StoreText(char*& setting, const std::string& text) {
    MemFree(setting);
    setting = text.empty() ? nullptr : PrefCopyText(text);
}

// The blanks strtol skips in the C locale. Comparing the characters directly also takes negative
// char values, which isspace does not allow.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The leading number of a text as strtol reads it: blanks, a sign, digits.
struct LeadingNumber {
    size_t end;   // just past the digits; past the blanks and sign when there are none
    bool digits;  // any digit was read
    long value;   // held a little above 255 once it passes it, so that it never overflows
};

LeadingNumber ReadLeadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    // One sign at most is stepped over: "--5" stops at the second "-" and has no digits.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    LeadingNumber number{i, false, 0};
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number.digits = true;
        // "99999" goes 9, 99, 999 and then stays there, while the loop still runs on to find the
        // end of the digits.
        if (number.value <= BYTE_MAX) number.value = number.value * 10 + (text[i] - '0');
    }
    // Without digits the end stays past the blanks and sign, where strtol would go back to the
    // start. A lone "-" therefore counts as read to its end.
    if (number.digits) number.end = i;
    if (negative) number.value = -number.value;
    return number;
}

}  // namespace

std::string PrefNameServerText(const std::string (&fields)[4]) {
    std::string server;
    for (const std::string& field : fields) {
        long value = 0;
        if (!field.empty()) {
            LeadingNumber number = ReadLeadingNumber(field);
            // The test for digits is needed beside the one for the end: a lone "-" is read to its
            // end but is no number.
            if (!number.digits || number.end != field.size() || number.value < 0 || number.value > BYTE_MAX)
                return std::string();
            value = number.value;
        }
        if (!server.empty()) server += '.';
        server += std::to_string(value);
    }
    return server;
}

void PrefGeneralOpen() {
    if (!WinCreateDialog(WIN_MODAL, GENERAL_PREFS_DIALOG, 0, GeneralPrefsDlgEventHandler, 0))
        xvt_dm_post_error("Can't open dialog");
}

void PrefGeneralFill(WINDOW dlg) {
    SetEnabled(dlg, GENERAL_PREFS_UNIX_DELETE, true);
    SetChecked(dlg, GENERAL_PREFS_UNIX_DELETE, PrefDeleteKey == 0);
    SetChecked(dlg, GENERAL_PREFS_REMOTE_IMAGES, PrefLoadRemoteImages != 0);
    SetChecked(dlg, GENERAL_PREFS_PREFETCH, PrefPrefetchPages != 0);
    SetChecked(dlg, GENERAL_PREFS_SHORT_MENUS, PrefMenuType != 0);
    SetFieldText(dlg, GENERAL_PREFS_MAIL, MailAddress ? MailAddress : "");
    SetFieldText(dlg, GENERAL_PREFS_PROXY, Proxy ? Proxy : "");
    SetFieldText(dlg, GENERAL_PREFS_NEVER_PROXY, NeverProxy ? NeverProxy : "");
    SetChecked(dlg, GENERAL_PREFS_ALWAYS_PROXY, AlwaysProxy != 0);
    // A setting outside its run names no button: the run keeps its default.
    WinCheckRadio(dlg, GENERAL_PREFS_DOS_NAMES + PrefNameType, GENERAL_PREFS_DOS_NAMES, GENERAL_PREFS_MAC_NAMES);
    // The button's id is the first of its run plus the setting, 25 + 2 = 27 for the tutorial, so
    // the ids must keep the order of the values.
    WinCheckRadio(dlg, GENERAL_PREFS_BLANK_PAGE + PrefStartupType, GENERAL_PREFS_BLANK_PAGE, GENERAL_PREFS_TUTORIAL);
    WinCheckRadio(dlg, GENERAL_PREFS_ONE_SPACE + PrefMultipleSpaces, GENERAL_PREFS_ONE_SPACE, GENERAL_PREFS_NBSP);
    if (NameServer) {
        // The first four parts between dots, however long; a field after
        // the last part stays empty.
        std::string server = NameServer;
        size_t from = 0;
        for (long id = GENERAL_PREFS_SERVER_FIRST; id <= GENERAL_PREFS_SERVER_LAST; ++id) {
            if (from > server.size()) {
                SetFieldText(dlg, id, "");
                continue;
            }
            size_t dot = server.find('.', from);
            SetFieldText(dlg, id, server.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
            // One past the size marks that no part is left; a start equal to the size is still an
            // empty part after a last dot. "10.1" fills two fields, then the start is 5 against a
            // size of 4 and the other two are emptied.
            from = dot == std::string::npos ? server.size() + 1 : dot + 1;
        }
    }
    PlatFocusControl(dlg, GENERAL_PREFS_MAIL);
    // Comes after the proxy field and its box are filled, since it reads both to decide what is
    // enabled.
    PrefProxyChanged(dlg);
}

void PrefCheckNumberField(WINDOW dlg, long id) {
    std::string text = FieldText(dlg, id);
    LeadingNumber number = ReadLeadingNumber(text);
    // The range is tested first, so "300x" becomes "0" with one message, while "25x" is cut to
    // "25". Either replacement would pass this same check.
    if (number.digits && (number.value < 0 || number.value > BYTE_MAX)) {
        MsgError(BAD_NAME_SERVER);
        SetFieldText(dlg, id, "0");
    } else if (number.end < text.size()) {
        MsgError(BAD_NAME_SERVER);
        SetFieldText(dlg, id, text.substr(0, number.end));
    }
}

void PrefProxyChanged(WINDOW dlg) {
    if (!FieldText(dlg, GENERAL_PREFS_PROXY).empty()) {
        SetEnabled(dlg, GENERAL_PREFS_ALWAYS_PROXY, true);
        PrefEnableProxyExceptions(dlg);
    } else {
        SetEnabled(dlg, GENERAL_PREFS_ALWAYS_PROXY, false);
        SetEnabled(dlg, GENERAL_PREFS_NEVER_PROXY, false);
    }
}

void PrefEnableProxyExceptions(WINDOW dlg) {
    SetEnabled(dlg, GENERAL_PREFS_NEVER_PROXY, Checked(dlg, GENERAL_PREFS_ALWAYS_PROXY));
}

void PrefGeneralOK(WINDOW dlg) {
    std::string fields[4];
    for (long id = GENERAL_PREFS_SERVER_FIRST; id <= GENERAL_PREFS_SERVER_LAST; ++id)
        fields[id - GENERAL_PREFS_SERVER_FIRST] = FieldText(dlg, id);
    std::string server = PrefNameServerText(fields);
    if (server.empty()) {
        MsgError(BAD_NAME_SERVER);
        return;
    }
    // Zeros typed in any form, such as "000", are caught too, because the text was built from the
    // values.
    if (server == "0.0.0.0" && MsgAskIds(0, YES, NO, 0, 0, 0, NO_NAME_SERVER) != 1) return;
    // Kept before the settings are overwritten, to tell below whether the menus must be switched.
    int menuType = PrefMenuType;
    StoreText(NameServer, server);
    PrefDeleteKey = Checked(dlg, GENERAL_PREFS_UNIX_DELETE) ? 0 : 1;
    PrefLoadRemoteImages = Checked(dlg, GENERAL_PREFS_REMOTE_IMAGES);
    PrefPrefetchPages = Checked(dlg, GENERAL_PREFS_PREFETCH);
    PrefMenuType = Checked(dlg, GENERAL_PREFS_SHORT_MENUS);
    // With neither button of the run checked the setting becomes 0.
    PrefNameType = Checked(dlg, GENERAL_PREFS_MAC_NAMES) ? 1 : 0;
    PrefStartupType = Checked(dlg, GENERAL_PREFS_TUTORIAL) ? 2 : Checked(dlg, GENERAL_PREFS_SITEBOX_START) ? 1 : 0;
    PrefMultipleSpaces = Checked(dlg, GENERAL_PREFS_NBSP) ? 1 : 0;
    StoreText(MailAddress, FieldText(dlg, GENERAL_PREFS_MAIL));
    StoreText(Proxy, FieldText(dlg, GENERAL_PREFS_PROXY));
    AlwaysProxy = Checked(dlg, GENERAL_PREFS_ALWAYS_PROXY);
    // The proxy's box and exceptions are stored even while they are disabled, so they survive a
    // time without a proxy.
    StoreText(NeverProxy, FieldText(dlg, GENERAL_PREFS_NEVER_PROXY));
    if (PrefMenuType != menuType) WinSwitchMenuSet(PrefMenuType);
    PrefSetDirty();
    // Last, because the settings above are read from the dialog's controls.
    xvt_vobj_destroy(dlg);
}
