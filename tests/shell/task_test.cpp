#include <gtest/gtest.h>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/app.h"
#include "shell/task.h"

TEST(AppTaskWindow, ItsCloseBoxEndsTheProgram) {
    kittest::App app(AppTaskEventHandler);
    kittest::close_box(app.task());
    EXPECT_TRUE(app.destroyed());
}

TEST(AppTaskWindow, TheSessionMayEndItWithOrWithoutAsking) {
    kittest::App app(AppTaskEventHandler);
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
