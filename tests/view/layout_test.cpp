#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "lib/lhtml/elem.h"
#include "tests/support/expectedfile.h"
#include "tests/support/viewharness.h"
#include "view/lineplace.h"
#include "view/linkindex.h"
#include "view/services.h"
#include "view/stylestack.h"

using testsupport::ViewPage;

namespace {

// The view's VParas in document order.
std::vector<VPara*> Paras(const PageView* view) {
    std::vector<VPara*> out;
    std::vector<VPara*> pending;
    for (VPara* v = view->root; v || !pending.empty();) {
        if (!v) {
            v = pending.back();
            pending.pop_back();
        }
        out.push_back(v);
        if (v->next) pending.push_back(v->next);
        v = v->firstChild;
    }
    return out;
}

// Cuts the Elem list after prev (or the whole top level) off the tree and
// frees it, as an edit that deletes paragraphs does.
void CutAfter(Doc* doc, Elem* prev) {
    Elem*& link = prev ? prev->next : doc->root;
    ElemFreeList(link);
    link = nullptr;
}

}  // namespace

TEST(PageLayout, AnUnchangedParagraphKeepsItsVParaAcrossLayouts) {
    testsupport::ViewHarness harness;
    ViewPage& page = harness.Open("<H1>Head</H1><P>one<UL><LI>a<LI>b</UL><PRE>x\ny</PRE>");
    page.Layout();
    std::vector<VPara*> first = Paras(page.view());
    std::string dump = page.TreeDump();
    page.Layout();
    EXPECT_EQ(Paras(page.view()), first);
    EXPECT_EQ(page.TreeDump(), dump);
    // Each VPara stands for its Elem, in the Elem tree's order.
    std::vector<Elem*> elems = page.Elems();
    ASSERT_EQ(first.size(), elems.size());
    for (size_t i = 0; i < elems.size(); ++i) EXPECT_EQ(first[i]->elem, elems[i]);
}

TEST(PageLayout, VParasOfParagraphsThatWentAreFreed) {
    testsupport::ViewHarness harness;
    struct Case {
        const char* what;
        const char* html;
        // Which Elem (by index in document order) the tree is cut after; -1
        // empties the page.
        int cutAfter;
    } cases[] = {
        {"the last paragraphs", "<P>a<P>b<P>c", 0},
        {"the rest of a list", "<UL><LI>a<LI>b<LI>c</UL>", 1},
        {"everything: no root is left", "<P>a<UL><LI>b</UL>", -1},
    };
    testsupport::ExpectedDumps dumps("layout/layout.txt");
    for (const Case& c : cases) {
        ViewPage& page = harness.Open(c.html);
        page.Layout();
        VPara* root = page.view()->root;
        CutAfter(page.doc(), c.cutAfter < 0 ? nullptr : page.Elems()[size_t(c.cutAfter)]);
        page.Layout();
        dumps.Check(testsupport::ExpectedKey(c.what), page.TreeDump());
        if (c.cutAfter < 0) {
            EXPECT_EQ(page.view()->root, nullptr) << c.what;
            EXPECT_EQ(page.view()->docHeight, 0) << c.what;
        } else {
            EXPECT_EQ(page.view()->root, root) << c.what;
        }
        page.Close();
    }
}

TEST(PageLayout, AParagraphThatLostItsChildrenIsLaidOutAsALeaf) {
    testsupport::ViewHarness harness;
    ViewPage& page = harness.Open("<UL><LI>a<LI>b</UL><P>after");
    page.Layout();
    Elem* list = page.doc()->root;
    ElemFreeList(list->children);
    list->children = nullptr;
    page.Layout();
    // A leaf without text: one line's height, no lines; the paragraph after
    // it moves up.
    testsupport::ExpectedDumps("layout/layout.txt").Check(testsupport::ExpectedKey("the page"), page.TreeDump());
    EXPECT_EQ(page.view()->root->firstChild, nullptr);
}

TEST(PageLayout, AnchorsKeepTheOrderOfTheirRemovalsAndPlacings) {
    testsupport::ViewHarness harness;
    ViewPage& page = harness.Open("<P><A NAME=a1>x</A> <A NAME=a2 HREF=#a1>y</A><P><A NAME=b1>z</A>"
                                  "<P><A NAME=c1>w</A>",
                                  "http://test/page.html", 200, 400);
    page.Layout();
    EXPECT_EQ(page.AnchorDump(), "a1 16 @0\na2 16 @19\nb1 50 @0\nc1 84 @0\n");
    // The second paragraph placed again on its own: its anchor goes to the
    // end, as removing it where it stood and appending it gives.
    PageView* view = page.view();
    std::vector<Elem*> elems = page.Elems();
    ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    ViewPlaceLines(view, page.ParaOf(elems[1]), elems[1], -1, 0);
    EXPECT_EQ(page.AnchorDump(), "a1 16 @0\na2 16 @19\nc1 84 @0\nb1 50 @0\n");
    EXPECT_EQ(page.HotspotDump(), "34-42 16-34 http://test/page.html#a1 #a1 @19\n");
    // A full layout places every paragraph in order: document order again.
    page.Layout();
    EXPECT_EQ(page.AnchorDump(), "a1 16 @0\na2 16 @19\nb1 50 @0\nc1 84 @0\n");
    // The areas and anchors of an Elem that goes from the page.
    ViewRemoveLinksOf(view, elems[0]);
    EXPECT_EQ(page.AnchorDump(), "b1 50 @0\nc1 84 @0\n");
    EXPECT_EQ(page.HotspotDump(), "");
    // Emptied with the view's layout records, then laid out again.
    PageWinClearView(view, false);
    page.Layout();
    EXPECT_EQ(page.AnchorDump(), "a1 16 @0\na2 16 @19\nb1 50 @0\nc1 84 @0\n");
}

TEST(PageLayout, APageOfThousandsOfLinkedParagraphsKeepsEachEntryOnce) {
    std::string html;
    for (int i = 0; i < 3000; ++i)
        html += "<P><A NAME=n" + std::to_string(i) + " HREF=#n" + std::to_string(i) + ">p" + std::to_string(i) + "</A>";
    testsupport::ViewHarness harness;
    ViewPage& page = harness.Open(html);
    for (int pass = 0; pass < 3; ++pass) {
        page.Layout();
        PageView* view = page.view();
        ASSERT_EQ(view->anchorCount, 3000);
        ASSERT_EQ(view->hotspotCount, 3000);
        for (int32_t i = 0; i < 3000; i += 499) {
            EXPECT_EQ(std::string(view->anchors[i].name), "n" + std::to_string(i));
            EXPECT_EQ(view->anchors[i].y, 16 + 34 * i);
            EXPECT_EQ(std::string(view->hotspots[i].href), "#n" + std::to_string(i));
        }
    }
}
