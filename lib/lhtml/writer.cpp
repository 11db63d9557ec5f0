#include "lib/lhtml/writer.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit/mem.h"
#include "lib/error.h"
#include "lib/lhtml/entities.h"
#include "lib/lhtml/tags.h"
#include "lib/memory.h"
#include "lib/strings.h"

namespace {

constexpr int32_t WRAP_COLUMN = 72;
constexpr int32_t WORD_COLUMN = 80;
constexpr size_t MEM_SINK_STEP = 20000;
constexpr char NO_BREAK_SPACE = '\xA0';
const char DefaultPrompt[] = "This is a searchable index. Enter search keywords:";

// The ISO-8859-1 row with the name, or null.
const EntityEntry* Latin1Row(const char* name) {
    if (!name) return nullptr;
    for (const EntityEntry* e = HtmlLatin1EntityTable; e->name; ++e)
        if (std::strcmp(e->name, name) == 0) return e;
    return nullptr;
}

bool EndsWith(const char* s, char c) {
    size_t n = std::strlen(s);
    return n > 0 && s[n - 1] == c;
}

// Text inside a tag: a space past column 72 is no place to break a line there,
// since it may stand in a quoted value.  The reader ends a tag at its first
// '>', quoted or not: a '>' that text made by the program holds is written as
// its reference, so the tag keeps the rest of its text.
bool PutTagText(HtmlCtx* ctx, const char* s, size_t n) {
    uint16_t wrap = ctx->wrap;
    ctx->wrap = 0;
    bool ok = true;
    for (size_t i = 0; ok && i < n && s[i]; ++i)
        ok = s[i] == '>' ? HtmlPuts(ctx, "&gt;") : HtmlPutc(ctx, static_cast<unsigned char>(s[i]));
    ctx->wrap = wrap;
    return ok;
}

bool PutTagText(HtmlCtx* ctx, const char* s) { return PutTagText(ctx, s, std::strlen(s)); }

// Attribute text after a tag name, as it stood: it begins with whatever
// ended the name in the source.
bool PutAttrText(HtmlCtx* ctx, const char* attrs) { return !attrs || PutTagText(ctx, attrs); }

// An attribute value as the attribute reader reads it back: quoted when it
// holds a blank or is empty (or always, when asked), bare when it holds a
// double quote, which a quoted value cannot.  A value with both a blank and a
// double quote, or beginning with one, has no form that reads back the same:
// it is quoted with its double quotes as references.
bool PutValue(HtmlCtx* ctx, const char* value, bool always_quote) {
    bool blank = false, quote = false;
    for (const char* p = value; *p; ++p) {
        blank |= HtmlIsSpace(static_cast<unsigned char>(*p));
        quote |= *p == '"';
    }
    if (quote && !blank && value[0] != '"') return PutTagText(ctx, value);
    if (!quote && !blank && *value && !always_quote) return PutTagText(ctx, value);
    if (!PutTagText(ctx, "\"")) return false;
    for (const char* p = value; *p; ++p)
        if (!(*p == '"' ? PutTagText(ctx, "&#34;") : PutTagText(ctx, p, 1))) return false;
    return PutTagText(ctx, "\"");
}

bool Newline(HtmlCtx* ctx) { return HtmlPuts(ctx, ctx->newline); }

bool IsNameByte(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// The raw text of a SCRIPT or STYLE, kept as an unknown tag's payload after a '>'.
bool IsRawText(const char* payload) { return payload[0] == '>'; }

// Does an unknown tag's payload open a SCRIPT or STYLE?
bool StartsRawText(const char* payload) {
    size_t n = 0;
    while (IsNameByte(static_cast<unsigned char>(payload[n]))) ++n;
    return HtmlRawTextName(payload, n) != nullptr;
}

// Does the node's text begin with raw text, continued from the paragraph
// before?  Notes, which are never written, may stand before it.
bool BeginsWithRawText(const Elem* node) {
    const char* p = node->text;
    size_t limit = p ? ElemTextLimit(node) : 0;
    while (limit > ELEM_MARKER_HEAD && ElemIsMarker(p) && ElemCode(p) == TAG_ERROR) {
        size_t len = ElemItemLen(p, limit);
        p += len;
        limit -= len;
    }
    return limit > ELEM_MARKER_HEAD && ElemIsMarker(p) && ElemCode(p) == TAG_UNKNOWN && ElemPayloadLen(p) > 0 &&
           IsRawText(p + ELEM_MARKER_HEAD);
}

// Is the item at p (len bytes) more raw text or the end tag of the open one?
bool GoesOnWithRawText(const char* p, size_t len) {
    if (len <= ELEM_MARKER_HEAD || !ElemIsMarker(p) || ElemCode(p) != TAG_UNKNOWN) return false;
    return IsRawText(p + ELEM_MARKER_HEAD) || p[ELEM_MARKER_HEAD] == '/';
}

// The end tag of the SCRIPT or STYLE whose start tag's text is open.
bool PutRawTextEnd(HtmlCtx* ctx, const char* open) {
    size_t n = 0;
    while (IsNameByte(static_cast<unsigned char>(open[n]))) ++n;
    return HtmlPuts(ctx, "</") && HtmlPutn(ctx, open, n) && HtmlPutc(ctx, '>');
}

// After a text that leaves raw text open: nothing where the next paragraph
// goes on with it (the two must read back as one), else its end tag, so that
// what follows is not read as more of it.
bool CloseRawText(HtmlCtx* ctx, const Elem* node, bool* joined) {
    *joined = false;
    const char* open = ctx->raw_open;
    if (!open) return true;
    if (node->next && BeginsWithRawText(node->next)) {
        *joined = true;
        return true;
    }
    ctx->raw_open = nullptr;
    return PutRawTextEnd(ctx, open);
}

// An unknown tag as it stood; raw text as its bytes, without wrapping.
bool PutUnknownTag(HtmlCtx* ctx, const char* payload, size_t n) {
    if (n == 0 || !IsRawText(payload))
        return HtmlPutc(ctx, '<') && PutTagText(ctx, payload, n) && HtmlPutc(ctx, '>');
    uint16_t wrap = ctx->wrap;
    ctx->wrap = 0;
    bool ok = true;
    for (size_t i = 1; ok && i < n; ++i) ok = HtmlPutc(ctx, static_cast<unsigned char>(payload[i]));
    ctx->wrap = wrap;
    return ok;
}

// The text HtmlPutChar writes for a character, into buf (16 bytes).
const char* WrittenChar(int c, char* buf) {
    const char* text = HtmlCharText(static_cast<unsigned char>(c));
    if (text && text[0] != '@') {
        std::snprintf(buf, 16, "%s%s", text, text[0] == '&' && !EndsWith(text, ';') ? ";" : "");
    } else if (const EntityEntry* row = c >= 128 || text ? Latin1Row(text) : nullptr) {
        std::snprintf(buf, 16, "&#%03d;", row->code);
    } else {
        buf[0] = static_cast<char>(c);
        buf[1] = '\0';
    }
    return buf;
}

bool IsGeneratedIsindex(const Elem* node) { return node->code == TAG_FORM && (node->flags & ELEM_ISINDEX_FORM); }

// Does the text begin with an anchor's start marker and a blank?  Without
// its paragraph's start tag that anchor would be read as one standing
// between blocks, and the blank after it would be lost.
bool BeginsWithAnchorAndBlank(const Elem* node) {
    size_t limit = ElemTextLimit(node);
    if (limit < ELEM_MARKER_HEAD || !ElemIsMarker(node->text) || ElemCode(node->text) != TAG_A) return false;
    size_t len = ElemItemLen(node->text, limit);
    return len < limit && HtmlIsSpace(static_cast<unsigned char>(node->text[len]));
}

// Does the text write nothing, holding no more than parse-error notes?
bool WritesNothing(const Elem* node) {
    const char* p = node->text;
    size_t limit = ElemTextLimit(node);
    while (limit > 0 && *p) {
        size_t len = ElemItemLen(p, limit);
        if (len < ELEM_MARKER_HEAD || !ElemIsMarker(p) || ElemCode(p) != TAG_ERROR) return false;
        p += len;
        limit -= len;
    }
    return true;
}

// An empty paragraph with nothing to show for it is made again by the reader
// only as the one child of these blocks, and of an item only when no list
// follows it: a list that comes first in an item is what the item holds.
bool ParentMakesEmptyParagraph(const Elem* node) {
    const Elem* parent = node->parent;
    int code = parent->code;
    if (code == TAG_LI || code == TAG_DD || code == TAG_DT)
        return !node->next && !(parent->next && (parent->next->code == TAG_DL || parent->next->code == TAG_OL ||
                                                 parent->next->code == TAG_UL));
    return !node->next && (code == TAG_PRE || code == TAG_ADDRESS || code == TAG_BLOCKQUOTE);
}

// A paragraph needs no start tag when it has none in the source (a line of
// preformatted text) or stands plainly first in a block, unless the reader
// could not tell it was there.
bool HasStartTag(const Elem* node) {
    if (node->code != TAG_P) return HtmlTagByCode(node->code) != nullptr;
    if (node->flags & ELEM_IMPLICIT_P) return false;
    // The rest of a long SCRIPT or STYLE: its text goes on from the paragraph before.
    if (BeginsWithRawText(node)) return false;
    const Elem* parent = node->parent;
    if (node->attributes || !parent || parent->children != node || parent->code < 54 || parent->code > 71)
        return true;
    if (BeginsWithAnchorAndBlank(node)) return true;
    return WritesNothing(node) && !ElemIsPreformatted(node) && !ParentMakesEmptyParagraph(node);
}

bool WriteStartTag(HtmlCtx* ctx, const Elem* node, bool& started) {
    started = HasStartTag(node);
    if (!started) return true;
    if (!HtmlPutc(ctx, '<') || !HtmlPuts(ctx, HtmlTagName(node->code)) || !PutAttrText(ctx, node->attributes) ||
        !HtmlPutc(ctx, '>'))
        return false;
    // Everything after a PLAINTEXT start tag is read as text: no markup may follow.
    if (node->code == TAG_PLAINTEXT) ctx->raw = 1;
    return true;
}

bool WriteEndTag(HtmlCtx* ctx, const Elem* node) {
    if (node->code == TAG_P || IsGeneratedIsindex(node) || ctx->raw || !HtmlIsContainer(node->code)) return true;
    return HtmlPuts(ctx, "</") && HtmlPuts(ctx, HtmlTagName(node->code)) && HtmlPutc(ctx, '>');
}

// The length of what HtmlPutChar writes for each character.
int WrittenWidth(int c) {
    static const auto widths = [] {
        std::array<uint8_t, 256> w{};
        char buf[16];
        for (int b = 0; b < 256; ++b) w[b] = static_cast<uint8_t>(std::strlen(WrittenChar(b, buf)));
        return w;
    }();
    return widths[c & 0xFF];
}

// The width of the word from p: what it is written as, up to white space, the
// end or 80.  With the names of the inline elements open before it, an end
// marker counts as the name it closes is written (or nothing, with none
// open); without them, as the name of the code it carries.
int WordWidth(const char* p, size_t limit, const std::vector<const char*>* names) {
    while (limit > 0 && HtmlIsSpace(static_cast<unsigned char>(*p))) {
        ++p;
        --limit;
    }
    // Names the word itself opens: few fit in 80 columns.
    constexpr size_t OPENED_MAX = 40;
    const char* opened[OPENED_MAX];
    size_t opened_count = 0;
    size_t outer = names ? names->size() : 0;
    int total = 0;
    while (limit > 0 && *p && total < WORD_COLUMN) {
        size_t len = ElemItemLen(p, limit);
        if (ElemIsMarker(p)) {
            if (len < ELEM_MARKER_HEAD) break;
            TagCode code = ElemCode(p);
            const char* name;
            if (code == TAG_ERROR) {
                // A note is never written: it takes no room on the line.
            } else if (code == TAG_END && names) {
                name = opened_count ? opened[--opened_count] : outer ? (*names)[--outer] : nullptr;
                total += name ? static_cast<int>(std::strlen(name)) + 3 : 0;
            } else if (code == TAG_END) {
                name = len > ELEM_MARKER_HEAD ? HtmlTagName(static_cast<unsigned char>(p[ELEM_MARKER_HEAD])) : nullptr;
                total += static_cast<int>(name ? std::strlen(name) : 0) + 5;
            } else {
                name = HtmlTagName(code);
                total += static_cast<int>((name ? std::strlen(name) : 0) + len);
                if (name && HtmlIsContainer(code) && opened_count < OPENED_MAX) opened[opened_count++] = name;
            }
        } else {
            int c = static_cast<unsigned char>(*p);
            if (HtmlIsSpace(c)) break;
            // What the character is written as: a width taken from the byte
            // alone would differ between a page and the same page saved once,
            // where the character table has rewritten its Windows characters.
            total += WrittenWidth(c);
        }
        p += len;
        limit -= len;
    }
    return total;
}

// One node's element-marked text.  Open inline elements are closed by name
// from the stack, whatever code an end marker carries.
//
// Outside preformatted text and TEXTAREA, white space is written as the
// reader reads it back: one blank for a run, none at the start or the end.
// The parse-error notes are not written, so the blanks on both sides of one
// would otherwise stand doubled, or lead or trail the paragraph, and the next
// save would differ from this one.
bool WriteTextItems(HtmlCtx* ctx, const Elem* node, std::vector<const char*>& names) {
    const uint16_t start_wrap = ctx->wrap;
    // LISTING and PLAINTEXT read their text as it stands: it is written so.
    const bool raw_text = ElemIsRawText(node);
    const bool collapsed = !ElemIsPreformatted(node);
    bool in_textarea = false;
    bool written = false;         // something visible of this text is out
    const char* pending = nullptr;  // a blank waiting for the next visible item
    const char* p = node->text;
    size_t limit = ElemTextLimit(node);
    // The blank goes out before the next visible item (at p), as a line
    // break when the word that begins there would pass column 80.
    auto flush = [&](size_t left) {
        const char* blank = pending;
        pending = nullptr;
        if (!blank || !written) return true;
        if (ctx->wrap && ctx->column + WordWidth(p, left, &names) > WORD_COLUMN) return Newline(ctx);
        return HtmlPutChar(ctx, ' ');
    };
    while (limit > 0 && *p) {
        size_t len = ElemItemLen(p, limit);
        bool note = len >= ELEM_MARKER_HEAD && ElemIsMarker(p) && ElemCode(p) == TAG_ERROR;
        if (ctx->raw_open && !note && !GoesOnWithRawText(p, len)) {
            // A raw text the page never ended (the paragraph's close follows
            // it): it ends before anything else is written.
            if (!PutRawTextEnd(ctx, ctx->raw_open)) return false;
            ctx->raw_open = nullptr;
        }
        if (!ElemIsMarker(p)) {
            int c = static_cast<unsigned char>(*p);
            bool ok;
            if (raw_text) {
                ok = HtmlPutc(ctx, c);
            } else if (HtmlIsSpace(c) && collapsed && !in_textarea) {
                if (!pending) pending = p;
                ok = true;
            } else if (HtmlIsSpace(c) && ctx->wrap && ctx->column + WordWidth(p, limit, &names) > WORD_COLUMN) {
                ok = Newline(ctx);
            } else {
                ok = flush(limit) && HtmlPutChar(ctx, c);
            }
            if (!ok) return false;
            written |= !HtmlIsSpace(c) || !collapsed || in_textarea || raw_text;
        } else if (len >= ELEM_MARKER_HEAD && !note) {
            int code = ElemCode(p);
            const char* payload = p + ELEM_MARKER_HEAD;
            size_t n = len - ELEM_MARKER_HEAD;
            const TagEntry* tag = code == TAG_END || code == TAG_UNKNOWN ? nullptr : HtmlTagByCode(code);
            // Only what writes something is visible: an end marker with no
            // open name to close, or a code without a tag, writes nothing.
            bool visible = code == TAG_END ? !names.empty() && !ctx->raw : (code == TAG_UNKNOWN || tag);
            if (code == TAG_END && n && static_cast<unsigned char>(payload[0]) == TAG_TEXTAREA) {
                // Only the TEXTAREA's own end gives the paragraph its wrapping back.
                ctx->wrap = start_wrap;
                in_textarea = false;
            }
            if (visible) {
                // A form control starts a line of its own where a blank (or
                // the start of the text) stands before it, so that the line
                // break reads back as that blank.
                bool control = code == TAG_INPUT || code == TAG_SELECT || code == TAG_OPTION;
                if (control && ctx->column != 0 && ctx->wrap && (pending || !written)) {
                    pending = nullptr;
                    if (!Newline(ctx)) return false;
                }
                if (!flush(limit)) return false;
                written = true;
            }
            if (code == TAG_END) {
                if (visible) {
                    const char* name = names.back();
                    names.pop_back();
                    if (!HtmlPuts(ctx, "</") || !HtmlPuts(ctx, name) || !HtmlPutc(ctx, '>')) return false;
                } else if (ctx->raw && !names.empty()) {
                    // After PLAINTEXT an end is not written, but it closes its name all the same.
                    names.pop_back();
                }
            } else if (code == TAG_UNKNOWN) {
                if (!PutUnknownTag(ctx, payload, n)) return false;
                if (n && StartsRawText(payload))
                    ctx->raw_open = payload;
                else if (n && payload[0] == '/')
                    ctx->raw_open = nullptr;
            } else if (tag) {
                if (code == TAG_TEXTAREA) {
                    ctx->wrap = 0;
                    in_textarea = true;
                }
                if (tag->flags & TAG_CONTAINER) names.push_back(tag->name);
                if (!HtmlPutc(ctx, '<') || !HtmlPuts(ctx, tag->name) || !PutTagText(ctx, payload, n) ||
                    !HtmlPutc(ctx, '>'))
                    return false;
            }
        }
        if (len == 0) break;
        p += len;
        limit -= len;
    }
    return true;
}

bool InListing(const Elem* node) {
    for (; node; node = node->parent)
        if (node->code == TAG_LISTING) return true;
    return false;
}


// Inside LISTING the reader takes no tag but the listing's own end, and reads
// every other '<' as text; but it drops the white space after a '<' and after
// a '/' that follows one, and "</LISTING" with no letter or digit after it
// ends the listing.  After such a '<' a no-break space is written, so the
// listing keeps all its text and reads back as written: the next save writes
// it the same again.  A line of the listing is always followed by a line end.
std::string GuardListingText(const std::string& text) {
    const size_t n = text.size();
    auto space_at = [&](size_t i) { return i >= n || HtmlIsSpace(static_cast<unsigned char>(text[i])); };
    auto ends_listing = [&](size_t i) {
        return i + 7 <= n && StrNICmp(text.data() + i, "LISTING", 7) == 0 &&
               (i + 7 == n || !IsNameByte(static_cast<unsigned char>(text[i + 7])));
    };
    std::string out;
    out.reserve(n + 2);
    for (size_t i = 0; i < n; ++i) {
        out += text[i];
        if (text[i] != '<') continue;
        bool slash = i + 1 < n && text[i + 1] == '/';
        if (space_at(i + 1) || (slash && (space_at(i + 2) || ends_listing(i + 2)))) out += NO_BREAK_SPACE;
    }
    return out;
}

int CaptureSink(void* context, int c) {
    static_cast<std::string*>(context)->push_back(static_cast<char>(c));
    return c & 0xFF;
}

// Text read as it stands takes a line end for the end of its line, whatever
// wrote it (a tag's attribute text, mostly): each is written as the newline
// text, so that the lines read back are written the same again.
std::string RawLines(const std::string& text, const char* newline) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += newline;
    }
    return out;
}

