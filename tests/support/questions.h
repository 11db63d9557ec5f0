// The program's own question boxes (MsgBox) answered in tests as the user
// would: by a click on the button of the given text.
#pragma once
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"

namespace testsupport {

// A click on the question box's button of that text.
inline void ClickButton(WINDOW dlg, const std::string& button) {
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.parent == dlg && o.type == CTL_BUTTON && kittest::text(o.handle) == button) {
            kittest::click(o.handle);
            return;
        }
}

// The next question box the App shows is answered with the button.
inline void AnswerNextQuestion(kittest::App& app, const std::string& button) {
    app.script().dialog([button](WINDOW dlg) { ClickButton(dlg, button); }, MSG_BOX_DIALOG);
}

// The next one-line prompt: what its field showed goes to shown (when
// given); the text typed (none: the field as it was) replaces it, since the
// prompt opens with its text selected; then the button.
inline void AnswerNextPrompt(kittest::App& app, const std::string& text, const std::string& button = "OK",
                             std::string* shown = nullptr) {
    app.script().dialog(
        [text, button, shown](WINDOW dlg) {
            WINDOW entry = xvt_win_get_ctl(dlg, MSG_BOX_ENTRY);
            if (shown) *shown = kittest::text(entry);
            if (!text.empty()) kittest::type_text(entry, QString::fromStdString(text));
            ClickButton(dlg, button);
        },
        MSG_BOX_DIALOG);
}

// The same, after the box's texts (its title, the question's lines and the
// buttons, in the order the box holds them) are kept.
inline void AnswerNextQuestionKeeping(kittest::App& app, const std::string& button, std::vector<std::string>* texts) {
    app.script().dialog(
        [button, texts](WINDOW dlg) {
            texts->push_back(kittest::text(dlg));
            WINDOW chosen = NULL_WIN;
            for (const kittest::ObjectInfo& o : kittest::objects()) {
                if (o.parent != dlg || (o.type != CTL_TEXT && o.type != CTL_BUTTON)) continue;
                texts->push_back(kittest::text(o.handle));
                if (o.type == CTL_BUTTON && kittest::text(o.handle) == button) chosen = o.handle;
            }
            kittest::click(chosen);
        },
        MSG_BOX_DIALOG);
}

}  // namespace testsupport
