// Any bytes imported at a caret of a page shown in two laid-out windows: as
// a text file in each of the three formats, or as an HTML page spliced in
// after the caret's paragraph.  The first bytes pick the caret and the kind.
// - Nothing is read past the input or a text (the sanitizers).
// - Each view's VPara tree mirrors the Elem tree.
// - The page written and read back writes the same bytes again.
// - No text of the page holds a NUL or a 0x7F byte outside its markers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/paratree.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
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

void CheckTexts(const Elem* first) {
    std::vector<const Elem*> stack{first};
    while (!stack.empty()) {
        const Elem* e = stack.back();
        stack.pop_back();
        if (!e) continue;
        stack.push_back(e->next);
        stack.push_back(e->children);
        for (int32_t pos = 0; e->text && pos < e->length;) {
            const char* p = e->text + pos;
            const size_t limit = size_t(e->length - pos);
            size_t n = ElemItemSpan(p, limit);
            if (!n) break;
            if (!ElemIsMarker(p))
                for (size_t i = 0; i < n; ++i) Check(p[i] != '\0' && p[i] != '\x7f', "no NUL or 0x7F in a text");
            pos += int32_t(n);
        }
    }
}

// The bytes as a page of its own, at another address of the same server.
Doc* ParsedPage(const std::string& bytes) {
    HtmlMemory memory{bytes.data(), bytes.data() + bytes.size()};
    HtmlDoc* parsed = HtmlParse(nullptr, HtmlGetcMemory, &memory);
    Doc* doc = DocCreate("http://test/in/part.html", nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    return doc;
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

    const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
    static const int formats[] = {IMPORT_PARA_BREAKS, IMPORT_LINE_BREAKS, IMPORT_UNFORMATTED};
    const int kind = data[2] % 4;
    if (kind < 3) {
        InsertTextBytes(page.view(), bytes.data(), bytes.size(), formats[kind]);
    } else {
        Doc* from = ParsedPage(bytes);
        InsertParsedPage(page.view(), from, SAVE_COPY_NONE, data[2] & 4 ? 1 : 0);
        DocClose(from);
    }
    fuzzpage::CheckMirrors(doc->root, {page.view(), other.view()});
    CheckTexts(doc->root);
    HtmlRoundTrip trip = HtmlRunRoundTrip(Written(doc), "http://test/fuzz.html");
    Check(trip.TextsEqual(), "the page read back writes the same bytes again");
    return 0;
}