bool WriteText(HtmlCtx* ctx, const Elem* node, std::vector<const char*>& names) {
    if (!ElemIsRawText(node)) return WriteTextItems(ctx, node, names);
    // A line of a listing or of plain text is made whole first, then put in
    // the form it reads back in.  Wrapping is off there, so the bytes go out
    // as they were made.
    std::string made;
    HtmlSink sink = ctx->sink;
    void* sink_context = ctx->sink_context;
    int32_t column = ctx->column;
    ctx->sink = CaptureSink;
    ctx->sink_context = &made;
    WriteTextItems(ctx, node, names);  // the capture takes every byte
    ctx->sink = sink;
    ctx->sink_context = sink_context;
    ctx->column = column;
    std::string lines = RawLines(made, ctx->newline);
    if (InListing(node)) lines = GuardListingText(lines);
    return HtmlPutn(ctx, lines.data(), lines.size());
}

bool Fail(HtmlCtx* ctx) {
    ctx->wrap = 1;
    return false;
}

}  // namespace

bool HtmlPutc(HtmlCtx* ctx, int c) {
    ++ctx->column;
    if (ctx->column > WRAP_COLUMN && c == ' ' && ctx->wrap) {
        const char* nl = ctx->newline;
        c = static_cast<unsigned char>(nl[0]);
        if (nl[0] && nl[1]) {
            if (ctx->sink(ctx->sink_context, c) == -1) return false;
            c = static_cast<unsigned char>(nl[1]);
        }
    }
    if (c == '\n' || c == '\r') ctx->column = 0;
    return ctx->sink(ctx->sink_context, c) != -1;
}

