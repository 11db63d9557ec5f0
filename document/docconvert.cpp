/*
 * Page data passes between the parser's HtmlDoc, the registered Doc and the writer here under
 * three kinds of ownership. Loading moves each pointer out of the HtmlDoc and clears its source,
 * writing lends the Doc's pointers to a temporary HtmlDoc that must not release them, and
 * stationery copying duplicates everything. The list and tree copiers write no terminators or
 * empty links, so they depend on myalloc returning zeroed memory. Colours and background image are
 * derived last, because they need the body attributes, URL and base already in place.
 */
#include "document/docconvert.h"

#include <cstring>
#include <string>
#include <vector>

#include "kit/dm.h"
#include "kit/mem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/writer.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// These are the bits a conversion or head copy replaces in the target; the other Doc bits, such as
// modified or loaded, survive it.
constexpr uint16_t DOC_PARSER_FLAGS = DOC_IS_INDEX | DOC_HAS_ERRORS | DOC_CONVERTED;
constexpr uint16_t ELEM_PARSER_FLAGS = ELEM_ISINDEX_FORM | ELEM_IMPLICIT_P;

// Moves an owned field into its place, releasing what it replaces.
template <typename T>
void DocTakeOver(T*& field, T*& from) {
    // The two pointers are equal when the HtmlDoc was lent this Doc's own data; freeing then would
    // destroy the very value being kept.
    if (field != from) MemFree(field);
    field = from;
    from = nullptr;
}

void DocTakeOverList(char**& field, char**& from) {
    if (field != from) DocFreeStrings(field);
    field = from;
    from = nullptr;
}

// The bits are translated one by one, so the parser's values and the Doc's need not agree.
// DocFlagsToHtml is the inverse for these three.
uint16_t DocFlagsFromHtml(uint16_t html) {
    return (html & HTMLDOC_ISINDEX ? DOC_IS_INDEX : 0) | (html & HTMLDOC_ERRORS ? DOC_HAS_ERRORS : 0) |
           (html & HTMLDOC_CONVERTED ? DOC_CONVERTED : 0);
}

uint16_t DocFlagsToHtml(uint16_t doc) {
    return (doc & DOC_IS_INDEX ? HTMLDOC_ISINDEX : 0) | (doc & DOC_HAS_ERRORS ? HTMLDOC_ERRORS : 0) |
           (doc & DOC_CONVERTED ? HTMLDOC_CONVERTED : 0);
}

// A copy of the bytes of an error code list: as many as its numbers have
// entries, then the 0.
uint8_t* DocCopyErrorText(const uint8_t* text, const uint16_t* codes) {
    // The length comes from codes, not from a 0 in text: codes 12, 7, 0 give n = 2 and three
    // bytes, the last left zero by the allocation. With codes null, the copy is just that zero
    // byte.
    if (!text) return nullptr;
    size_t n = 0;
    while (codes && codes[n]) ++n;
    auto* copy = static_cast<uint8_t*>(myalloc(n + 1));
    std::memcpy(copy, text, n);
    return copy;
}

// Copies one node without its relatives: next and children stay null from the zeroed allocation
// until DocCopyElemList links them. Flags outside the parser's two are dropped, and a node without
// text keeps a null text.
Elem* DocCopyElem(const Elem* source, Elem* parent) {
    auto* copy = static_cast<Elem*>(myalloc(sizeof(Elem)));
    copy->parent = parent;
    copy->length = source->length;
    copy->capacity = source->capacity;
    copy->index = source->index;
    copy->code = source->code;
    copy->flags = source->flags & ELEM_PARSER_FLAGS;
    if (source->text) {
        size_t length = source->length > 0 ? size_t(source->length) : 0;
        // The larger of capacity and length is taken, so the bytes copied below fit even if
        // capacity is the smaller. Length 5 with capacity 10 gives 11 zeroed bytes, of which 5 are
        // filled.
        size_t room = size_t(source->capacity > source->length ? source->capacity : source->length);
        // A full paragraph's buffer is one byte past the block limit myalloc
        // warns about, as the parser's own text buffers may be.
        auto* text = static_cast<char*>(xvt_mem_zalloc(room + 1));
        if (!text) xvt_dm_post_fatal_exit("%s", "out of memory");
        std::memcpy(text, source->text, length);
        copy->text = text;
    }
    copy->attributes = StrDup(source->attributes);
    return copy;
}

