// A modal dialog of the program tried on its own: the program's resources,
// a kit application of the test driver, and the preferences and home at
// their start-up state before the test and after it.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/resources.h"
#include "tests/shell/prefshome.h"

namespace shelltest {

inline WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }
// A click on the dialog's control, as the user gives it.
inline void Click(WINDOW dlg, long id) { kittest::click(Ctl(dlg, id)); }

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        app_ = std::make_unique<kittest::App>();
    }
    void TearDown() override { app_.reset(); }
    kittest::App& app() { return *app_; }

    // Runs the opener of the modal dialog res; body runs inside the dialog
    // once it shows and must close it.
    void RunDialog(long res, const std::function<void()>& open, const std::function<void(WINDOW)>& body) {
        app().script().dialog(body, res);
        open();
        app().run_pending();
        EXPECT_EQ(kittest::find_by_res(res), NULL_WIN);
    }
    std::vector<std::string> Errors() const { return app_->boxes().texts(KIT_BOX_ERROR); }

    PrefsHome home_;
    std::unique_ptr<kittest::App> app_;
};

}  // namespace shelltest