bool HtmlPuts(HtmlCtx* ctx, const char* s) {
    for (; s && *s; ++s)
        if (!HtmlPutc(ctx, static_cast<unsigned char>(*s))) return false;
    return true;
}

bool HtmlPutn(HtmlCtx* ctx, const char* s, size_t n) {
    for (size_t i = 0; i < n && s[i]; ++i)
        if (!HtmlPutc(ctx, static_cast<unsigned char>(s[i]))) return false;
    return true;
}

bool HtmlPutText(HtmlCtx* ctx, const char* s) {
    for (; s && *s; ++s)
        if (!HtmlPutChar(ctx, static_cast<unsigned char>(*s))) return false;
    return true;
}

bool HtmlPutChar(HtmlCtx* ctx, int c) {
    c &= 0xFF;
    // Below 128 only these three have texts (the double quote's is taken away).
    if (c < 128 && c != '&' && c != '<' && c != '>') return HtmlPutc(ctx, c);
    const char* text = HtmlCharText(static_cast<unsigned char>(c));
    if (!text && c < 128) return HtmlPutc(ctx, c);
    if (text && text[0] != '@') {
        char buf[16];
        return HtmlPuts(ctx, WrittenChar(c, buf));
    }
    return HtmlPutNumRef(ctx, c);
}