// A colour of '#' and exactly six hexadecimal digits; false for anything else.
bool DocReadColor(const char* value, COLOR& color) {
    // The colour is built in a local and stored only after the whole value has passed, so a
    // rejected value leaves the caller's default. "#FF8000" grows through 0xF, 0xFF and 0xFF8 to
    // 0xFF8000.
    if (value[0] != '#') return false;
    COLOR c = 0;
    for (int i = 1; i <= 6; ++i) {
        int digit = StrHexDigit(value[i]);
        if (digit < 0) return false;
        c = c << 4 | COLOR(digit);
    }
    // Reached only after six digits were accepted, so index 7 is at most the terminator; a seventh
    // digit is refused here.
    if (value[7] != '\0') return false;
    color = c;
    return true;
}

}  // namespace

void DocFromHtmlDoc(Doc* doc, HtmlDoc* html) {
    doc->tag = DOC_TAG;
    if (html->url) DocTakeOver(doc->url, html->url);
    DocTakeOver(doc->siteboxUrl, html->collection_url);
    DocTakeOver(doc->title, html->title);
    DocTakeOver(doc->styleHref, html->style_href);
    DocTakeOver(doc->upHref, html->up_href);
    DocTakeOver(doc->upTitle, html->up_title);
    DocTakeOverList(doc->links, html->links);
    DocTakeOver(doc->baseHref, html->base_href);
    DocTakeOverList(doc->headComments, html->leading_comments);
    DocTakeOverList(doc->headUnknown, html->head_items);
    DocTakeOver(doc->headErrorCodes, html->lead_errors);
    DocTakeOver(doc->headErrorText, html->lead_codes);
    DocTakeOver(doc->tailErrorCodes, html->trail_errors);
    DocTakeOver(doc->tailErrorText, html->trail_codes);
    DocTakeOverList(doc->tailComments, html->trailing_comments);
    DocTakeOver(doc->bodyAttrs, html->body_attrs);
    // The parser bits are cleared before the new ones are merged, so an errors bit from an earlier
    // load does not outlive a reload that had none.
    doc->flags = uint16_t((doc->flags & ~DOC_PARSER_FLAGS) | DocFlagsFromHtml(html->flags));
    html->flags = 0;
    // The old tree is released before the new one takes its place, so pointers into the old
    // elements are invalid from here on.
    if (doc->root != html->tree) ElemFreeList(doc->root);
    doc->root = html->tree;
    html->tree = nullptr;
    DocTakeOver(doc->isindexPrompt, html->isindex_attrs);
    doc->refreshSeconds = html->refresh;
    html->refresh = 0;
    DocApplyBodyAttrs(doc);
}

// The const Doc still hands out writable pointers, so whoever receives the record must neither
// free nor change what they lead to. Flag bits outside the three are kept from html, which must
// therefore be initialised before the call.
void DocToHtmlDoc(HtmlDoc* html, const Doc* doc) {
    html->url = doc->url;
    html->collection_url = doc->siteboxUrl;
    html->title = doc->title;
    html->style_href = doc->styleHref;
    html->up_href = doc->upHref;
    html->up_title = doc->upTitle;
    html->links = doc->links;
    html->base_href = doc->baseHref;
    html->leading_comments = doc->headComments;
    html->head_items = doc->headUnknown;
    html->lead_errors = doc->headErrorCodes;
    html->lead_codes = doc->headErrorText;
    html->trail_errors = doc->tailErrorCodes;
    html->trail_codes = doc->tailErrorText;
    html->trailing_comments = doc->tailComments;
    html->body_attrs = doc->bodyAttrs;
    html->flags = uint16_t((html->flags & ~(HTMLDOC_ISINDEX | HTMLDOC_ERRORS | HTMLDOC_CONVERTED)) |
                           DocFlagsToHtml(doc->flags));
    html->tree = doc->root;
    html->isindex_attrs = doc->isindexPrompt;
    html->refresh = doc->refreshSeconds;
}

bool DocWriteHtml(const Doc* doc, bool forceHead, bool lfOnly, HtmlSink sink, void* sinkContext) {
    // Zero-initialised because DocToHtmlDoc keeps the flag bits it does not set. Nothing is freed
    // afterwards, since each pointer still belongs to the Doc.
    HtmlDoc html{};
    DocToHtmlDoc(&html, doc);
    return HtmlWrite(&html, forceHead, lfOnly, sink, sinkContext);
}

