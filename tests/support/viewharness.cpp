/*
 * Turns HTML text or a ready Doc into a shown page, and lets tests edit its text, build or check
 * its line tables and dump the outcome as text. A ViewHarness sets up the application, the Docs
 * and the style sheets before it hands out ViewPages, and tears them down after the pages are
 * gone. The map behind Pages() leads from a frame to its ViewPage, so that the frame's handler can
 * make the page drop pointers to views freed with the registration. Line tables point into the
 * Elems' text blocks, so replacing or moving a block leaves earlier line starts stale until the
 * lines are set again.
 */
#include "tests/support/viewharness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "document/docconvert.h"
#include "document/services.h"
#include "editor/services.h"
#include "kit/app.h"
#include "kit/attr.h"
#include "kit/cursor.h"
#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/parser.h"
#include "lib/memory.h"
#include "shell/services.h"
#include "tests/support/htmldump.h"
#include "view/formcontrol.h"
#include "view/geometry.h"
#include "view/services.h"
#include "view/stylestack.h"

namespace testsupport {

namespace {

// The # flag puts 0x before a nonzero value and nothing before zero: 255 gives "0xff", 0 gives
// "0".
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%#x", v);
    return buf;
}

std::string FontText(FONT_OBJ font) {
    if (!font) return "none";
    char family[128];
    xvt_font_get_family(font, family, sizeof family);
    return std::string(family) + " " + std::to_string(xvt_font_get_size(font)) + " " + Hex(uint32_t(xvt_font_get_style(font)));
}

// The node after this one in document order, children first; null at the end.
template <typename Node, typename Child>
Node* PreorderNext(Node* node, Child child) {
    // The caller supplies the step to the first child, so one walk serves Elems (children) and
    // VParas (firstChild).
    if (Node* first = child(node)) return first;
    while (node && !node->next) node = node->parent;
    // The climb ends at the nearest node with a following sibling, or at null once it has passed a
    // top-level node that has none.
    return node ? node->next : nullptr;
}

// The pages by their frames, for the frame's handler.
std::map<WINDOW, ViewPage*>& Pages() {
    // The windowed constructor adds entries and ForgetWindow erases them. Print views are not
    // entered, since their window does not use the frame handler.
    static std::map<WINDOW, ViewPage*> pages;
    return pages;
}

// A frame that a test registered as a page window leaves the registry when
// it is destroyed, as the page window's does, and its views and tools go
// with the registration.
long ViewHarnessFrameHandler(WINDOW win, EVENT* ev) {
    // A frame outside the registry passes through untouched: Close frees the views of such a page
    // itself before it destroys the window.
    if (ev->type == E_DESTROY && WinIsRegistered(win)) {
        WinUnregisterPageWin(win);
        // ForgetWindow erases the very entry that the iterator stands on, so the iterator must not
        // be used after this call.
        if (auto it = Pages().find(win); it != Pages().end()) it->second->ForgetWindow();
    }
    return 0;
}

}  // namespace

