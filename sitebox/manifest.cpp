/*
 * Turns a Sitebox's pages and links into manifest text and back. Writing walks the page list once
 * for members, once for ghosts and once for the members' links, through a sink whose first failure
 * silences the rest. Reading goes forward through one buffer: header, page lines, link blocks. Up
 * and Style names are only noted on the way and become page pointers at the end, when the pages
 * and links they depend on are there. Names compare exactly during a read, and the file's own name
 * type is set last. The fetch completion uses the same reader, then lays out the graph.
 */
#include "sitebox/manifest.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "lib/xlocal/filesys.h"
#include "sitebox/services.h"

namespace {

// The reader compares these 12 bytes as they stand, line end included, so "pelidoc 1.0" followed
// by a blank is refused.
constexpr char HEADER[] = "pelidoc 1.0\n";
// A node the user placed is kept within this of the origin: a position that
// no graph reaches, so that nothing computed from it can overflow.
constexpr int32_t POSITION_LIMIT = 1000000;

// Takes an int so that Peek's -1 can be passed in: it is no space, which is what stops SkipSpace
// at the end of the text.
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Only the CR directly before an LF goes: "a\r\r\n" becomes "a\r\n", and a CR alone in a line
// stays.
std::string DropCrBeforeLf(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
    return text;
}

bool SameName(const Sitebox* box, const char* a, const std::string& b) {
    return box->nameType == SITEBOX_NAMES_EXACT ? b == a : StrICmp(a, b.c_str()) == 0;
}

// Applied to LEFT and TOP as they are read: 2000000 becomes 1000000, and adding the node size for
// the right and bottom edges stays well inside 32 bits.
int32_t Held(int32_t value) { return value < -POSITION_LIMIT ? -POSITION_LIMIT : value > POSITION_LIMIT ? POSITION_LIMIT : value; }

// The value is a string of its own, copied before the old text is freed, so it may be derived from
// the page being changed.
void Replace(char*& field, const std::string& value) {
    MemFree(field);
    field = StrDup(value.c_str());
}

// Names are encoded before they are looked up: a NUL read would cut them.
SiteboxPage* PageOf(Sitebox* box, const std::string& raw) {
    std::string name = SiteboxEncodeName(raw);
    if (SiteboxPage* page = SiteboxFindPage(box, name.c_str())) return page;
    return SiteboxAddGhost(box, name.c_str());
}

// The header lines up to "Pages:".  Lines it does not know (a "subweb: 1"
// written elsewhere) are passed over.  False when "Pages:" never comes.
bool ReadHeader(ManifestReader& in, int32_t* nameType) {
    Sitebox* box = in.box;
    // A key that does not match takes nothing: the next is tried from the
    // same place.
    auto key = [&in](const char* literal) {
        // Match keeps what it has taken when it fails. "title=" tried on "template=" takes the
        // "t"; without going back, "template=" would then be looked for in "emplate=".
        size_t start = in.at;
        if (in.Match(literal)) return true;
        in.at = start;
        return false;
    };
    for (;;) {
        in.SkipSpace();
        if (in.Peek() < 0) return false;
        std::string value;
        int32_t number;
        if (key("Pages:")) {
            // Goes past the line end, so that the caller finds the first page line's opening
            // quote, or the next section's name, as the next byte.
            in.SkipSpace();
            return true;
        } else if (key("graph=")) {
            // The field is 16 bits wide: 70000 is held to 32767 instead of wrapping. Without a
            // number the kind stays as it was.
            if (in.Number(&number)) box->graphKind = int16_t(number < INT16_MIN ? INT16_MIN : number > INT16_MAX ? INT16_MAX : number);
        } else if (key("nametype=")) {
            // Handed back instead of being set in the box, because the look-ups of the pages and
            // links still to come must be exact.
            if (in.Number(&number)) *nameType = number;
        } else if (key("title=")) {
            if (in.Value('\n', &value, true)) Replace(box->title, value);
        } else if (key("style=")) {
            if (in.Value('\n', &value, true)) Replace(box->style, value);
        } else if (key("template=")) {
            if (in.Value('\n', &value, true)) Replace(box->stationery, value);
        }
        // The rest of the line, or of a line not known.
        while (in.Peek() >= 0 && in.Get() != '\n') {
        }
    }
}

// The writer's sink with its failure, so that nothing is sent after one.
struct Out {
    HtmlSink sink;
    void* context;
    // Never cleared once set, so callers may go on calling Put and Number and test it once at the
    // end.
    bool failed = false;
    void Put(std::string_view text) {
        if (!failed && ManifestPutString(sink, context, text) < 0) failed = true;
    }
    void Number(int32_t value) {
        if (!failed && ManifestPrintf(sink, context, "%d", int(value)) < 0) failed = true;
    }
};

// A value as it can stand in a line: control bytes as blanks, and in quotes
// a '"' as "'".
std::string LineValue(const char* text, bool quoted) {
    // A null text is written as an empty value. The header's values stand without quotes, so a '"'
    // in them is kept.
    std::string out = text ? text : "";
    for (char& c : out) {
        if (IsControl(static_cast<unsigned char>(c))) c = ' ';
        if (quoted && c == '"') c = '\'';
    }
    return out;
}

// A page without an Up or Style page gives an empty name, which the reader takes as none.
std::string NameOf(const SiteboxPage* page) { return page ? SiteboxEncodeName(page->name) : std::string(); }

void PutPage(Out& out, const SiteboxPage* page, int mark) {
    std::string name = NameOf(page);
    out.Put("\"" + name + "\" Up=\"" + NameOf(page->upPage) + "\" Style=\"" + NameOf(page->stylePage) +
            "\" Title=\"" + LineValue(page->title, true) + "\" ");
    // Ghosts too: a ghost's type came from its reply and would be lost.
    const char* type = page->mimeType ? page->mimeType : "";
    if (std::strcmp(type, MimeTypeOfName(name.c_str())) != 0) out.Put("Type=\"" + LineValue(type, true) + "\" ");
    out.Number(mark);
    // The reader tells a placed node by the count of numbers: "1 40 60" is a member fixed at left
    // 40, top 60, while "1" alone is a member left to the layout. Right and bottom are not
    // written, as they follow from the node size.
    if (page->flags & SITEBOX_PAGE_FIXED) {
        out.Put(" ");
        out.Number(page->node.left);
        out.Put(" ");
        out.Number(page->node.top);
    }
    out.Put("\n");
}

// A page that is not external is in exactly one of the two lists, by its member bit.
bool Listed(const SiteboxPage* page, bool member) {
    return !(page->flags & SITEBOX_PAGE_EXTERNAL) && bool(page->flags & SITEBOX_PAGE_MEMBER) == member;
}

}  // namespace

