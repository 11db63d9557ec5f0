// A page's form controls move with the page: the program as the user starts
// it on a page with a form at its top and one below the first screens,
// scrolled every way a user scrolls, in two windows on the one page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// A heading, a small form, three screens and more of paragraphs, the form
// with every kind of field, a list below it, and a line wider than the window.
std::string FormPage() {
    std::string html = "<HTML><HEAD><TITLE>Form</TITLE></HEAD><BODY><H1>The form page</H1>";
    html += "<FORM><P>Find: <INPUT NAME=find></FORM>";
    for (int i = 0; i < 60; ++i) html += "<P>Paragraph " + std::to_string(i) + " before the form.\n";
    html += "<A NAME=form></A><FORM ACTION=\"/send\">"
            "<P>Name: <INPUT NAME=name VALUE=typed>"
            "<P><INPUT TYPE=checkbox NAME=a> Apples <INPUT TYPE=checkbox NAME=b CHECKED> Pears"
            "<P><INPUT TYPE=radio NAME=r VALUE=1 CHECKED> One <INPUT TYPE=radio NAME=r VALUE=2> Two"
            "<P><SELECT NAME=s><OPTION>First<OPTION>Second</SELECT>"
            "<P><INPUT TYPE=submit VALUE=Send></FORM><UL>";
    for (int i = 0; i < 40; ++i) html += "<LI>Item " + std::to_string(i) + " after the form\n";
    html += "</UL><PRE>" + std::string(300, 'w') + "</PRE></BODY></HTML>";
    return html;
}

std::vector<const EmbeddedObj*> Controls(const PageView* view) {
    std::vector<const EmbeddedObj*> out;
    std::vector<const VPara*> stack;
    if (view->root) stack.push_back(view->root);
    while (!stack.empty()) {
        const VPara* v = stack.back();
        stack.pop_back();
        for (int32_t i = 0; i < v->objectCount; ++i)
            if (v->objects[i].control) out.push_back(&v->objects[i]);
        if (v->next) stack.push_back(v->next);
        if (v->firstChild) stack.push_back(v->firstChild);
    }
    return out;
}

int32_t Parked(int64_t v) { return v > FORM_BOX_LIMIT || v < -FORM_BOX_LIMIT ? FORM_PARKED : int32_t(v); }

// Each control of the view stands where its object lies under the view's
// origins, and shows in the window exactly when its place is inside it.
// Answers how many of them the window shows.
int CheckControls(WINDOW screenWin, const PageView* view, const std::string& after) {
    SCOPED_TRACE(after);
    std::vector<const EmbeddedObj*> controls = Controls(view);
    EXPECT_EQ(controls.size(), 8u);
    int inside = 0;
    for (const EmbeddedObj* obj : controls) {
        RCT r;
        xvt_vobj_get_outer_rect(obj->control, &r);
        EXPECT_EQ(r.top, Parked(int64_t(obj->y) + obj->vspace - view->yOrigin)) << obj->name;
        EXPECT_EQ(r.left, Parked(int64_t(obj->x) + obj->hspace - view->xOrigin)) << obj->name;
        bool in = r.bottom > 0 && r.top < view->clientHeight && r.right > 0 && r.left < view->clientWidth;
        inside += in;
        PNT middle{short((std::max<int>(r.top, 0) + std::min<int>(r.bottom, view->clientHeight)) / 2),
                   short((std::max<int>(r.left, 0) + std::min<int>(r.right, view->clientWidth)) / 2)};
        // What lies under a point of its place inside the window is the control.
        if (in) {
            PNT screen = middle;
            xvt_vobj_translate_points(view->viewWindow, screenWin, &screen, 1);
            WINDOW under = xvt_win_get_at_point(screen);
            EXPECT_TRUE(under == obj->control || xvt_vobj_get_parent(under) == obj->control) << obj->name;
        }
    }
    return inside;
}

}  // namespace