namespace {

// The parse result is freed as soon as it is converted, which leaves the caller one thing to
// release, the Doc.
Doc* LoadedDoc(const std::string& html, const char* url) {
    HtmlDoc* parsed = HtmlParseBytes(html, url);
    Doc* doc = DocCreate(url, nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    doc->flags |= DOC_LOADED;
    return doc;
}

// Takes the size the window really got, which replaces the size asked for in the view.
void TakeClientSize(PageView* view, WINDOW win) {
    RCT shown;
    xvt_vobj_get_client_rect(win, &shown);
    view->clientWidth = shown.right - shown.left;
    view->clientHeight = shown.bottom - shown.top;
}

}  // namespace

// ownsDoc keeps its default of true here, so Close also closes the Doc that LoadedDoc made.
ViewPage::ViewPage(kittest::App& app, const std::string& html, const char* url, short width, short height)
    : ViewPage(app, LoadedDoc(html, url), width, height) {}

ViewPage::ViewPage(kittest::App& app, Doc* doc, short width, short height, bool ownsDoc) : ownsDoc_(ownsDoc) {
    doc_ = doc;
    view_ = PageWinCreateView(doc_);
    // As the page window shows a view: a Doc without a sheet of its own
    // takes the default one.
    if (!view_->styleSheet) view_->styleSheet = doc_->styleSheet = StyleDefault;
    // The drawing window's own scroll bars lie outside the client size asked for.
    short barWidth = short(xvt_vobj_get_attr(NULL_WIN, ATTR_VSCROLL_WIDTH));
    short barHeight = short(xvt_vobj_get_attr(NULL_WIN, ATTR_HSCROLL_HEIGHT));
    // With bars 16 pixels thick, a page asked for at 544 by 400 gets a window of 560 by 416, which
    // leaves 544 by 400 between the bars.
    short outerWidth = short(width + barWidth), outerHeight = short(height + barHeight);
    // An RCT lists top, left, bottom, right, so the height comes before the width.
    RCT frame{20, 20, short(20 + outerHeight), short(20 + outerWidth)};
    frame_ = xvt_win_create(WIN_DOC, &frame, "page", 0, app.task(), 0, 0, ViewHarnessFrameHandler,
                            reinterpret_cast<long>(view_));
    // Entered before the frame is registered, so a registered frame that is destroyed can be
    // traced back to its page.
    Pages()[frame_] = this;
    // The view takes the size its window is made at first, as the page
    // window's does: its first size event lays nothing out.
    view_->clientWidth = width;
    view_->clientHeight = height;
    RCT client{0, 0, outerHeight, outerWidth};
    drawing_ = xvt_win_create(WIN_PLAIN, &client, "", 0, frame_, WSF_VSCROLL | WSF_HSCROLL, 0,
                              PageWinViewEventHandler, reinterpret_cast<long>(view_));
    // The frame and the drawing child play different parts here: painting and measuring go to the
    // child, while registration and destruction go by the frame.
    view_->window = frame_;
    view_->viewWindow = view_->outputWindow = drawing_;
    view_->tools = PageWinCreateTools();
    // The page's text colour, which an empty emphasis stack gives back.
    ViewSetTextColor(drawing_, doc_->textColor);
    // The tools and the text colour are in place by now; the measured client size replaces the
    // provisional one before pending events run.
    TakeClientSize(view_, drawing_);
    WinRegisterPageWin(frame_);
    app.run_pending();
}

// This window is neither registered nor entered in Pages(), so Close frees its view and tools by
// hand. The page owns its Doc, as ownsDoc_ keeps its initial true.
ViewPage::ViewPage(kittest::App& app, const std::string& html, const char* url, const ViewPrintOptions& print) {
    doc_ = LoadedDoc(html, url);
    // Made without a Doc, as printing makes it: the Doc's views do not list it.
    view_ = PageWinCreateView(nullptr);
    // The view was made with no Doc, so both the Doc and the style sheet have to be set by hand.
    view_->doc = doc_;
    if (!doc_->styleSheet) doc_->styleSheet = StyleDefault;
    view_->styleSheet = doc_->styleSheet;
    RCT frame{20, 20, short(20 + print.pageHeight), short(20 + print.width)};
    // With no child window, the one window takes the view's own event handler directly and serves
    // as frame and drawing window alike.
    frame_ = drawing_ = xvt_win_create(WIN_DOC, &frame, "print", 0, app.task(), 0, 0, PageWinViewEventHandler,
                                       reinterpret_cast<long>(view_));
    view_->window = view_->viewWindow = view_->outputWindow = frame_;
    view_->tools = PageWinCreateTools();
    view_->topMargin = print.topMargin;
    ViewSetTextColor(drawing_, doc_->textColor);
    TakeClientSize(view_, drawing_);
    app.run_pending();
}

ViewPage::~ViewPage() { Close(); }

// The map entry goes first, because frame_ is its key and is cleared below. A frame without an
// entry is fine, as erasing an absent key does nothing. The Doc stays for Close.
void ViewPage::ForgetWindow() {
    Pages().erase(frame_);
    view_ = nullptr;
    frame_ = drawing_ = NULL_WIN;
}

// May be called again: each handle is null after the first call, so the destructor finds nothing
// left to do on a page closed earlier.
void ViewPage::Close() {
    // Destroying a frame that is still registered unregisters it, which frees
    // its views and tools.
    if (frame_ && WinIsRegistered(frame_)) xvt_vobj_destroy(frame_);
    // Still set only if the destruction above did not reach ForgetWindow, as with a print view or
    // a frame that was never registered or has left the registry.
    if (view_) {
        // A frame a test took out of the registry by hand had its views freed
        // then, and its data cleared.
        if (xvt_vobj_get_data(frame_) != 0) {
            // The windows' events must not meet the view once it is freed.
            xvt_vobj_set_data(drawing_, 0);
            xvt_vobj_set_data(frame_, 0);
            // Read before any view is freed, since the tools record is reached through the views
            // but freed after them.
            PageWinTools* tools = view_->tools;
            // A page shown in the window since (a followed link, a submitted
            // form) is a history entry after the harness's own view, and the
            // window's side record may have passed to it.
            for (PageView* v = view_->historyForward; v;) {
                // The link is read first because v is gone after PageWinFreeView.
                PageView* next = v->historyForward;
                if (!tools) tools = v->tools;
                PageWinFreeView(v, false);
                v = next;
            }
            PageWinFreeView(view_, false);
            PageWinFreeTools(tools);
        }
        // ForgetWindow clears frame_, so the handle is kept here. Calling it before the
        // destruction also means that the handler finds no page to notify.
        WINDOW frame = frame_;
        ForgetWindow();
        xvt_vobj_destroy(frame);
    }
    // Comes after the views, which refer to the Doc. A second page onto another page's Doc leaves
    // it open for its owner.
    if (doc_ && ownsDoc_) DocClose(doc_);
    doc_ = nullptr;
}

std::vector<Elem*> ViewPage::Elems() const {
    std::vector<Elem*> elems;
    for (Elem* e = doc_->root; e; e = PreorderNext(e, [](Elem* n) { return n->children; })) elems.push_back(e);
    return elems;
}

// An Elem whose text block exists but has length 0 is passed over.
Elem* ViewPage::FirstText() const {
    for (Elem* e : Elems())
        if (e->text && e->length) return e;
    return nullptr;
}

const char* ViewPage::At(const Elem* elem, int32_t offset) { return elem->text + offset; }

// The capacity counts the NUL and the length does not: "abc" gives length 3 and capacity 4. The
// copy leaves out the NUL and relies on myalloc's zero-filled memory for it.
void ViewPage::SetText(Elem* elem, const std::string& bytes) {
    MemFree(elem->text);
    elem->text = static_cast<char*>(myalloc(bytes.size() + 1));
    std::memcpy(elem->text, bytes.data(), bytes.size());
    elem->length = int32_t(bytes.size());
    elem->capacity = int32_t(bytes.size() + 1);
}

// The writer hands over one character at a time, and the callback returns it as putc would.
std::string PageBody(const Doc* doc) {
    std::string out;
    DocWriteHtml(
        doc, false, true,
        [](void* context, int c) {
            static_cast<std::string*>(context)->push_back(char(c));
            return c;
        },
        &out);
    size_t from = out.find("<BODY>");
    // The 6 is the length of "<BODY>". From "<BODY>Hi</BODY>" the cut runs from 6 to 8 and gives
    // "Hi". If a tag is not found, that side of the text is left uncut.
    from = from == std::string::npos ? 0 : from + 6;
    size_t to = out.rfind("</BODY>");
    return out.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The head is four bytes: 0x7F, the payload's length with the high byte first, then the code. A
// payload of 300 bytes gives the length bytes 0x01 0x2C, and two bytes can hold lengths up to
// 65535.
std::string ElemMarker(int code, const std::string& payload) {
    std::string marker = {char(0x7F), char(payload.size() >> 8), char(payload.size() & 0xFF), char(code)};
    return marker + payload;
}

// The tag being closed travels as the one-byte payload, so the length bytes are 0 and 1.
std::string ElemEndMarker(int code) { return ElemMarker(TAG_END, std::string(1, char(code))); }

// Works through a stack of sibling chains rather than by recursion. Each entry holds a chain's
// first Elem, its parent VPara and the pointer that the next VPara made must be hung on.
VPara* ViewPage::MirrorParas() {
    ViewFreeVParaList(view_->root, false);
    view_->root = nullptr;
    struct Pending {
        Elem* elem;
        VPara* parent;
        VPara** link;
    };
    std::vector<Pending> pending{{doc_->root, nullptr, &view_->root}};
    while (!pending.empty()) {
        // Copied out, not referenced, because the pushes below may move the vector's storage while
        // p is in use.
        Pending p = pending.back();
        pending.pop_back();
        int32_t y = p.parent ? p.parent->y : 0;
        for (Elem* e = p.elem; e; e = e->next) {
            auto* vpara = static_cast<VPara*>(myalloc(sizeof(VPara)));
            vpara->elem = e;
            vpara->parent = p.parent;
            vpara->y = y;
            *p.link = vpara;
            // The next sibling will be hung on this VPara. After the last one, next stays null
            // because the block came zero-filled.
            p.link = &vpara->next;
            if (e->children) pending.push_back({e->children, vpara, &vpara->firstChild});
        }
    }
    return view_->root;
}

// A walk over the whole tree on each call; it compares Elem pointers, not contents.
VPara* ViewPage::ParaOf(const Elem* elem) const {
    for (VPara* v = view_->root; v; v = PreorderNext(v, [](VPara* n) { return n->firstChild; }))
        if (v->elem == elem) return v;
    return nullptr;
}

// The Elem must have text, and the offsets are not checked against it. Offsets 0 and 10 at height
// 16 give lines at y 0 and 16, each with ascent 12 and descent 4, and a paragraph height of 32.
void ViewPage::SetLines(VPara* vpara, const std::vector<int32_t>& offsets, int32_t height) {
    vpara->lineCount = 0;
    for (int32_t offset : offsets) {
        int32_t i = vpara->lineCount;
        // The arrays must have room for index i before it is written; lineCount rises last, so it
        // counts finished lines only.
        ViewGrowLines(i, vpara);
        vpara->lineStart[i] = vpara->elem->text + offset;
        vpara->lineY[i] = i * height;
        vpara->lineAscent[i] = height - 4;
        vpara->lineDescent[i] = 4;
        vpara->lineWidth[i] = 0;
        vpara->lineWords[i] = 1;
        vpara->lineCount = i + 1;
    }
    vpara->height = vpara->lineCount * height;
}

bool ViewPage::Layout() { return ViewLayout(view_); }

// Never shrinks a block. Growing may move it, which leaves pointers into the old block, such as
// line starts, invalid.
void ViewPage::ReserveText(Elem* elem, int32_t capacity) {
    if (capacity <= elem->capacity) return;
    elem->text = static_cast<char*>(myrealloc(elem->text, size_t(capacity)));
    elem->capacity = capacity;
}

// The offset must lie between 0 and the length. Inserting "XY" at 1 in "abcd" reserves 7 bytes,
// moves "bcd" and its NUL from 1 to 3, and gives "aXYbcd" with length 6.
void ViewPage::InsertText(Elem* elem, int32_t offset, const std::string& bytes) {
    int32_t n = int32_t(bytes.size());
    ReserveText(elem, elem->length + n + 1);
    // The ranges may overlap, hence memmove; the 1 added carries the NUL along.
    std::memmove(elem->text + offset + n, elem->text + offset, size_t(elem->length - offset + 1));
    std::memcpy(elem->text + offset, bytes.data(), bytes.size());
    elem->length += n;
}

// The neighbour is looked up before anything is allocated, so a null answer leaves the tree and
// foundPara as they were.
VPara* ViewPage::InsertParaAfter(Elem* elem, const Elem* prev) {
    VPara* before = ParaOf(prev);
    if (!before) return nullptr;
    auto* vpara = static_cast<VPara*>(myalloc(sizeof(VPara)));
    vpara->elem = elem;
    vpara->parent = before->parent;
    vpara->y = before->y;
    vpara->next = before->next;
    before->next = vpara;
    view_->foundPara = vpara;
    return vpara;
}

// The new VPara goes in front of the children already there, which become its following siblings.
VPara* ViewPage::InsertParaUnder(Elem* elem, const Elem* parent) {
    VPara* above = ParaOf(parent);
    if (!above) return nullptr;
    auto* vpara = static_cast<VPara*>(myalloc(sizeof(VPara)));
    vpara->elem = elem;
    vpara->parent = above;
    vpara->y = above->y;
    vpara->next = above->firstChild;
    above->firstChild = vpara;
    view_->foundPara = vpara;
    return vpara;
}

// Line starts are written as offsets from the text's start, so dumps do not vary with where blocks
// lie in memory.
std::string ViewPage::ParaDump(const VPara* v) {
    std::string out = "y" + std::to_string(v->y) + " h" + std::to_string(v->height) + " i" +
                      std::to_string(v->firstIndent) + "/" + std::to_string(v->otherIndent) + " s" +
                      std::to_string(v->spaceAbove) + " a" + std::to_string(v->alignment) + " n" +
                      std::to_string(v->lastNumber);
    for (int32_t i = 0; i < v->lineCount; ++i) {
        out += " | " + std::to_string(v->lineStart[i] - v->elem->text) + " y" + std::to_string(v->lineY[i]) + " " +
               std::to_string(v->lineAscent[i]) + "+" + std::to_string(v->lineDescent[i]) + " w" +
               std::to_string(v->lineWidth[i]) + " x" + std::to_string(v->lineWords[i]);
    }
    return out;
}

// Walks the text item by item beside the line table, expecting each line start to coincide with
// the start of an item. A VPara without text has nothing to check and passes.
std::string ViewPage::LineTableFault(const VPara* v) {
    const Elem* e = v->elem;
    if (!e || !e->text) return "";
    if (v->lineCount < 1) return "no line";
    const char* end = ElemTextEnd(e->text, ElemTextLimit(e));
    const char* p = e->text;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    // Here p is the first byte that is not blank. In "  ab" the first line may start at 0, 1 or 2,
    // but a start at 3 would leave "a" on no line.
    if (v->lineStart[0] < e->text || v->lineStart[0] > p) return "the first line starts past text";
    int32_t line = 1;
    for (p = e->text; p < end && line < v->lineCount; p += ElemItemLen(p, size_t(end - p))) {
        const char* start = v->lineStart[line];
        if (start <= v->lineStart[line - 1]) return "line " + std::to_string(line) + " does not start after the one before";
        if (start == p) ++line;
        // The walk has passed this start without meeting it. With items at 3 and 7, a start at 5
        // is ahead of p at 3 and behind it at 7, so it lies within the item at 3.
        if (start < p) return "line " + std::to_string(line) + " starts inside an item";
    }
    // A line left unmatched is allowed in one case: it is the last, starts exactly at the text's
    // end and lies after the line before, so it is an empty closing line.
    if (line < v->lineCount && !(line == v->lineCount - 1 && v->lineStart[line] == end &&
                                 v->lineStart[line] > v->lineStart[line - 1]))
        return "line " + std::to_string(line) + " starts past the text's end";
    return "";
}

std::string ViewPage::TreeDump() const {
    std::string out;
    for (const VPara* v = view_->root; v; v = PreorderNext(v, [](const VPara* n) { return n->firstChild; })) {
        int depth = 0;
        // Depth is counted afresh through the parents, as the walk keeps no level; two ancestors
        // give four blanks.
        for (const VPara* p = v->parent; p; p = p->parent) ++depth;
        const char* name = v->elem ? HtmlTagName(v->elem->code) : nullptr;
        out += std::string(size_t(depth) * 2, ' ') + (name ? name : "?") + " " + ParaDump(v) + "\n";
    }
    return out;
}

std::string ViewPage::HotspotDump() const {
    std::string out;
    // Areas are listed in array order, so a change of order alone also changes the dump.
    for (int32_t i = 0; i < view_->hotspotCount; ++i) {
        const Hotspot& h = view_->hotspots[i];
        out += std::to_string(h.left) + "-" + std::to_string(h.right) + " " + std::to_string(h.top) + "-" +
               std::to_string(h.bottom) + " " + h.url + " " + h.href + " @" + std::to_string(h.offset) +
               ((h.flags & HOTSPOT_IMAGE) ? " image" : "") + "\n";
    }
    return out;
}

std::string ViewPage::AnchorDump() const {
    std::string out;
    for (int32_t i = 0; i < view_->anchorCount; ++i) {
        const AnchorEntry& a = view_->anchors[i];
        out += std::string(a.name) + " " + std::to_string(a.y) + " @" + std::to_string(a.offset) + "\n";
    }
    return out;
}

std::string ViewPage::StateDump() const {
    std::string out = "fonts";
    for (int32_t i = 0; i < view_->fontDepth; ++i) {
        const ViewFontEntry& entry = view_->fontStack[i];
        out += " [" + FontText(entry.font) + "]";
    }
    out += "\nemphasis";
    for (int32_t i = 0; i < view_->emphDepth; ++i)
        out += " [" + Hex(view_->emphBits[i]) + " " + Hex(view_->emphColor[i]) + " " +
               std::to_string(view_->emphSizeIndex[i]) + " " + std::to_string(view_->emphBaseSize[i]) + "]";
    out += "\ncenter " + std::to_string(view_->centerDepth);
    FONT_OBJ font = xvt_dwin_get_font(drawing_);
    out += "\nwindow " + FontText(font);
    // The font fetched from the window is released here, while those on the view's stack are only
    // read and stay with the view.
    xvt_font_destroy(font);
    DRAW_CTOOLS tools;
    xvt_dwin_get_draw_ctools(drawing_, &tools);
    out += " text " + Hex(tools.fore_color) + " pen " + Hex(tools.pen.color) + "\n";
    return out;
}

ViewHarness::ViewHarness(ViewHarnessOptions options) : options_(options) {
    kittest::Options kit;
    kit.fixed_metrics = options.fixedMetrics;
    kit.attrs = options.attrs;
    app_ = std::make_unique<kittest::App>(nullptr, kit);
    // The pages are the program's own: the view reaches it as it does there.
    AppInstallViewHost();
    DocReset();
    // Needed before the first page opens, since a Doc without a sheet is given StyleDefault.
    StyleInit(nullptr);
    // Each harness measures the form controls in its own metrics.
    FormCtlResetMetrics();
}

// Pages go first because closing them needs the windows, the Docs and the sheets; the application
// goes last. Popping from the back closes later pages before earlier ones.
ViewHarness::~ViewHarness() {
    // A second view of a page goes before the page that owns the Doc.
    while (!pages_.empty()) pages_.pop_back();
    DocReset();
    StyleFreeAll();
    app_.reset();
}

ViewPage& ViewHarness::Open(const std::string& html, const char* url) {
    return Open(html, url, options_.width, options_.height);
}

ViewPage& ViewHarness::Open(const std::string& html, const char* url, short width, short height) {
    // Each page is held by pointer, so references handed out earlier stay valid when the vector
    // grows.
    pages_.push_back(std::make_unique<ViewPage>(*app_, html, url, width, height));
    return *pages_.back();
}

ViewPage& ViewHarness::Show(Doc* doc, short width, short height) {
    pages_.push_back(std::make_unique<ViewPage>(*app_, doc, width, height));
    return *pages_.back();
}

ViewPage& ViewHarness::OpenView(ViewPage& shown, short width, short height) {
    // The false leaves the Doc with the page shown already, which must therefore outlive this one.
    pages_.push_back(std::make_unique<ViewPage>(*app_, shown.doc(), width, height, false));
    return *pages_.back();
}

ViewPage& ViewHarness::OpenPrint(const std::string& html, const ViewPrintOptions& print, const char* url) {
    pages_.push_back(std::make_unique<ViewPage>(*app_, html, url, print));
    return *pages_.back();
}

void ViewHarness::Close(ViewPage& page) {
    page.Close();
    for (auto it = pages_.begin(); it != pages_.end(); ++it)
        if (it->get() == &page) {
            // The page is destroyed here, so the caller's reference is dead afterwards. Its
            // destructor calls Close once more, to no effect.
            pages_.erase(it);
            break;
        }
    KitAppDeletePending();
}

}  // namespace testsupport
