// Any bytes as a Merrowgate server's link suggestions, read against a page
// shown in two laid-out windows, then every suggestion that overlaps no
// other applied in the PeliLinks dialog, and all of them undone again.
// - Nothing is read past a line or a text (the sanitizers).
// - Every suggestion kept lies within its paragraph's text, both ends on
//   item boundaries, and every target and show URL is an http or ftp URL
//   or a reference without a scheme.
// - Each view's VPara tree mirrors the Elem tree after every step.
// - Undoing all that was applied gives back the page's bytes as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/list.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/strings.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

const char* const PAGE =
    "<P>one <B>two</B> three four<UL><LI>five six<LI>se<I>ven</I> eight</UL><P>nine ten eleven twelve";

fuzzpage::EditedPage g_edited{};

using fuzzpage::Check;

int StringSink(void* context, int c) {
    static_cast<std::string*>(context)->push_back(static_cast<char>(c));
    return c;
}

std::string Written(const Doc* doc) {
    std::string out;
    DocWriteHtml(doc, false, false, StringSink, &out);
    return out;
}

bool OnBoundary(const Elem* e, int32_t offset) {
    for (int32_t at = 0;;) {
        if (at == offset) return true;
        if (at > offset || at >= e->length) return false;
        size_t n = ElemItemSpan(e->text + at, size_t(e->length - at));
        if (!n) return false;
        at += int32_t(n);
    }
}

bool Allowed(const std::string& url) {
    if (StrIPrefix("http://", url.c_str()) || StrIPrefix("https://", url.c_str()) || StrIPrefix("ftp://", url.c_str()))
        return true;
    size_t colon = url.find(':');
    return !url.empty() && (colon == std::string::npos || colon > url.find_first_of("/?#"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_edited = fuzzpage::OpenEdited(PAGE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::ViewPage& page = *g_edited.page;
    testsupport::ViewPage& other = *g_edited.other;
    Doc* doc = page.doc();
    PageView* view = page.view();
    fuzzpage::ResetEdited(g_edited);
    const std::string before = Written(doc);

    StoreWriter* writer = StoreCreate(200, "application/x-pelilinks");
    for (size_t i = 0; i < size; ++i) StorePutc(writer, data[i]);
    const StoreId id = StoreFinish(writer);
    StoreReader* reader = StoreOpen(id, nullptr);
    LinkSuggestSet* parsed = LinkSuggestParse(reader, view);
    StoreClose(reader);
    if (parsed) {
        for (const LinkSuggestion& s : parsed->suggestions) {
            VPara* para = ViewFindVPara(view, nullptr, s.element);
            Check(para && para->elem && para->elem->index == s.element, "a kept suggestion names a paragraph");
            const Elem* e = para->elem;
            Check(s.offset >= 0 && s.length > 0 && int64_t(s.offset) + s.length <= e->length,
                  "a kept range lies within its text");
            Check(OnBoundary(e, s.offset) && OnBoundary(e, s.offset + s.length), "a kept range ends on items");
            Check(!s.targets.empty() && s.targets.size() == s.titles.size() && s.targets.size() == s.showUrls.size(),
                  "every candidate has its target, title and show URL");
            for (size_t i = 0; i < s.targets.size(); ++i)
                Check(Allowed(s.targets[i]) && Allowed(s.showUrls[i]), "every URL is http, ftp or relative");
        }
        LinkSuggestFree(parsed);
    }

    // The dialog on the same reply, as the store's completion opens it.
    doc->flags |= DOC_LOCKED;
    reader = StoreOpen(id, nullptr);
    LinkSuggestOpen(reader, view);
    StoreClose(reader);
    WINDOW dlg = view->tools ? view->tools->linkSuggestDialog : NULL_WIN;
    if (dlg) {
        LinkSuggestSet* set = LinkSuggestSetOf(dlg);
        // The links made so far, which a later suggestion must stay clear
        // of: a link across another would ask the user first.
        struct Span {
            int32_t element, from, to;
        };
        std::vector<Span> links;
        int row = 0;
        for (size_t tries = set->suggestions.size(); tries > 0; --tries) {
            int shown = 0;
            const LinkSuggestion* pick = nullptr;
            for (const LinkSuggestion& s : set->suggestions) {
                if (s.appliedNumber) continue;
                if (shown++ == row) pick = &s;
            }
            if (!pick) break;
            const int32_t element = pick->element, from = pick->offset, to = pick->offset + pick->length;
            bool clear = true;
            for (const Span& l : links)
                if (l.element == element && l.from < to && from < l.to) clear = false;
            const int32_t count = set->appliedCount;
            VPara* para = ViewFindVPara(view, nullptr, element);
            const int32_t length = para && para->elem ? para->elem->length : 0;
            if (clear) {
                xvt_list_set_sel(xvt_win_get_ctl(dlg, LINK_SUGGEST_ANCHORS), row, TRUE);
                LinkSuggestShowPages(dlg);
                LinkSuggestApply(dlg);
            }
            if (set->appliedCount > count) {
                const int32_t grown = para && para->elem ? para->elem->length - length : 0;
                for (Span& l : links)
                    if (l.element == element && l.from >= to) l.from += grown, l.to += grown;
                links.push_back({element, from, to + grown});
                row = 0;
            } else {
                ++row;
            }
            fuzzpage::CheckMirrors(doc->root, {view, other.view()});
        }
        while (set->appliedCount > 0) {
            const int32_t count = set->appliedCount;
            LinkSuggestUndo(dlg);
            Check(set->appliedCount == count - 1, "each applied suggestion undoes");
            fuzzpage::CheckMirrors(doc->root, {view, other.view()});
        }
        xvt_vobj_destroy(dlg);
    }
    Check(!(doc->flags & DOC_LOCKED), "the page is unlocked once the dialog or the message is done");
    Check(Written(doc) == before, "undoing all that was applied gives back the page");
    return 0;
}
