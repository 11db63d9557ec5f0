// The program's own question boxes (MsgBox) answered in tests as the user
// would: by a click on the button of the given text.
#pragma once
#include <string>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"

namespace testsupport {

// The next question box the App shows is answered with the button.
inline void AnswerNextQuestion(kittest::App& app, const std::string& button) {
    app.script().dialog(
        [button](WINDOW dlg) {
            for (const kittest::ObjectInfo& o : kittest::objects())
                if (o.parent == dlg && o.type == CTL_BUTTON && kittest::text(o.handle) == button) {
                    kittest::click(o.handle);
                    return;
                }
        },
        MSG_BOX_DIALOG);
}

}  // namespace testsupport
