// Any bytes on the clipboard, pasted at a caret of a page shown in two
// laid-out windows as the page window's Paste does: offered as "HTML" (as
// they stand, or spelled out item by item into block records, styles,
// blanks and letters), as a "LINK" block or as plain text.  The first bytes
// pick the caret and the kind.
// - Nothing is read past the block or a text (the sanitizers).
// - Each view's VPara tree mirrors the Elem tree.
// - A page of spelled or plain text written and read back writes the same
//   bytes again.
// - One Undo gives back the page's bytes as they were before the paste.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/paratree.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "lib/lhtml/elemtext.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/htmlroundtrip.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

const char* const PAGE =
    "<P>one <B>two</B> three<UL><LI>four<LI>fi<I>ve</I></UL><DL><DT>six<DD>seven</DL>"
    "<PRE>eight\nnine</PRE><H2>ten</H2><P>eleven";

fuzzpage::EditedPage g_edited{};

using fuzzpage::Check;
using fuzzpage::Written;

std::string Spell(const uint8_t* data, size_t size) {
    static const int blocks[] = {TAG_P, TAG_UL, TAG_LI, TAG_DL, TAG_DT, TAG_DD, TAG_PRE, TAG_H2, TAG_BLOCKQUOTE};
    static const int styles[] = {TAG_B, TAG_I, TAG_A};
    std::string run;
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = data[i];
        int kind = blocks[(b >> 3) % (sizeof blocks / sizeof *blocks)];
        int style = styles[(b >> 3) % 3];
        switch (b & 7) {
            case 0: run += testsupport::ElemMarker(kind); break;
            case 1: run += testsupport::ElemEndMarker(kind); break;
            case 2: run += testsupport::ElemMarker(style, style == TAG_A ? " HREF=x" : ""); break;
            case 3: run += testsupport::ElemEndMarker(style); break;
            case 4: run += ' '; break;
            default: run += char('a' + b % 26); break;
        }
    }
    return run + '\0';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_edited = fuzzpage::OpenEdited(PAGE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    testsupport::ViewPage& page = *g_edited.page;
    testsupport::ViewPage& other = *g_edited.other;
    Doc* doc = page.doc();
    fuzzpage::ResetEdited(g_edited);

    fuzzpage::PutPickedCaret(page, data[0], data[1]);
    page.view()->lastFocus = page.view()->viewWindow;

    const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
    const int kind = data[2] % 4;
    switch (kind) {
        case 0: kittest::clipboard_set({{"application/x-pelikit-HTML", bytes}}); break;
        case 1: kittest::clipboard_set({{"application/x-pelikit-HTML", Spell(data + 3, size - 3)}}); break;
        case 2: kittest::clipboard_set({{"application/x-pelikit-LINK", bytes}, {"text/plain", "text"}}); break;
        default: kittest::clipboard_set({{"text/plain", bytes}}); break;
    }
    const std::string before = Written(doc);
    int pasted = ClipPaste(page.frame(), true);
    fuzzpage::CheckMirrors(doc->root, {page.view(), other.view()});
    if (kind == 1 || kind == 3) {
        HtmlRoundTrip trip = HtmlRunRoundTrip(Written(doc), "http://test/fuzz.html");
        Check(trip.TextsEqual(), "the page read back writes the same bytes again");
    }
    if (pasted) {
        UndoStep(page.view(), true);
        Check(Written(doc) == before, "one Undo gives back the page as it was");
        fuzzpage::CheckMirrors(doc->root, {page.view(), other.view()});
    }
    return 0;
}