TEST(PageControls, MoveWithThePageOnEveryKindOfScrollInEveryWindow) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write("form.html", FormPage());
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_NE(win, NULL_WIN);
    PageView* view = PageWinViewOf(win);
    WINDOW drawing = view->viewWindow;
    app.run_pending();
    ASSERT_GT(view->docHeight, 3 * view->clientHeight);
    ASSERT_GT(view->docWidth, view->clientWidth);
    EXPECT_EQ(CheckControls(app.screen(), view, "shown"), 1) << "the top form's field";

    // The wheel, a notch at a time, until the lower form is in the window:
    // the top form's field went out as it came.
    PNT over{short(view->clientHeight / 2), short(view->clientWidth / 2)};
    int notches = 0;
    while (CheckControls(app.screen(), view, "wheel") < 4 && notches < 400) {
        kittest::wheel(drawing, over, -120);
        app.run_pending();
        ++notches;
    }
    ASSERT_LT(notches, 400) << "the wheel never brought the form into the window";
    const int32_t atForm = view->yOrigin;
    kittest::wheel(drawing, over, -120);
    app.run_pending();
    EXPECT_GT(view->yOrigin, atForm);
    CheckControls(app.screen(), view, "one notch more");

    // The scroll bars: an arrow, the trough, the thumb dragged and let go,
    // and sideways.
    kittest::scroll_action(drawing, VSCROLL, QAbstractSlider::SliderSingleStepSub);
    app.run_pending();
    CheckControls(app.screen(), view, "arrow up");
    kittest::scroll_action(drawing, VSCROLL, QAbstractSlider::SliderPageStepAdd);
    app.run_pending();
    CheckControls(app.screen(), view, "trough below the thumb");
    kittest::scroll_drag(drawing, VSCROLL, 0);
    kittest::scroll_release(drawing, VSCROLL);
    app.run_pending();
    EXPECT_EQ(view->yOrigin, 0);
    EXPECT_EQ(CheckControls(app.screen(), view, "thumb at the top"), 1);
    kittest::scroll_action(drawing, HSCROLL, QAbstractSlider::SliderPageStepAdd);
    app.run_pending();
    EXPECT_GT(view->xOrigin, 0);
    CheckControls(app.screen(), view, "sideways");
    kittest::scroll_action(drawing, HSCROLL, QAbstractSlider::SliderPageStepSub);
    app.run_pending();
    EXPECT_EQ(view->xOrigin, 0);

    // Keys: the caret goes down the page a window at a time, and the page
    // follows it.
    kittest::focus(drawing);
    for (int i = 0; i < 3; ++i) {
        kittest::press_key(drawing, Qt::Key_PageDown);
        app.run_pending();
        CheckControls(app.screen(), view, "Page Down");
    }
    EXPECT_GT(view->yOrigin, 0);
    int32_t before = view->yOrigin;
    for (int i = 0; i < 40; ++i) kittest::press_key(drawing, Qt::Key_Up);
    app.run_pending();
    EXPECT_LT(view->yOrigin, before);
    CheckControls(app.screen(), view, "caret up");

    // The anchor just above the form, typed as the page's fragment.
    WINDOW location = xvt_win_get_ctl(win, PAGE_CTL_LOCATION);
    kittest::focus(location);
    xvt_vobj_set_title(location, (page + "#form").c_str());
    kittest::press_key(location, Qt::Key_Return);
    ASSERT_TRUE(run.TickUntil([&] {
        PageView* v = PageWinViewOf(win);
        return v && v->doc && !(v->doc->flags & DOC_LOCKED) && v->yOrigin > 0 && v->anchorCount == 1;
    }));
    view = PageWinViewOf(win);
    drawing = view->viewWindow;
    app.run_pending();
    EXPECT_EQ(view->yOrigin, std::max(0, view->anchors[0].y - PAGE_ANCHOR_MARGIN));
    EXPECT_GE(CheckControls(app.screen(), view, "anchor"), 4);

    // A narrower window lays the page out again: the lines wrap anew.
    RCT outer;
    xvt_vobj_get_outer_rect(win, &outer);
    outer.right = short(outer.right - 150);
    xvt_vobj_move(win, &outer);
    app.run_pending();
    CheckControls(app.screen(), view, "narrower");

    // A second window on the page scrolls on its own, with its own controls.
    kittest::send(win, kittest::mouse_event(E_MOUSE_DOWN, 60, 20));
    kittest::send(win, kittest::mouse_event(E_MOUSE_UP, 60, 20));
    kittest::send(win, kittest::mouse_event(E_MOUSE_DBL, 60, 20));
    kittest::send(win, kittest::mouse_event(E_MOUSE_UP, 60, 20));
    PageView* second = nullptr;
    ASSERT_TRUE(run.TickUntil([&] {
        int count = 0;
        WINDOW* wins = WinGetPageWins(&count);
        second = count == 2 ? PageWinViewOf(wins[0] == win ? wins[1] : wins[0]) : nullptr;
        return second && second->doc && (second->doc->flags & DOC_LOADED) && !(second->doc->flags & DOC_LOCKED);
    }));
    view = PageWinViewOf(win);
    ASSERT_NE(second, view);
    ASSERT_EQ(second->doc, view->doc);
    app.run_pending();
    int32_t first = view->yOrigin;
    for (int i = 0; i < 30; ++i) kittest::wheel(second->viewWindow, over, -120);
    app.run_pending();
    EXPECT_GT(second->yOrigin, 0);
    EXPECT_EQ(view->yOrigin, first);
    CheckControls(app.screen(), second, "second window");
    // Brought to the front again, the first window shows its own controls
    // where it left them.
    xvt_vobj_raise(win);
    app.run_pending();
    CheckControls(app.screen(), view, "first window, left alone");
}

