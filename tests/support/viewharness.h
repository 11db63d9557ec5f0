// The view harness: pages given as HTML text, parsed, made Docs and shown
// each through a PageView in a page window of the kit on Qt's offscreen
// platform, set up as the page window sets one up: a frame, a drawing child
// of the chosen client size that is the view's view and output window, both
// holding the view as their application data, and a tools record.  The
// drawing child takes its events through the page window's own view handler
// (PageWinViewEventHandler).
//
// It stands for the program's page window wherever the view engine is tried
// apart from the rest: the tests of the view and the render tool lay pages
// out through it, by one path.  With fixed metrics (the default) every face
// is the driver's formula at 96 dpi: 12 points is 16 pixels, ascent 12,
// descent 4, leading 2, every byte 8 wide; without, the real fonts
// (Liberation, through fontconfig).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/types.h"

struct Doc;
struct Elem;
struct PageView;
struct VPara;

namespace testsupport {

struct ViewHarnessOptions {
    bool fixedMetrics = true;
    // Kit attributes answered with these values (the display type ...).
    std::map<long, long> attrs;
    // The page window's drawing area.
    short width = 544;
    short height = 400;
};

// A print view: one window that is both frame and drawing window, pages
// of its height, lines starting the top margin below each page's top.
struct ViewPrintOptions {
    short width = 544;
    short pageHeight = 400;
    int32_t topMargin = 36;
};

// One page in its own page window.  It lives as long as its harness, or
// until Close.
class ViewPage {
public:
    ViewPage(kittest::App& app, const std::string& html, const char* url, short width, short height);
    // A Doc made already, which the page then owns unless it is another
    // page's (another page window onto the Doc of a page shown already).
    ViewPage(kittest::App& app, Doc* doc, short width, short height, bool ownsDoc = true);
    // The page shown through a print view.
    ViewPage(kittest::App& app, const std::string& html, const char* url, const ViewPrintOptions& print);
    ~ViewPage();
    ViewPage(const ViewPage&) = delete;
    ViewPage& operator=(const ViewPage&) = delete;

    Doc* doc() const { return doc_; }
    PageView* view() const { return view_; }
    WINDOW frame() const { return frame_; }
    WINDOW drawing() const { return drawing_; }

    // The page's Elems in document order (pre-order, the order of their
    // indexes), and the first of them with text.
    std::vector<Elem*> Elems() const;
    Elem* FirstText() const;
    // The position of an offset in an Elem's text.
    static const char* At(const Elem* elem, int32_t offset);
    // Gives the Elem element-marked text made by hand (ElemMarker and
    // ElemEndMarker below), whatever it holds.
    static void SetText(Elem* elem, const std::string& bytes);

    // A VPara for every Elem, linked as the Elem tree is (zero-filled, y
    // copied from the parent or the sibling before), as the editor makes
    // them before a layout; the view's root.  No lines, no objects.
    VPara* MirrorParas();
    // The view's VPara of the Elem, or null.
    VPara* ParaOf(const Elem* elem) const;
    // A line table made by hand: lines starting at the offsets, each height
    // pixels high (ascent height - 4, descent 4) from y 0.
    static void SetLines(VPara* vpara, const std::vector<int32_t>& offsets, int32_t height = 16);

    // Lays the whole page out, as the page window does (ViewLayout).
    // Answers whether the paragraphs left the stacks at the depths they
    // began at.
    bool Layout();
    // Inserts the bytes into the Elem's text at the offset, in place when its
    // block has room (as typing does), else in a grown block.
    static void InsertText(Elem* elem, int32_t offset, const std::string& bytes);
    // Gives the Elem's text block room for capacity bytes (its NUL included).
    static void ReserveText(Elem* elem, int32_t capacity);
    // What the editor does for an Elem it spliced into the tree, in this view:
    // a zero-filled VPara after prev's with its parent and y, or the first
    // child of parent's with its y.  Answers it (null without the neighbour).
    VPara* InsertParaAfter(Elem* elem, const Elem* prev);
    VPara* InsertParaUnder(Elem* elem, const Elem* parent);

    // The VParas of the view in document order, one a line, indented two
    // blanks a level: the Elem's tag name, then ParaDump.
    std::string TreeDump() const;
    // One VPara: "y0 h34 i0/0 s16 a0 n0" (y, height, first and other indent,
    // space above, alignment, last number drawn), then for each line
    // " | 0 y16 12+6 w40 x2" (start offset, y, ascent + descent, width, words).
    static std::string ParaDump(const VPara* vpara);
    // What breaking promises of a laid-out leaf with text, or "" when it
    // holds: at least one line; line starts on item boundaries of the text,
    // strictly increasing, the first at the text's start or after blanks
    // only, none past where the text ends; so every byte but those blanks is
    // on exactly one line.  Otherwise what is wrong.
    static std::string LineTableFault(const VPara* vpara);
    // The view's link areas, one a line: "left-right top-bottom url href @offset"
    // (and " image" for an image area).
    std::string HotspotDump() const;
    // Its anchors: "name y @offset", one a line.
    std::string AnchorDump() const;
    // The style stacks and the window's state: each font entry (family, size,
    // style), each emphasis entry (bits, colour, size index, base size), the
    // CENTER depth, and the window's font, text colour and pen colour.  Two
    // states that dump alike draw alike.
    std::string StateDump() const;

    // Frees the view, its window and its Doc (the harness does at its end).
    // A frame the test registered as a page window is destroyed through the
    // registry, which frees the views.
    void Close();
    // The frame went with its registration, and its views with it: only the
    // Doc is left to close.
    void ForgetWindow();

private:
    Doc* doc_ = nullptr;
    bool ownsDoc_ = true;
    PageView* view_ = nullptr;
    WINDOW frame_ = NULL_WIN;
    WINDOW drawing_ = NULL_WIN;
};

// A kit application for pages, with the style sheets initialised and no Doc
// open.  One at a time, as the App is.
class ViewHarness {
public:
    explicit ViewHarness(ViewHarnessOptions options = ViewHarnessOptions());
    ~ViewHarness();
    ViewHarness(const ViewHarness&) = delete;
    ViewHarness& operator=(const ViewHarness&) = delete;

    kittest::App& app() { return *app_; }
    // Shows the page in a new page window of the harness's size (or the one
    // given).
    ViewPage& Open(const std::string& html, const char* url = "http://test/page.html");
    ViewPage& Open(const std::string& html, const char* url, short width, short height);
    // Shows a Doc made already (the page closes it) in a new page window.
    ViewPage& Show(Doc* doc, short width, short height);
    // A second page window onto the Doc the page shows (closed before it).
    ViewPage& OpenView(ViewPage& shown, short width, short height);
    // Shows the page through a print view.
    ViewPage& OpenPrint(const std::string& html, const ViewPrintOptions& print = ViewPrintOptions(),
                        const char* url = "http://test/page.html");
    // Closes the page and lets go of it: its windows' widgets are deleted at
    // once, so that nothing of it outlives the call.
    void Close(ViewPage& page);

private:
    ViewHarnessOptions options_;
    std::unique_ptr<kittest::App> app_;
    std::vector<std::unique_ptr<ViewPage>> pages_;
};

// The page's body as the HTML writer writes it (LF line ends), without the
// HTML and BODY tags around it.
std::string PageBody(const Doc* doc);

// The bytes of a marker of the code with the payload (a start tag's attribute
// text), and of the end marker of the code.
std::string ElemMarker(int code, const std::string& payload = std::string());
std::string ElemEndMarker(int code);

}  // namespace testsupport