bool HtmlPutNumRef(HtmlCtx* ctx, int c) {
    c &= 0xFF;
    const EntityEntry* row = Latin1Row(HtmlCharText(static_cast<unsigned char>(c)));
    if (!row) return HtmlPutc(ctx, c);
    char digits[4] = {static_cast<char>('0' + row->code / 100), static_cast<char>('0' + row->code / 10 % 10),
                      static_cast<char>('0' + row->code % 10), 0};
    return HtmlPuts(ctx, "&#") && HtmlPuts(ctx, digits) && HtmlPutc(ctx, ';');
}

char* HtmlCharToEntity(int c, char* buf) {
    c &= 0xFF;
    const char* text = HtmlCharText(static_cast<unsigned char>(c));
    if (!text) {
        buf[0] = static_cast<char>(c);
        buf[1] = '\0';
    } else if (text[0] == '@') {
        const EntityEntry* row = Latin1Row(text);
        if (row) {
            std::snprintf(buf, 16, "&#%d;", row->code);
        } else {
            buf[0] = static_cast<char>(c);
            buf[1] = '\0';
        }
    } else {
        std::snprintf(buf, 16, "%s%s", text, text[0] == '&' && !EndsWith(text, ';') ? ";" : "");
    }
    return buf;
}

void HtmlHostToLatin1(char* s) {
    for (; s && *s; ++s) {
        auto c = static_cast<unsigned char>(*s);
        if (c < 128) continue;
        if (const EntityEntry* row = Latin1Row(HtmlCharText(c))) *s = static_cast<char>(row->code);
    }
}

