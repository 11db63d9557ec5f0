/*
 * Builds growable lists of name and value strings and converts them to and from URL query text.
 * The array grows in FormReserve, through which FormNew and FormAdd go, and FormCopy and
 * FormDecodeQuery build their lists with those two. Encoding runs each string through one bounded
 * Encoder, while decoding splits the raw text at its separators first and unescapes the pieces
 * afterwards. A list owns its strings and its array until FormFree.
 */
#include "lib/form.h"

#include <cstring>
#include <string>

#include "lib/memory.h"
#include "lib/strings.h"

namespace {

constexpr int32_t CHUNK = 8;

// Shared by the FormEncodeQuery calls that pass no buffer: the next such call overwrites the text,
// so a caller must use or copy it first, and must not free it.
char g_encoded[FORM_ENCODE_SIZE];

// Writes into a caller's buffer until it is full; from then on nothing more is
// written and the whole encoding is abandoned.
class Encoder {
public:
    Encoder(char* buf, size_t size) : pos_(buf), end_(buf + size) {}

    void Putc(char c) {
        if (full_) return;
        // Filling the last byte is not yet an overflow; only a further one is. "a=b" with its
        // final NUL thus fits a buffer of 4.
        if (pos_ == end_) {
            full_ = true;
            return;
        }
        *pos_++ = c;
    }

    void Char(char c) {
        static const char HEX_DIGITS[] = "0123456789ABCDEF";
        // Unsigned, because a plain char of 128 or more may be negative and would index outside
        // the digit table. Byte 0xE9 becomes "%E9".
        auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            Putc('+');
        } else if (byte > 32 && byte < 127 && !std::strchr("+&%=?#", c)) {
            Putc(c);
        } else {
            Putc('%');
            Putc(HEX_DIGITS[byte >> 4]);
            Putc(HEX_DIGITS[byte & 15]);
        }
    }

    void Str(const char* s) {
        for (; s && *s && !full_; ++s) Char(*s);
    }

    bool full() const { return full_; }

private:
    char* pos_;
    char* end_;
    bool full_ = false;
};

std::string Decode(const char* p, const char* end) {
    std::string out;
    while (p < end) {
        char c = *p++;
        if (c == '+') {
            c = ' ';
        } else if (c == '%' && end - p >= 2 && StrHexDigit(p[0]) >= 0 && StrHexDigit(p[1]) >= 0) {
            c = static_cast<char>(StrHexDigit(p[0]) * 16 + StrHexDigit(p[1]));
            p += 2;
        }
        out += c;
    }
    return out;
}

int Exact(const char* a, const char* b) { return std::strcmp(a, b); }

}  // namespace

// Only the two strings are set here; the count, the flags and the empty array rely on myalloc's
// zeroed memory.
NameValueList* FormNew(const char* name, const char* value, int32_t capacity) {
    auto* list = static_cast<NameValueList*>(myalloc(sizeof(NameValueList)));
    list->name = StrDup(name);
    list->value = StrDup(value);
    FormReserve(list, capacity > 0 ? capacity : CHUNK);
    return list;
}

bool FormReserve(NameValueList* list, int32_t n) {
    if (!list || n <= list->capacity) return true;
    // Keeps the rounding below from overflowing. It goes up to a multiple of CHUNK: 9 gives (9 +
    // 7) / 8 * 8 = 16.
    if (n > INT32_MAX - CHUNK) return false;
    int32_t capacity = (n + CHUNK - 1) / CHUNK * CHUNK;
    void* grown = myrealloc(list->entries, static_cast<size_t>(capacity) * sizeof(NameValue));
    if (!grown) return false;
    list->entries = static_cast<NameValue*>(grown);
    // Entries past the count are zero, as myalloc would have given them.
    std::memset(list->entries + list->capacity, 0,
                static_cast<size_t>(capacity - list->capacity) * sizeof(NameValue));
    list->capacity = capacity;
    return true;
}

