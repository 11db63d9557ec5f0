// The pictures of a page: one fetch for a picture the page shows twice, and
// a reload stopped on its way keeps the pictures shown before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/gifwriter.h"
#include "tests/support/nginx.h"
#include "tests/support/oncetask.h"
#include "view/services.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

bool Idle() { return CrudRunQueue()->kind == CRUD_SENTINEL; }

bool Pictured(const ImageCacheEntry* entry) {
    return entry && (entry->flags & IMAGE_LOADED) && !(entry->flags & IMAGE_BROKEN) && entry->width == 30;
}

TEST(PageImages, APictureShownTwiceIsFetchedOnceAndAStoppedReloadKeepsIt) {
    // The page arrives slowly, so that Stop comes while it is on its way.
    testsupport::NginxServer nginx("location /slow/ { limit_rate 256; }\n");
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("pic.gif", testsupport::GifFlat(30, 20));
    nginx.Put("slow/page.html", "<HTML><HEAD><TITLE>Pictures</TITLE></HEAD><BODY><P><IMG SRC=\"/pic.gif\"> and "
                                "<IMG SRC=\"/pic.gif\"><P>" + std::string(600, 'x') + "</BODY></HTML>");
    const std::string pic = nginx.Url("/pic.gif");
    ProgramRun run({nginx.Url("/slow/page.html")}, kPrefs);
    WINDOW win = NULL_WIN;
    ASSERT_TRUE(run.TickUntil(
        [&] {
            int count = 0;
            WINDOW* wins = WinGetPageWins(&count);
            win = count == 1 ? wins[0] : NULL_WIN;
            return win && Idle() && Pictured(ImageGetEntry(pic.c_str(), "", nullptr));
        },
        2000));
    std::vector<std::string> answers = nginx.AnswersOnceLogged(2);
    EXPECT_EQ(answers, (std::vector<std::string>{"GET /slow/page.html 200", "GET /pic.gif 200"}));

    // Reload Page waits for the page; Stop while it arrives.
    bool stopped = false;
    new testsupport::UntilTask([&] {
        if (!AppFindWindowRequest(PageWinViewOf(win))) return false;
        PageWinStop(win);
        stopped = true;
        return true;
    });
    xvt_scr_set_focus_vobj(win);
    ASSERT_TRUE(kittest::choose(CMD_PAGE_RELOAD));
    run.TickUntil(Idle);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(kittest::valid(win));
    EXPECT_TRUE(Pictured(ImageGetEntry(pic.c_str(), "", nullptr)));
}

}  // namespace
