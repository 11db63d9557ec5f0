// The location chooser driven as the user drives it: wait for its listing,
// type a location into its field, press Enter or its buttons, or answer a
// modal chooser from the App's script.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/ctl.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crudtask.h"

namespace testsupport {

inline WINDOW ChooserCtl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

// The chooser dialog shown now (the innermost when several are), or null.
inline WINDOW ChooserShown() {
    WINDOW found = NULL_WIN;
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.res_id == CHOOSER_RES && o.ctl_id == 0) found = o.handle;
    return found;
}

// Moves the clock on until the chooser's listing has ended (its status no
// longer reads "(reading...)"): false when it does not within the rounds,
// each of which waits a little for the sockets.
inline bool ChooserWaitListed(kittest::App& app, WINDOW dlg, int rounds = 1000) {
    for (int i = 0; i < rounds; ++i) {
        if (!kittest::valid(dlg)) return false;
        if (kittest::text(ChooserCtl(dlg, CHOOSER_STATUS)) != "(reading...)") return true;
        // Requests run at the program's tick, or here where no tick runs.
        if (!CrudRunPass()) CrudWaitIdle(CRUD_WAIT_MILLIS);
        app.advance(20);
    }
    return false;
}

// Replaces the field's text with what the user types.
inline void ChooserType(WINDOW dlg, const std::string& text) {
    WINDOW field = ChooserCtl(dlg, CHOOSER_FIELD);
    kittest::focus(field);
    xvt_ctl_set_text_sel(field, 0, 32767);
    kittest::type_text(field, QString::fromLatin1(text.c_str()));
}

// Types the location and presses Enter once the listing has ended.
inline void ChooserEnterLocation(kittest::App& app, WINDOW dlg, const std::string& location) {
    ChooserWaitListed(app, dlg);
    ChooserType(dlg, location);
    kittest::press_key(ChooserCtl(dlg, CHOOSER_FIELD), Qt::Key_Return);
}

// The next chooser the App shows modally takes the location (Enter), or
// is cancelled; seen, when given, gets the rows of its file list first.
inline void AnswerNextChooser(kittest::App& app, const std::string& location,
                              std::vector<std::string>* seen = nullptr) {
    app.script().dialog(
        [&app, location, seen](WINDOW dlg) {
            ChooserWaitListed(app, dlg);
            if (seen) *seen = kittest::rows(ChooserCtl(dlg, CHOOSER_FILES));
            ChooserEnterLocation(app, dlg, location);
            // A refused name keeps the chooser open: the test sees it cancelled.
            if (kittest::valid(dlg)) kittest::click(ChooserCtl(dlg, CHOOSER_CANCEL));
        },
        CHOOSER_RES);
}

inline void CancelNextChooser(kittest::App& app) {
    app.script().dialog([](WINDOW dlg) { kittest::click(ChooserCtl(dlg, CHOOSER_CANCEL)); }, CHOOSER_RES);
}

}  // namespace testsupport