void HtmlLatin1ToHost(char* s) {
    for (; s && *s; ++s) {
        auto c = static_cast<unsigned char>(*s);
        if (c < 128) continue;
        for (const EntityEntry* e = HtmlLatin1EntityTable; e->name; ++e) {
            if (e->code != c) continue;
            int row = HtmlFindEntity(e->name + 1);
            if (row >= 0) *s = static_cast<char>(HtmlHostCharTable()[row].code);
            break;
        }
    }
}

bool HtmlPutLink(HtmlCtx* ctx, const char* href, const char* rel, const char* title) {
    if (!href) return true;
    if (!HtmlPuts(ctx, "<LINK HREF=") || !PutValue(ctx, href, false) || !HtmlPuts(ctx, " REL=") ||
        !HtmlPuts(ctx, rel))
        return false;
    if (title && (!HtmlPuts(ctx, " TITLE=") || !PutValue(ctx, title, false))) return false;
    return HtmlPutc(ctx, '>') && Newline(ctx);
}

bool HtmlWriteHead(HtmlCtx* ctx, bool force_head) {
    const HtmlDoc* doc = ctx->document;
    if (!HtmlPuts(ctx, "<HTML>")) return false;
    bool links = doc->links && doc->links[0];
    if (force_head || doc->title || doc->style_href || links || doc->up_href || doc->base_href ||
        (doc->flags & HTMLDOC_ISINDEX)) {
        if (!HtmlPuts(ctx, "<HEAD>") || !Newline(ctx)) return false;
        if (doc->title && (!HtmlPuts(ctx, "<TITLE>") || !HtmlPutText(ctx, doc->title) ||
                           !HtmlPuts(ctx, "</TITLE>") || !Newline(ctx)))
            return false;
        if (!HtmlPutLink(ctx, doc->style_href, "STYLE", nullptr) ||
            !HtmlPutLink(ctx, doc->up_href, "UP", doc->up_title))
            return false;
        // The attribute texts the parser keeps are raw: written as they stood.
        for (char** link = doc->links; link && *link; ++link)
            if (!HtmlPuts(ctx, "<LINK ") || !PutTagText(ctx, *link) || !HtmlPutc(ctx, '>') || !Newline(ctx))
                return false;
        // A SCRIPT or STYLE and its raw text stand as they stood, without a
        // line end inside; one whose end tag is missing gets it.
        const char* open = nullptr;
        for (char** item = doc->head_items; item && *item; ++item) {
            bool raw = IsRawText(*item);
            if (open && !raw && **item != '/' && (!PutRawTextEnd(ctx, open) || !Newline(ctx))) return false;
            if (!PutUnknownTag(ctx, *item, std::strlen(*item))) return false;
            open = StartsRawText(*item) ? *item : raw ? open : nullptr;
            if (!open && !Newline(ctx)) return false;
        }
        if (open && (!PutRawTextEnd(ctx, open) || !Newline(ctx))) return false;
        if (doc->base_href || force_head) {
            const char* base = doc->base_href ? doc->base_href : (doc->url ? doc->url : "");
            if (!HtmlPuts(ctx, "<BASE HREF=") || !PutValue(ctx, base, false) || !HtmlPutc(ctx, '>') ||
                !Newline(ctx))
                return false;
        }
        if ((doc->flags & HTMLDOC_ISINDEX) && (!HtmlPuts(ctx, "<ISINDEX") || !PutAttrText(ctx, doc->isindex_attrs) ||
                                               !HtmlPutc(ctx, '>') || !Newline(ctx)))
            return false;
        if (!HtmlPuts(ctx, "</HEAD>")) return false;
    }
    if (!HtmlPuts(ctx, "<BODY") || !PutAttrText(ctx, doc->body_attrs) || !HtmlPutc(ctx, '>')) return false;
    // The refresh period goes first in the body: in the head the reader would
    // take REFRESH for the end of the head.
    if (doc->refresh) {
        char tag[40];
        std::snprintf(tag, sizeof tag, "<REFRESH SECONDS=%d>", static_cast<int>(doc->refresh));
        return HtmlPuts(ctx, tag);
    }
    return true;
}

