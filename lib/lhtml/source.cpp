/*
 * Supplies HTML input one byte per call, with -1 for the end; the position is kept in the caller's
 * context, so successive calls continue from there. One source also wraps a plain text stream in
 * PRE tags and escapes it on the way. HtmlParse recognises the string and memory sources and reads
 * their bytes directly, so a change to where either one ends must be made there too.
 */
#include "lib/lhtml/source.h"

#include "lib/error.h"
#include "lib/store.h"

namespace {

constexpr char PreStart[] = "<PRE>";
constexpr char PreEnd[] = "</PRE>";

// States: 0 to 4 the PRE start tag; 5 the stream; 6 to 9 the rest of a
// reference ('#', two digits, ';') with the character in the high byte; 10 to
// 15 the PRE end tag; 16 the end.
constexpr int16_t STREAM = 5, REF = 6, END_TAG = 10, DONE = 16;

}  // namespace

int text2html(void* context) {
    auto* st = static_cast<Text2HtmlState*>(context);
    // The low byte holds the state, the high byte the character being escaped: '<' (60) is stored
    // as 60 * 256 + 6 and comes out as "&#60;".
    int16_t state = static_cast<int16_t>(st->state & 0xFF);
    int held = (st->state >> 8) & 0xFF;
    if (state < STREAM) {
        st->state = static_cast<int16_t>(state + 1);
        return static_cast<unsigned char>(PreStart[state]);
    }
    if (state == STREAM) {
        // A null stream counts as empty, giving "<PRE></PRE>".
        int c = st->stream ? std::getc(st->stream) : EOF;
        if (c == EOF) {
            // The '<' is answered here, so the next call starts at PreEnd[1].
            st->state = END_TAG + 1;
            return PreEnd[0];
        }
        if (c == '&' || c == '<') {
            st->state = static_cast<int16_t>((c << 8) | REF);
            return '&';
        }
        return c;
    }
    if (state >= REF && state < END_TAG) {
        int step = state - REF;
        int next = state + 1 == END_TAG ? STREAM : state + 1;
        st->state = static_cast<int16_t>(next == STREAM ? STREAM : ((held << 8) | next));
        switch (step) {
        case 0: return '#';
        case 1: return '0' + held / 10;
        case 2: return '0' + held % 10;
        default: return ';';
        }
    }
    if (state > END_TAG && state < DONE) {
        st->state = static_cast<int16_t>(state + 1);
        return static_cast<unsigned char>(PreEnd[state - END_TAG]);
    }
    if (state == DONE) return -1;
    InternalError("text2html messed up");
    return -1;
}

int HtmlGetcString(void* context) {
    auto** cursor = static_cast<const char**>(context);
    if (!cursor || !*cursor) {
        // A caller's fault, reported as the failed assertion it is; the parse ends.
        InternalError(!cursor ? "lib/lhtml: assertion failed: ppc != NULL" : "lib/lhtml: assertion failed: *ppc != NULL");
        return -1;
    }
    unsigned char c = static_cast<unsigned char>(**cursor);
    // The cursor stays on the NUL, so later calls answer -1 again.
    if (c == 0) return -1;
    ++*cursor;
    return c;
}

int HtmlGetcFile(void* stream) {
    if (!stream) return -1;
    int c = std::getc(static_cast<FILE*>(stream));
    return c == EOF ? -1 : c;
}

int HtmlGetcMemory(void* context) {
    auto* m = static_cast<HtmlMemory*>(context);
    if (!m || !m->next || m->next >= m->end) return -1;
    // Unsigned, so that byte 0xFF reads as 255 and not as the end.
    return static_cast<unsigned char>(*m->next++);
}

int HtmlGetcStore(void* reader) { return StoreGetc(static_cast<StoreReader*>(reader)); }
