/*
 * Tests the paragraphs a view keeps beside the document's elements: their line tables, the lookup
 * of a line by text offset or by y, and the freeing of whole trees with their embedded objects.
 * Lines are set by hand instead of by a layout, so the lookups are checked against known offsets.
 * The freeing tests compare counts of live kit objects and images before and after, and build
 * trees too deep and too long for a recursive walk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ctl.h"
#include "kit/image.h"
#include "kit/res.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

using testsupport::ViewPage;

namespace {

class ViewParas : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    // A page of one paragraph laid out by hand in lines at the offsets.
    VPara* Lines(const std::string& text, const std::vector<int32_t>& starts) {
        ViewPage& page = harness.Open("<P>x");
        view = page.view();
        Elem* elem = page.FirstText();
        // The text must be final before the lines are set, because the line starts are pointers
        // into it.
        ViewPage::SetText(elem, text);
        page.MirrorParas();
        VPara* vpara = page.ParaOf(elem);
        ViewPage::SetLines(vpara, starts);
        return vpara;
    }

    // Null until Lines has opened its page; tests that open their own page ask that page for the
    // view.
    PageView* view = nullptr;
};

// Appends an object to the paragraph and returns a pointer into its array. The pointer holds until
// an append finds the array full and moves it, which takes more than ten objects, so a test adding
// a few may keep several.
EmbeddedObj* AddObject(VPara* vpara, int16_t kind) {
    if (vpara->objectCount == vpara->objectCapacity) {
        vpara->objectCapacity += 10;
        vpara->objects =
            static_cast<EmbeddedObj*>(myrealloc(vpara->objects, size_t(vpara->objectCapacity) * sizeof(EmbeddedObj)));
    }
    EmbeddedObj* obj = &vpara->objects[vpara->objectCount++];
    *obj = EmbeddedObj{};
    obj->kind = kind;
    obj->element = vpara->elem;
    // Name and value are heap copies because freeing the object frees them too.
    obj->name = StrDup("field");
    obj->value = StrDup("on");
    return obj;
}

}  // namespace

TEST_F(ViewParas, ALineTableGrowsByTenKeepingItsLines) {
    VPara* vpara = Lines("abcdefghij", {});
    struct Case {
        int32_t line;
        int32_t capacity;
    } cases[] = {{0, 10}, {9, 10}, {10, 20}, {19, 20}, {20, 30}, {45, 55}};
    for (const Case& c : cases) {
        ViewGrowLines(c.line, vpara);
        EXPECT_EQ(vpara->lineCapacity, c.capacity) << c.line;
        vpara->lineY[c.line] = c.line * 7;
        vpara->lineWords[c.line] = c.line;
    }
    // Read back after the last growth, so each value has come through the reallocations that
    // followed it.
    for (const Case& c : cases) {
        EXPECT_EQ(vpara->lineY[c.line], c.line * 7);
        EXPECT_EQ(vpara->lineWords[c.line], c.line);
    }
    EXPECT_EQ(vpara->lineY[1], 0);  // new entries start at zero
}

TEST_F(ViewParas, ALineRunsToTheNextStartAndTheLastToTheTextsEnd) {
    VPara* vpara = Lines("one two three", {0, 4, 8});
    const char* text = vpara->elem->text;
    struct Case {
        int32_t line;
        int32_t start;
        int32_t end;
    } cases[] = {{0, 0, 4}, {1, 4, 8}, {2, 8, 13}};
    for (const Case& c : cases) {
        const char *start = nullptr, *end = nullptr;
        ViewLineRange(vpara, c.line, &start, &end);
        EXPECT_EQ(start - text, c.start) << c.line;
        EXPECT_EQ(end - text, c.end) << c.line;
    }
}

TEST_F(ViewParas, ThePositionOfAnOffsetLiesOnTheLastLineStartingAtOrBeforeIt) {
    // The first line starting after the text's start, as no layout leaves
    // it: a position before it still answers line 0.
    VPara* vpara = Lines("xx one two three", {2, 6, 10});
    const char* text = vpara->elem->text;
    struct Case {
        int32_t offset;
        int32_t line;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {5, 0}, {6, 1}, {9, 1}, {10, 2}, {16, 2}};
    // Offset 16 is the end of the text, one past its last byte, and still belongs to the last
    // line.
    for (const Case& c : cases) EXPECT_EQ(ViewLineAtOffset(view, vpara, text + c.offset), c.line) << c.offset;
}

TEST_F(ViewParas, ThePositionOfAYLiesOnTheLastLineStartingAtOrAboveIt) {
    VPara* vpara = Lines("one two three four", {0, 4, 8, 14});  // 16 pixels each
    struct Case {
        int32_t y;
        int32_t line;
    } cases[] = {{-5, 0}, {0, 0}, {15, 0}, {16, 1}, {31, 1}, {32, 2}, {48, 3}, {1000, 3}};
    for (const Case& c : cases) EXPECT_EQ(ViewLineAtY(view, vpara, c.y), c.line) << c.y;
    ViewPage::SetLines(vpara, {});
    EXPECT_EQ(ViewLineAtY(view, vpara, 20), 0);
    EXPECT_EQ(ViewLineAtOffset(view, vpara, vpara->elem->text + 3), 0);
}

TEST_F(ViewParas, FreeingATreeFreesItsObjectsAndControls) {
    ViewPage& page = harness.Open("<FORM><P>a<P>b</FORM><P><IMG SRC=x.gif>");
    page.MirrorParas();
    // Both counts are taken before the first build, and each round of freeing has to come back to
    // them.
    long images = kittest::live_images();
    size_t objects = kittest::live_objects();
    struct Built {
        WINDOW button;
        WINDOW area;
    };
    // Spreads objects over the form, a paragraph inside it and the paragraph after it, so the
    // freeing has to go through children as well as siblings.
    auto build = [&]() {
        VPara* form = page.view()->root;
        WIN_DEF def{CTL_BUTTON, {0, 0, 20, 60}, "Submit", 1000, 0, 0};
        EmbeddedObj* submit = AddObject(form, OBJ_SUBMIT);
        submit->control = xvt_ctl_create_def(&def, page.drawing(), reinterpret_cast<long>(form));
        RCT rct{0, 0, 40, 100};
        EmbeddedObj* area = AddObject(form, OBJ_TEXTAREA);
        area->control = xvt_win_create(WIN_PLAIN, &rct, "", 0, page.drawing(), 0, 0, kittest::ignore_events, 0);
        RCT inside{0, 0, 40, 100};
        // The text edit lives inside the area's window, and the object records just that window.
        xvt_tx_create(area->control, &inside, 0, nullptr, 0);
        EmbeddedObj* password = AddObject(form, OBJ_PASSWORD);
        password->password = StrDup("secret");
        password->passwordCapacity = 16;
        EmbeddedObj* picture = AddObject(form->firstChild, OBJ_PICTURE);
        picture->picture = xvt_image_create(IMAGE_RGB, 10, 10);
        AddObject(form->next, OBJ_IMAGE);
        return Built{submit->control, area->control};
    };

    Built kept = build();
    ASSERT_NE(kept.button, NULL_WIN);
    ASSERT_NE(kept.area, NULL_WIN);
    EXPECT_GT(kittest::live_objects(), objects);
    EXPECT_EQ(kittest::live_images(), images + 1);
    // Kept for a new layout: the controls stay, the rest goes.
    ViewFreeVParaList(page.view()->root, true);
    // The list is freed but the view's root is left to the caller; without this it would point at
    // freed memory.
    page.view()->root = nullptr;
    EXPECT_TRUE(kittest::valid(kept.button));
    EXPECT_TRUE(kittest::valid(kept.area));
    EXPECT_EQ(kittest::live_images(), images);
    // Controls that were kept now belong to the caller, and destroying the area takes its text
    // edit along.
    xvt_vobj_destroy(kept.button);
    xvt_vobj_destroy(kept.area);
    EXPECT_EQ(kittest::live_objects(), objects);

    // The paragraphs of the first round are gone, so new ones are mirrored before objects are
    // added again.
    page.MirrorParas();
    Built freed = build();
    PageWinClearView(page.view(), false);
    EXPECT_FALSE(kittest::valid(freed.button));
    EXPECT_FALSE(kittest::valid(freed.area));
    EXPECT_EQ(kittest::live_objects(), objects);
    EXPECT_EQ(kittest::live_images(), images);
}

TEST_F(ViewParas, FreeingAnObjectClearsWhatItOwned) {
    ViewPage& page = harness.Open("<P>x");
    page.MirrorParas();
    EmbeddedObj* obj = AddObject(page.view()->root, OBJ_PASSWORD);
    obj->password = StrDup("secret");
    obj->passwordCapacity = 16;
    ViewFreeEmbeddedObj(obj, false);
    EXPECT_EQ(obj->name, nullptr);
    EXPECT_EQ(obj->value, nullptr);
    EXPECT_EQ(obj->password, nullptr);
    // The element belongs to the document, so it is forgotten here and not freed.
    EXPECT_EQ(obj->element, nullptr);
    ViewFreeEmbeddedObj(obj, false);  // nothing left to free twice
}

TEST_F(ViewParas, LongAndDeepTreesAreFreedWithoutRecursion) {
    ViewPage& page = harness.Open("<P>x");
    auto make = [](VPara* parent) {
        // Just the parent is set, so the trees below rely on myalloc giving zeroed memory: next
        // and firstChild must be null where a list ends.
        auto* vpara = static_cast<VPara*>(myalloc(sizeof(VPara)));
        vpara->parent = parent;
        return vpara;
    };
    // 100,000 levels deep, each level with a sibling, and 100,000 siblings.
    VPara* root = make(nullptr);
    VPara* level = root;
    for (int i = 0; i < 100000; ++i) {
        level->next = make(level->parent);
        level->firstChild = make(level);
        // Gives the level a line table, so there is more to free than the paragraph itself.
        ViewGrowLines(0, level);
        level = level->firstChild;
    }
    VPara* wide = make(nullptr);
    VPara* last = wide;
    // The new paragraph is linked behind the last one and then becomes the last.
    for (int i = 0; i < 100000; ++i) last = last->next = make(nullptr);
    // The long list is hung behind the root's sibling, so one call frees both shapes.
    root->next->next = wide;
    page.view()->root = root;
    PageWinClearView(page.view(), false);
    EXPECT_EQ(page.view()->root, nullptr);
}

TEST_F(ViewParas, ATableThatCannotGrowEndsTheProgramAsTheAllocatorDoes) {
    VPara* vpara = Lines("one two", {0, 4});
    int32_t capacity = vpara->lineCapacity;
    {
        kittest::FailingHeap heap(-1, 1000);  // no block above 1000 bytes
        EXPECT_THROW(ViewGrowLines(500, vpara), kittest::FatalExit);
    }
    EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_FATAL), std::vector<std::string>{"out of memory"});
    // Whatever grew before the failure, the table still says what it holds.
    EXPECT_EQ(vpara->lineCapacity, capacity);
    EXPECT_EQ(vpara->lineCount, 2);
    EXPECT_EQ(vpara->lineStart[1], vpara->elem->text + 4);
}