bool HtmlWriteIsindex(HtmlCtx* ctx, const Elem* form) {
    // The prompt stands between the form's first marker that is no line break
    // and the marker after it.
    const Elem* child = form->children;
    std::string prompt;
    bool found = false;
    if (child && child->text) {
        const char* p = child->text;
        size_t limit = ElemTextLimit(child);
        while (limit > 0 && *p && (!ElemIsMarker(p) || (limit >= ELEM_MARKER_HEAD && ElemCode(p) == TAG_BR))) {
            size_t len = ElemItemLen(p, limit);
            p += len;
            limit -= len;
        }
        if (limit > 0 && *p) {
            found = true;
            size_t len = ElemItemLen(p, limit);
            p += len;
            limit -= len;
            while (limit > 0 && *p && !ElemIsMarker(p)) {
                prompt += *p++;
                --limit;
            }
        }
    }
    bool plain = !found || prompt == DefaultPrompt;
    if (plain && !HtmlPuts(ctx, "<ISINDEX>")) return false;
    if (!plain && (!HtmlPuts(ctx, "<ISINDEX PROMPT=") || !PutValue(ctx, prompt.c_str(), true) || !HtmlPutc(ctx, '>')))
        return false;
    // In preformatted text a line end is a line of text.
    return ElemIsPreformatted(form) || Newline(ctx);
}