// Null means nothing was added and the list is unchanged, still the caller's to free. Growth may
// move the array, so pointers to entries do not survive a call. A repeated name is appended, and
// FormFind answers the first.
NameValueList* FormAdd(NameValueList* list, const char* name, const char* value) {
    if (!list) return nullptr;
    if (list->count == INT32_MAX || !FormReserve(list, list->count + 1)) return nullptr;
    NameValue& entry = list->entries[list->count++];
    entry.name = StrDup(name);
    entry.value = StrDup(value);
    return list;
}

NameValueList* FormCopy(const NameValueList* list) {
    if (!list) return nullptr;
    NameValueList* copy = FormNew(list->name, list->value, list->capacity);
    for (int32_t i = 0; i < list->count; ++i) {
        FormAdd(copy, list->entries[i].name, list->entries[i].value);
    }
    copy->flags = list->flags;
    return copy;
}

const char* FormFind(const NameValueList* list, const char* name,
                     int (*compare)(const char*, const char*)) {
    if (!list || !name || !compare) return nullptr;
    for (int32_t i = 0; i < list->count; ++i) {
        const NameValue& entry = list->entries[i];
        if (entry.name && compare(entry.name, name) == 0) return entry.value;
    }
    return nullptr;
}

const char* FormGet(const NameValueList* list, const char* name) {
    return FormFind(list, name, Exact);
}

void FormFreeEntries(NameValueList* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) {
        MemFree(list->entries[i].name);
        MemFree(list->entries[i].value);
        // Cleared so that FormFree, which runs this again, does not release the same strings
        // twice. The count stays.
        list->entries[i] = NameValue{nullptr, nullptr};
    }
}

void FormFree(NameValueList* list) {
    if (!list) return;
    FormFreeEntries(list);
    MemFree(list->entries);
    MemFree(list->name);
    MemFree(list->value);
    MemFree(list);
}

char* FormEncodeQuery(const NameValueList* list, char* buf, size_t size) {
    if (!list) return nullptr;
    if (!buf) {
        buf = g_encoded;
        size = sizeof g_encoded;
    }
    Encoder enc(buf, size);
    // With flags zero the list's own value leads, and its '?' is written even when no entries
    // follow.
    if (!list->flags) {
        enc.Str(list->value);
        enc.Putc('?');
    }
    for (int32_t i = 0; i < list->count; ++i) {
        const NameValue& entry = list->entries[i];
        if (i > 0) enc.Putc('&');
        if (entry.name) {
            enc.Str(entry.name);
            enc.Putc('=');
        }
        enc.Str(entry.value);
    }
    enc.Putc('\0');
    return enc.full() ? nullptr : buf;
}

NameValueList* FormDecodeQuery(const char* text, size_t len, uint32_t flags) {
    NameValueList* list = FormNew(nullptr, nullptr, 0);
    list->flags = flags;
    const char* p = text ? text : "";
    const char* end = text ? text + len : p;
    if (!flags) {
        // An escaped "%3F" in the value is not taken for the separator, since the search precedes
        // decoding. Without a '?' the whole text is the value.
        auto* q = static_cast<const char*>(std::memchr(p, '?', static_cast<size_t>(end - p)));
        list->value = StrDup(Decode(p, q ? q : end).c_str());
        p = q ? q + 1 : end;
    }
    while (p < end) {
        auto* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(end - p)));
        const char* stop = amp ? amp : end;
        // The search stops at this field's end, so a later field's '=' is not taken. "a=b=c"
        // splits at the first into "a" and "b=c"; a field without '=' gets a null name, which
        // FormEncodeQuery writes back as the value alone.
        auto* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(stop - p)));
        std::string name = eq ? Decode(p, eq) : std::string();
        std::string value = Decode(eq ? eq + 1 : p, stop);
        if (!FormAdd(list, eq ? name.c_str() : nullptr, value.c_str()) || !amp) break;
        p = amp + 1;
        if (p == end) {
            FormAdd(list, nullptr, "");  // a trailing '&' ends with an empty field
            break;
        }
    }
    return list;
}
