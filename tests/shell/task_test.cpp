/*
 * Runs the task window's event handler in a test App and checks what happens at its creation and
 * at its end. Constructing the App creates the window, which reads the background colour and the
 * settings. The close box or the end of the session then destroys the App, and changed settings
 * are written on the way.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/app.h"
#include "shell/services.h"
#include "shell/task.h"
#include "tests/shell/prefshome.h"

TEST(AppTaskWindow, ItsCloseBoxEndsTheProgram) {
    kittest::App app(AppTaskEventHandler);
    kittest::close_box(app.task());
    EXPECT_TRUE(app.destroyed());
}

TEST(AppTaskWindow, TheSessionMayEndItWithOrWithoutAsking) {
    kittest::App app(AppTaskEventHandler);
    // TRUE only asks: the handler agrees and nothing is destroyed. FALSE below ends the program.
    EXPECT_TRUE(app.quit(TRUE));
    EXPECT_FALSE(app.destroyed());
    app.quit(FALSE);
    EXPECT_TRUE(app.destroyed());
}

TEST(AppTaskWindow, ItsCreationReadsThePageBackgroundColour) {
    kittest::Options options;
    options.attrs[ATTR_BACK_COLOR] = 0x00C0FFEE;
    kittest::App app(AppTaskEventHandler, options);
    EXPECT_EQ(SysBackColor, 0x00C0FFEEu);
}

TEST(AppTaskWindow, ItReadsTheSettingsWhenMadeAndWritesThemWhenTheProgramEnds) {
    for (bool sessionEnds : {false, true}) {
        // Made and filled before the App, whose constructor reads the settings, and still there
        // after the App has ended, when the file is read back.
        shelltest::PrefsHome home;
        home.Write("1 1 0\nProxy: proxy.example\nMailAddress: me@example.org\n\nCopyURLs 0\n\n");
        kittest::App app(AppTaskEventHandler);
        EXPECT_EQ(std::string(Proxy ? Proxy : ""), "proxy.example");
        PrefMenuType = 1;
        PrefSetDirty();
        if (sessionEnds)
            app.quit(FALSE);
        else
            kittest::close_box(app.task());
        EXPECT_TRUE(app.destroyed());
        std::string written = home.Read();
        EXPECT_NE(written.find("\nProxy: proxy.example\n"), std::string::npos) << written;
        EXPECT_NE(written.find("\nMenutype: 1\n"), std::string::npos) << written;
    }
}
