// A click on an ISMAP image inside a link asks the link's URL with the
// point clicked, from the image's top left corner, as its query.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/gifwriter.h"
#include "tests/support/nginx.h"
#include "view/services.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// Searches depth first: a paragraph's own objects come before those of its children, and its
// children before its next sibling. A null `first` skips the loop and gives null, which is what
// ends the recursion.
const EmbeddedObj* MapImage(const VPara* first) {
    for (const VPara* v = first; v; v = v->next) {
        for (int32_t i = 0; i < v->objectCount; ++i)
            if (v->objects[i].flags & OBJ_ISMAP) return &v->objects[i];
        if (const EmbeddedObj* inner = MapImage(v->firstChild)) return inner;
    }
    return nullptr;
}

TEST(IsmapLink, AClickAsksTheLinkWithThePointInTheImage) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("map.gif", testsupport::GifFlat(60, 40));
    nginx.Put("where.html", "<HTML><HEAD><TITLE>Where</TITLE></HEAD><BODY><P>Here.</BODY></HTML>");
    nginx.Put("page.html",
              "<HTML><HEAD><TITLE>Map</TITLE></HEAD><BODY><P>Over <A HREF=\"/where.html\"><IMG SRC=\"map.gif\" ISMAP "
              "WIDTH=60 HEIGHT=40></A></BODY></HTML>");
    ProgramRun run({nginx.Url("/page.html")}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    const EmbeddedObj* image = nullptr;
    // The page can be shown before its image is laid out, so the search is repeated from the
    // current root until it finds one.
    ASSERT_TRUE(run.TickUntil([&] { return (image = MapImage(PageWinViewOf(win)->root)) != nullptr; }));
    run.TickUntil([&] { return CrudRunQueue()->kind == CRUD_SENTINEL; });
    // The page and map.gif make two answers, so with those two logged `from` is 2, the index of
    // the first answer after the click.
    size_t from = nginx.AnswersOnceLogged(2).size();
    // PNT takes v before h, so y comes first here while the query has x first: 10 across and 20
    // down gives "10,20". Subtracting the origins turns page coordinates into window ones.
    PNT at{short(image->y + 20 - view->yOrigin), short(image->x + 10 - view->xOrigin)};
    kittest::mouse(view->viewWindow, E_MOUSE_DOWN, at);
    kittest::mouse(view->viewWindow, E_MOUSE_UP, at);
    EXPECT_TRUE(run.TickUntil([&] {
        Doc* doc = PageWinViewOf(win)->doc;
        return doc && doc->title && std::string(doc->title) == "Where";
    }));
    std::vector<std::string> answers = nginx.AnswersOnceLogged(from + 1);
    // Guards the index below when the click sent no request.
    ASSERT_GT(answers.size(), from);
    EXPECT_EQ(answers[from], "GET /where.html?10,20 200");
}

}  // namespace