int HtmlWordWidth(const char* p, size_t limit) { return WordWidth(p, limit, nullptr); }

bool HtmlWriteElems(HtmlCtx* ctx, const Elem* first) {
    std::vector<const char*> names;  // the inline containers open in the text
    const Elem* node = first;
    while (node) {
        if (IsGeneratedIsindex(node)) {
            // Written as the tag it stands for, unless the head carries it already.
            if (!(ctx->document->flags & HTMLDOC_ISINDEX) && !HtmlWriteIsindex(ctx, node)) return Fail(ctx);
        } else {
            if (node->code == TAG_PRE || node->code == TAG_LISTING || node->code == TAG_PLAINTEXT) ctx->wrap = 0;
            bool started;
            if (!WriteStartTag(ctx, node, started)) return Fail(ctx);
            if (node->children) {
                node = node->children;
                continue;
            }
            if (node->text) {
                if (!WriteText(ctx, node, names)) return Fail(ctx);
                if (!names.empty()) {
                    // Left open, the names would be closed by the end
                    // markers of other paragraphs: they are closed here.
                    InternalError("Nesting level all wonky");
                    for (; !names.empty() && !ctx->raw; names.pop_back())
                        if (!HtmlPuts(ctx, "</") || !HtmlPuts(ctx, names.back()) || !HtmlPutc(ctx, '>'))
                            return Fail(ctx);
                    names.clear();
                }
                bool joined;
                if (!CloseRawText(ctx, node, &joined) || (!joined && !Newline(ctx))) return Fail(ctx);
            } else if (started && ctx->wrap && !Newline(ctx)) {
                return Fail(ctx);
            }
        }
        if (node->next) {
            if (!WriteEndTag(ctx, node)) return Fail(ctx);
            node = node->next;
            continue;
        }
        while (node && !node->next) {
            if (!WriteEndTag(ctx, node)) return Fail(ctx);
            node = node->parent;
        }
        if (!node) break;
        ctx->wrap = !HtmlIsVerbatim(nullptr, node);
        if (!WriteEndTag(ctx, node)) return Fail(ctx);
        node = node->next;
    }
    ctx->wrap = 1;
    return true;
}