// The cast keeps a byte of 0xFF at 255; as a signed char it would be -1 and look like the end.
int ManifestReader::Get() { return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1; }

// At the end Get does not move, so putting back after a -1 would give the last real byte a second
// time.
void ManifestReader::Unget() {
    if (at > 0) --at;
}

int ManifestReader::Peek() const { return at < text.size() ? static_cast<unsigned char>(text[at]) : -1; }

void ManifestReader::SkipSpace() {
    while (IsSpace(Peek())) ++at;
}

bool ManifestReader::Match(const char* literal) {
    for (const char* p = literal; *p; ++p) {
        // A blank in the literal also matches no white space at all, and a '\n' at its end runs
        // over empty lines to the next text.
        if (IsSpace(static_cast<unsigned char>(*p))) {
            SkipSpace();
            continue;
        }
        int c = Get();
        if (c != static_cast<unsigned char>(*p)) {
            if (c >= 0) Unget();
            return false;
        }
    }
    return true;
}

// On failure the white space and a sign already read stay taken, and the output is untouched.
bool ManifestReader::Number(int32_t* out) {
    SkipSpace();
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') negative = Get() == '-';
    if (Peek() < '0' || Peek() > '9') return false;
    int64_t value = 0;
    while (Peek() >= '0' && Peek() <= '9') {
        value = value * 10 + (Get() - '0');
        // Held at each digit, so no run of digits can overflow the 64 bits. The bound is
        // 2147483648, one above the largest int32_t, so that -2147483648 comes through; without a
        // minus sign it becomes 2147483647 below.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    *out = value > INT32_MAX ? INT32_MAX : int32_t(value);
    return true;
}

bool ManifestReader::Value(char stop, std::string* out, bool blanks) {
    size_t start = at;
    while (at < text.size() && text[at] != stop) ++at;
    // An empty value leaves the output untouched and the stop character unread, so the caller's
    // next Match can still begin with that closing quote.
    if (at == start) return false;
    out->assign(text, start, at - start);
    // Names are read without this, because SiteboxEncodeName percent-encodes their control bytes
    // and a blank would make another name of them.
    if (blanks)
        for (char& c : *out)
            if (IsControl(static_cast<unsigned char>(c))) c = ' ';
    return true;
}

int ManifestPutString(HtmlSink sink, void* context, std::string_view text) {
    for (char c : text)
        if (sink(context, static_cast<unsigned char>(c)) < 0) return -1;
    return 0;
}

int ManifestPrintf(HtmlSink sink, void* context, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up its argument list, so the second, which does the formatting,
    // needs a copy.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    // The size passed counts the terminating NUL, which falls on the one the string already keeps
    // after its last character.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return ManifestPutString(sink, context, text);
}

int ManifestWrite(Sitebox* box, HtmlSink sink, void* context) {
    if (!box || !sink) return -1;
    Out out{sink, context};
    out.Put(HEADER);
    out.Put("graph=");
    out.Number(box->graphKind);
    out.Put("\nnametype=");
    out.Number(box->nameType);
    out.Put("\ntitle=" + LineValue(box->title, false) + "\nstyle=" + LineValue(box->style, false) +
            "\ntemplate=" + LineValue(box->stationery, false) + "\nPages:\n");
    for (const SiteboxPage* page = box->firstPage; page && !out.failed; page = page->next)
        if (Listed(page, true)) PutPage(out, page, 1);
    out.Put("Ghosts:\n");
    for (const SiteboxPage* page = box->firstPage; page && !out.failed; page = page->next)
        if (Listed(page, false)) PutPage(out, page, 0);
    out.Put("Refs:\n");
    for (const SiteboxPage* page = box->firstPage; page && !out.failed; page = page->next) {
        // Ghosts and external pages get no block; links to them are still written, as targets in
        // the members' blocks.
        if (!Listed(page, true)) continue;
        out.Put("\"" + NameOf(page) + "\"\n");
        for (const SiteboxLink* link = page->linksOut; link && !out.failed; link = link->next) {
            out.Put("\t");
            // The up-back mark is written as 16 whatever its bit in the flags: a link with that
            // mark and no kind bits gives 16, and the reader tests for the same 16.
            out.Number((link->flags & SITEBOX_LINK_KINDS) | (link->flags & SITEBOX_LINK_UP_BACK ? 16 : 0));
            out.Put(" \"" + NameOf(link->page) + "\"\n");
        }
    }
    return out.failed ? -1 : 1;
}

SiteboxPage* ManifestReadPage(ManifestReader& in) {
    Sitebox* box = in.box;
    std::string raw, value;
    in.Value('"', &raw, false);
    std::string name = SiteboxEncodeName(raw);
    SiteboxPage* page = SiteboxFindPage(box, name.c_str());
    // A name already in the box, as from a repeated line, updates that page instead of making a
    // second one.
    if (!page) page = SiteboxAddPage(box, name.c_str(), nullptr, nullptr);
    // The matches form a chain: each value stops before its closing quote, and the next literal
    // begins by taking it. An entry in refs is made only for a name that is not empty.
    if (in.Match("\" Up=\"") && in.Value('"', &value, false)) in.refs[page].up = value;
    if (in.Match("\" Style=\"") && in.Value('"', &value, false)) in.refs[page].style = value;
    if (in.Match("\" Title=\"") && in.Value('"', &value, true)) Replace(page->title, value);
    // Without a Type this Match has already taken the title's closing quote and stops at the
    // number; with one, the type's closing quote is still to come. The step after it handles both.
    if (in.Match("\" Type=\"") && in.Value('"', &value, true))
        Replace(page->mimeType, value);
    else
        Replace(page->mimeType, MimeTypeOfName(page->name));
    // The closing quote of the last value read, unless it was taken already.
    if (int c = in.Get(); c != '"' && c >= 0) in.Unget();
    int32_t numbers[3] = {0, 0, 0};
    int count = 0;
    while (count < 3 && in.Number(&numbers[count])) ++count;
    // One number or three are well formed. With none or two the page is kept, not fixed, and the
    // box is marked corrupted: "1 40" is still a member but loses its 40.
    if (count == 3) {
        page->flags |= SITEBOX_PAGE_FIXED;
        page->node.left = Held(numbers[1]);
        page->node.top = Held(numbers[2]);
        page->node.right = page->node.left + SITEBOX_NODE_SIZE;
        page->node.bottom = page->node.top + SITEBOX_NODE_SIZE;
    } else {
        page->flags &= uint16_t(~SITEBOX_PAGE_FIXED);
        if (count != 1) box->flags |= SITEBOX_CORRUPTED;
    }
    // Takes the line end, so that the caller's Peek sees the next line's quote or the next
    // section's name.
    in.SkipSpace();
    // The external flag outweighs the line: such a page does not become a member even where the
    // number says 1.
    if ((numbers[0] & 1) && !(page->flags & SITEBOX_PAGE_EXTERNAL))
        page->flags |= SITEBOX_PAGE_MEMBER;
    else
        page->flags &= uint16_t(~SITEBOX_PAGE_MEMBER);
    return page;
}

SiteboxPage* ManifestReadRefs(ManifestReader& in, SiteboxPage* expected) {
    Sitebox* box = in.box;
    std::string raw;
    in.Value('"', &raw, false);
    std::string name = SiteboxEncodeName(raw);
    // The writer puts the blocks in page order, so the expected page usually fits and spares a
    // search; a null or differently named one falls back to the look-up.
    SiteboxPage* page =
        expected && SameName(box, expected->name, name) ? expected : SiteboxFindPage(box, name.c_str());
    // Links out stand in the file's order, as a scan leaves them in the
    // document's: appended, where new links are otherwise pushed at the head.
    SiteboxLink** tail = page ? &page->linksOut : nullptr;
    while (tail && *tail) tail = &(*tail)->next;
    int c;
    for (;;) {
        // The closing quote of the name before, its line end, then a TAB for
        // one more link.
        c = in.Get();
        if (c == '"') c = in.Get();
        c = in.Get();
        if (c != '\t') break;
        int32_t kind = 0;
        std::string target;
        // A broken link line is given up where parsing stopped, and the loop goes on from that
        // byte.
        if (!(in.Number(&kind) && in.Match(" \"") && in.Value('"', &target, false))) {
            box->flags |= SITEBOX_CORRUPTED;
            continue;
        }
        // The line has been read in full by now, so the links of an unknown page are passed over
        // without losing the place in the text.
        if (!page) continue;
        SiteboxPage* to = PageOf(box, target);
        bool inList = kind & SITEBOX_LINK_IN_LIST, source = kind & SITEBOX_LINK_SOURCE;
        bool back = kind & SITEBOX_LINK_BACK, action = kind & SITEBOX_LINK_ACTION, upBack = kind & 16;
        *tail = SiteboxNewLink(to, nullptr, inList, source, back, action, upBack);
        tail = &(*tail)->next;
        // The other half of the link carries the same kinds. It is pushed at the head, so only the
        // links out keep the file's order.
        to->linksIn = SiteboxNewLink(page, to->linksIn, inList, source, back, action, upBack);
    }
    // This byte is normally the next block's opening quote, which the caller takes itself; at the
    // end there is nothing to put back.
    if (c >= 0) in.Unget();
    return page ? page->next : nullptr;
}

void ManifestResolveRefs(ManifestReader& in) {
    Sitebox* box = in.box;
    // Goes by the page list, not by the map, so the order of the referrer entries does not depend
    // on hashing. Ghosts added on the way have no entry in refs and are passed over.
    for (SiteboxPage* page = box->firstPage; page; page = page->next) {
        auto found = in.refs.find(page);
        if (found == in.refs.end()) continue;
        const ManifestReader::Refs& refs = found->second;
        if (!refs.up.empty()) {
            SiteboxPage* up = PageOf(box, refs.up);
            page->upPage = up;
            // Looks through the Up page's links out, so the link blocks must have been read before
            // this runs.
            for (const SiteboxLink* link = up->linksOut; link; link = link->next)
                if (link->page == page) page->flags |= SITEBOX_PAGE_UP_LINKS_HERE;
            up->upReferrers = SiteboxNewLink(page, up->upReferrers, 0, 0, 0, 0, 0);
        }
        if (!refs.style.empty()) {
            SiteboxPage* style = PageOf(box, refs.style);
            page->stylePage = style;
            style->linksIn = SiteboxNewLink(page, style->linksIn, 0, 0, 0, 0, 0);
        }
    }
    // The keys are bare page pointers, and a second call would record each reference twice.
    in.refs.clear();
}

int ManifestReadText(Sitebox* box, std::string_view bytes, Sitebox** made) {
    ManifestReader in;
    in.text = DropCrBeforeLf(bytes);
    // Tested before a box is made or changed; a text shorter than the header fails here too.
    if (in.text.compare(0, sizeof HEADER - 1, HEADER) != 0) return -1;
    in.at = sizeof HEADER - 1;
    if (!box) {
        box = SiteboxNew(nullptr);
        if (made) *made = box;
    }
    in.box = box;
    // Every look-up while reading is exact; the manifest's own name type
    // holds afterwards.
    int32_t nameType = SITEBOX_NAMES_EXACT;
    box->nameType = SITEBOX_NAMES_EXACT;
    if (!ReadHeader(in, &nameType)) {
        // Without its page list it is no Sitebox a save could stand for.
        box->flags |= SITEBOX_CORRUPTED;
    } else {
        while (in.Peek() == '"') {
            in.Get();
            ManifestReadPage(in);
        }
        if (in.Peek() == 'G') {
            in.Match("Ghosts:\n");
            while (in.Peek() == '"') {
                in.Get();
                ManifestReadPage(in);
            }
        }
        in.Match("Refs:\n");
        SiteboxPage* expected = box->firstPage;
        // Each turn takes at least one byte, so the loop ends on any text.
        while (in.Peek() >= 0) {
            in.Get();
            expected = ManifestReadRefs(in, expected);
        }
    }
    // Must come before the name type is set, as it still looks names up exactly. A number out of
    // range then falls back to exact names.
    ManifestResolveRefs(in);
    box->nameType = int16_t(nameType >= SITEBOX_NAMES_SHORT && nameType <= SITEBOX_NAMES_EXACT ? nameType
                                                                                           : SITEBOX_NAMES_EXACT);
    return 1;
}

int ManifestRead(Sitebox* box, const char* path, Sitebox** made) {
    FILE* file = path ? NameOpenRegular(path) : nullptr;
    if (!file) return 0;
    std::string bytes;
    char buffer[8192];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return ManifestReadText(box, bytes, made);
}

int ManifestLoadDone(Sitebox* box, StoreReader* reader, const StoredDocInfo* info) {
    if (!box) return 1;
    if (info && info->status == 200) {
        std::string bytes;
        char buffer[8192];
        for (int32_t n; (n = StoreReaderRead(reader, int32_t(sizeof buffer), buffer)) > 0;) bytes.append(buffer, size_t(n));
        if (ManifestReadText(box, bytes) <= 0) {
            box->flags |= SITEBOX_CORRUPTED;
        } else {
            // The nodes the user placed are put in position first, so that the layout which
            // follows finds them there. The box counts as loaded even when reading marked parts of
            // it corrupted.
            GraphApplyFixedNodes(box);
            GraphRelayout(box);
            box->flags |= SITEBOX_LOADED;
        }
    }
    box->flags &= uint16_t(~SITEBOX_DIRTY);
    return 1;
}

// The context is an id, not a pointer, since the Sitebox may be closed before the reply comes;
// then none is found and only the reader is closed.
int ManifestFetchDone(void* context, StoreId reply) {
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    if (Sitebox* box = SiteboxFindById(uint32_t(reinterpret_cast<uintptr_t>(context))))
        ManifestLoadDone(box, reader, reader ? &info : nullptr);
    StoreClose(reader);
    return 1;
}
