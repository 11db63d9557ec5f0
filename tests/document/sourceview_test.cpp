#include <gtest/gtest.h>

#include <string>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"

namespace {

long PassOn(WINDOW win, EVENT* ev) {
    xvt_tx_process_event(xvt_win_get_tx(win, 1), ev);
    return 0;
}

// A document window whose client area a text edit of 100 lines fills, one
// of them wider than the window.
struct SourceWindow {
    WINDOW win;
    TXEDIT tx;

    explicit SourceWindow(kittest::App& app) {
        RCT r{10, 10, 130, 310};
        win = xvt_win_create(WIN_DOC, &r, "Source", 0, app.task(), 0, 0, PassOn, 0);
        RCT client;
        xvt_vobj_get_client_rect(win, &client);
        WIN_DEF def{CTL_TEXTEDIT, client, nullptr, 7, 0x0F06, 0};
        tx = xvt_tx_create_def(&def, win, 0);
        xvt_tx_suspend(tx);
        for (long i = 0; i < 100; ++i)
            xvt_tx_add_par(tx, i, i == 50 ? std::string(400, 'w').c_str() : ("line " + std::to_string(i)).c_str());
        xvt_tx_resume(tx);
        xvt_vobj_raise(win);
        app.run_pending();
    }
    ~SourceWindow() { xvt_vobj_destroy(win); }

    void ScrollTo(long first, long h) {
        long now = 0, origin = 0;
        xvt_tx_get_origin(tx, &now, &origin);
        xvt_tx_scroll_vert(tx, now - first);
        xvt_tx_scroll_hor(tx, origin - h);
    }
    long First() const {
        long first = -1;
        xvt_tx_get_origin(tx, &first, nullptr);
        return first;
    }
    long Origin() const {
        long h = -1;
        xvt_tx_get_origin(tx, nullptr, &h);
        return h;
    }
};

}  // namespace

TEST(SourceScroll, StepsByLinePageAndThumbInBothDirections) {
    kittest::App app;
    SourceWindow source(app);
    RCT client;
    xvt_vobj_get_client_rect(source.win, &client);
    long page = (client.bottom - client.top) / SourceLineHeight(source.tx);
    long width = client.right - client.left;
    long blank = xvt_dwin_get_text_width(source.win, " ", 1);
    ASSERT_GT(page, 1);
    ASSERT_GT(blank, 0);

    struct Case {
        bool vertical;
        int code;
        int pos;
        long from;  // the first line, or the horizontal origin, before
        long to;    // and after
    } cases[] = {
        {true, SC_LINE_DOWN, 0, 20, 21},
        {true, SC_LINE_UP, 0, 20, 19},
        {true, SC_LINE_UP, 0, 0, 0},
        {true, SC_PAGE_DOWN, 0, 20, 20 + page},
        {true, SC_PAGE_UP, 0, 20, 20 - page},
        {true, SC_PAGE_UP, 0, 2, 0},
        {true, SC_THUMB, 42, 20, 42},
        {true, SC_THUMBTRACK, 3, 20, 3},
        {true, SC_NONE, 5, 20, 20},
        {true, 99, 5, 20, 20},
        {false, SC_LINE_DOWN, 0, 100, 100 + blank},
        {false, SC_LINE_UP, 0, 100, 100 - blank},
        {false, SC_PAGE_DOWN, 0, 100, 100 + width},
        {false, SC_PAGE_UP, 0, 100 + width + 5, 105},
        {false, SC_PAGE_UP, 0, 100, 0},
        {false, SC_THUMB, 250, 100, 250},
        {false, SC_THUMBTRACK, 7, 100, 7},
        {false, SC_NONE, 7, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.code << " " << c.pos);
        source.ScrollTo(c.vertical ? c.from : 0, c.vertical ? 0 : c.from);
        ASSERT_EQ(c.vertical ? source.First() : source.Origin(), c.from);
        if (c.vertical)
            SourceVScroll(source.win, source.tx, c.code, c.pos);
        else
            SourceHScroll(source.win, source.tx, c.code, c.pos);
        EXPECT_EQ(c.vertical ? source.First() : source.Origin(), c.to);
        // Each direction leaves the other alone.
        EXPECT_EQ(c.vertical ? source.Origin() : source.First(), 0);
    }
    // Without a text edit nothing happens.
    SourceVScroll(source.win, nullptr, SC_LINE_DOWN, 0);
    SourceHScroll(source.win, nullptr, SC_LINE_DOWN, 0);
}