// The two Docs must be different records: each target field is freed before its source is read.
// Colours and background image are not derived here, so DocApplyBodyAttrs has to run for them to
// follow the copied attributes.
void DocCopyHead(Doc* dst, const Doc* src) {
    dst->tag = DOC_TAG;
    DocFreeStrings(dst->headComments);
    dst->headComments = DocCopyStrings(src->headComments);
    DocFreeStrings(dst->links);
    dst->links = DocCopyStrings(src->links);
    DocFreeStrings(dst->headUnknown);
    dst->headUnknown = DocCopyStrings(src->headUnknown);
    DocFreeStrings(dst->tailComments);
    dst->tailComments = DocCopyStrings(src->tailComments);
    MemFree(dst->headErrorCodes);
    dst->headErrorCodes = DocCopyWords(src->headErrorCodes);
    MemFree(dst->tailErrorCodes);
    dst->tailErrorCodes = DocCopyWords(src->tailErrorCodes);
    MemFree(dst->headErrorText);
    // The source's code list supplies the length, which keeps the bytes parallel to the codes
    // copied above.
    dst->headErrorText = DocCopyErrorText(src->headErrorText, src->headErrorCodes);
    MemFree(dst->tailErrorText);
    dst->tailErrorText = DocCopyErrorText(src->tailErrorText, src->tailErrorCodes);
    MemFree(dst->bodyAttrs);
    dst->bodyAttrs = StrDup(src->bodyAttrs);
    MemFree(dst->isindexPrompt);
    dst->isindexPrompt = StrDup(src->isindexPrompt);
    dst->flags = uint16_t((dst->flags & ~DOC_PARSER_FLAGS) | (src->flags & DOC_PARSER_FLAGS));
    ElemFreeList(dst->root);
    dst->root = DocCopyElemTree(src->root, nullptr);
    dst->refreshSeconds = src->refreshSeconds;
}

void DocFreeStrings(char** list) {
    for (char** item = list; item && *item; ++item) MemFree(*item);
    MemFree(list);
}

char** DocCopyStrings(char** list) {
    if (!list) return nullptr;
    size_t n = 0;
    while (list[n]) ++n;
    // One entry more than the strings is allocated and never written; its zero is the null pointer
    // that ends the list.
    auto** copy = static_cast<char**>(myalloc((n + 1) * sizeof(char*)));
    for (size_t i = 0; i < n; ++i) copy[i] = StrDup(list[i]);
    return copy;
}

uint16_t* DocCopyWords(const uint16_t* list) {
    if (!list) return nullptr;
    size_t n = 0;
    while (list[n]) ++n;
    auto* copy = static_cast<uint16_t*>(myalloc((n + 1) * sizeof(uint16_t)));
    std::memcpy(copy, list, n * sizeof(uint16_t));
    return copy;
}

Elem* DocCopyElemList(const Elem* first, Elem* parent) {
    // Sibling lists still to copy, each with the parent of its copies and the
    // link its first copy goes into; a list is copied whole before the
    // children it met, so the work list grows with the nodes that have
    // children, never with the depth of the call stack.
    struct Pending {
        // Here link is the address of the pointer to fill, either the local head or a copied
        // node's children field. Nodes are allocated one by one, so these addresses stay valid
        // while the vector grows.
        const Elem* first;
        Elem* parent;
        Elem** link;
    };
    Elem* head = nullptr;
    std::vector<Pending> pending{{first, parent, &head}};
    while (!pending.empty()) {
        // Taken by value, because the push_back below may move the vector's storage and would
        // leave a reference dangling.
        Pending list = pending.back();
        pending.pop_back();
        Elem** link = list.link;
        // For P1 with children A and B, followed by P2, this pass copies P1 and P2 and queues A's
        // list; the next pass copies A and B and hangs them under the copied P1. A null first list
        // skips the loop and yields null.
        for (const Elem* source = list.first; source; source = source->next) {
            Elem* copy = DocCopyElem(source, list.parent);
            *link = copy;
            link = &copy->next;
            if (source->children) pending.push_back({source->children, copy, &copy->children});
        }
    }
    return head;
}

void DocApplyBodyAttrs(Doc* doc) {
    doc->bgColor = SysBackColor;
    doc->textColor = SysTextColor;
    // A background the attributes no longer name must not stay.
    doc->bgImage = nullptr;
    if (!doc->bodyAttrs) return;
    // A value can be no longer than the attribute text it stands in.
    std::string value(std::strlen(doc->bodyAttrs) + 1, '\0');
    // All three reads share one buffer, so each value must be used before the next attribute is
    // read.
    auto read = [&](const char* name) {
        return HtmlGetAttr(doc->bodyAttrs, TAG_BODY, value.data(), ptrdiff_t(value.size()), name);
    };
    if (read("BGCOLOR")) DocReadColor(value.c_str(), doc->bgColor);
    if (read("TEXT")) DocReadColor(value.c_str(), doc->textColor);
    // An empty BACKGROUND is skipped. The reference is resolved with the Doc's URL and base, which
    // is why DocFromHtmlDoc moves those in first.
    if (read("BACKGROUND") && value[0]) doc->bgImage = ImageGetEntry(value.c_str(), doc->url, doc->baseHref);
}