bool HtmlWriteComments(HtmlCtx* ctx, char** comments) {
    for (char** c = comments; c && *c; ++c)
        if (!HtmlPuts(ctx, "<!") || !PutTagText(ctx, *c) || !HtmlPutc(ctx, '>') || !Newline(ctx)) return false;
    return true;
}

bool HtmlWriteDoc(HtmlCtx* ctx, bool force_head) {
    ctx->column = 0;
    if (!HtmlWriteComments(ctx, ctx->document->leading_comments) || !HtmlWriteHead(ctx, force_head) ||
        !HtmlWriteElems(ctx, ctx->document->tree))
        return false;
    if (ctx->raw) return true;  // after PLAINTEXT any more would be read as its text
    return HtmlPuts(ctx, "</BODY></HTML>") && Newline(ctx) &&
           HtmlWriteComments(ctx, ctx->document->trailing_comments);
}

bool HtmlWrite(HtmlDoc* doc, bool force_head, bool lf_only, HtmlSink sink, void* sink_context) {
    HtmlInitTables();
    HtmlCtx ctx{};
    ctx.sink = sink;
    ctx.sink_context = sink_context;
    ctx.newline = lf_only ? "\n" : "\r\n";
    ctx.document = doc;
    return HtmlWriteDoc(&ctx, force_head);
}

int HtmlMemSink(void* state, int c) {
    auto* m = static_cast<HtmlMemSinkState*>(state);
    if (m->count + 1 >= m->capacity) {
        // Doubling, by 20000 bytes at the least, keeps a large page linear.
        size_t capacity = m->capacity + (m->capacity > MEM_SINK_STEP ? m->capacity : MEM_SINK_STEP);
        void* grown = xvt_mem_realloc(m->buffer, capacity);
        if (!grown) return -1;
        m->buffer = static_cast<char*>(grown);
        m->capacity = capacity;
    }
    m->buffer[m->count++] = static_cast<char>(c);
    return c & 0xFF;
}

int HtmlFileSink(void* stream, int c) {
    return std::putc(c, static_cast<FILE*>(stream)) == EOF ? -1 : (c & 0xFF);
}

char* HtmlWriteMemory(HtmlDoc* doc, bool force_head) {
    HtmlMemSinkState state{};
    bool ok = HtmlWrite(doc, force_head, false, HtmlMemSink, &state);
    if (!ok) {
        MemFree(state.buffer);
        return nullptr;
    }
    if (!state.buffer) return StrDup("");
    state.buffer[state.count] = '\0';
    return state.buffer;
}

int HtmlWriteFile(HtmlDoc* doc, const char* path, bool force_head) {
    if (!path || !*path) return -2;
    // Saving over a symbolic link saves over the file it names.
    std::string target = path;
    struct stat st;
    bool exists = lstat(path, &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!realpath(path, resolved)) return -2;
        target = resolved;
        exists = stat(resolved, &st) == 0;
    }
    // The new text goes to a fresh file in the same folder, which replaces the
    // old one only once it is whole.
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return -2;
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        close(fd);
        unlink(temp.c_str());
        return -2;
    }
    bool ok = HtmlWrite(doc, force_head, false, HtmlFileSink, stream);
    ok = std::fflush(stream) == 0 && ok;
    ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = std::fclose(stream) == 0 && ok;
    if (ok && rename(temp.c_str(), target.c_str()) == 0) return 1;
    unlink(temp.c_str());
    return 0;
}
