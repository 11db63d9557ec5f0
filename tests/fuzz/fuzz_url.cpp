// Resolves arbitrary links against arbitrary bases, and decodes arbitrary form
// data, the way both arrive from pages and servers: no write or read past a
// buffer, results within their sizes, a network URL that resolution gave is
// its own base (resolved against itself it stays as it is), and encoding the
// decoded list and decoding it again gives the same list; a file: URL of
// this host gives a path without NUL bytes.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/dm.h"
#include "lib/form.h"
#include "lib/url.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

// A heap block of exactly the bytes and a NUL, so the sanitizer sees any
// read beyond them.
struct Text {
    explicit Text(const std::string& s) : bytes(s.begin(), s.end()) { bytes.push_back('\0'); }
    char* get() { return bytes.data(); }
    std::vector<char> bytes;
};

// A scheme name (a letter, then letters, digits, '+', '-', '.') and "://".
bool IsNetworkUrl(const char* s) {
    if (!std::isalpha(static_cast<unsigned char>(*s))) return false;
    const char* p = s + 1;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.') ++p;
    return std::strncmp(p, "://", 3) == 0;
}

bool SameText(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

void ResolveLinks(const uint8_t* data, size_t size) {
    if (size < 2) return;
    size_t out_size = data[0] % 64 + 1;
    if (data[0] & 0x40) out_size += 500;
    size_t frag_size = data[1] % 32 + 1;
    std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::vector<std::string> parts;
    size_t start = 0;
    for (int i = 0; i < 2; ++i) {
        size_t nl = rest.find('\n', start);
        if (nl == std::string::npos) break;
        parts.push_back(rest.substr(start, nl - start));
        start = nl + 1;
    }
    parts.push_back(rest.substr(start));
    while (parts.size() < 3) parts.emplace_back();
    Text link(parts[0]), doc(parts[1]), base(parts[2]);
    bool with_doc = data[1] & 0x40, with_base = data[1] & 0x80;

    std::vector<char> out(out_size), frag(frag_size);
    char* answer = UrlResolve(link.get(), with_doc ? doc.get() : nullptr, with_base ? base.get() : nullptr,
                              out.data(), out.size(), frag.data(), frag.size());
    size_t out_len = strnlen(out.data(), out.size());
    Check(out_len < out.size() && strnlen(frag.data(), frag.size()) < frag.size());
    Check(answer ? answer == out.data() : out_len == 0);
    if (answer && (with_doc || with_base) && IsNetworkUrl(answer)) {
        std::vector<char> again(out.size());
        Check(UrlResolve(answer, answer, nullptr, again.data(), again.size(), nullptr, 0) == again.data());
        Check(std::strcmp(again.data(), answer) == 0);
    }

    // A file: URL of this host becomes a path with no NUL in it, which
    // stays as it is; anything else comes back whole.
    std::string name = UrlFileToName(link.get());
    if (name != link.get()) {
        Check(!name.empty() && name[0] == '/' && name.find('\0') == std::string::npos);
        Check(!UrlFileIsOtherHost(link.get()) && UrlFileToName(name.c_str()) == name);
    }

    // The name utilities on the same text.
    char buf[80] = "";
    (void)NameShortFromUrl(link.get(), buf, sizeof buf, data[0] % 3 - 1);
    Check(strnlen(buf, sizeof buf) < sizeof buf || !NameHasNoFile(link.get()));
    Text valid(parts[0]);
    NameMakeValid(valid.get(), data[1] % 3, false);
    Check(!NameIsInvalid(valid.get(), data[1] % 3, false));
    for (int n = 0; n < 4; ++n) {
        if (NameNthPart(link.get(), n, buf, sizeof buf)) Check(std::strlen(buf) < sizeof buf);
    }
    (void)NameCanonical(link.get(), buf, sizeof buf);
    (void)NameResolveRelative(doc.get(), link.get(), buf, sizeof buf);
}

void DecodeForms(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);  // not NUL-terminated
    for (uint32_t flags : {0u, 1u}) {
        NameValueList* list = FormDecodeQuery(text.data(), text.size(), flags);
        std::vector<char> encoded(3 * size + 8);
        char* got = FormEncodeQuery(list, encoded.data(), encoded.size());
        Check(got != nullptr);
        NameValueList* back = FormDecodeQuery(got, std::strlen(got), flags);
        // A lone empty field (all of it after a NUL) encodes as nothing at all.
        bool lone_empty = list->count == 1 && !list->entries[0].name && !*list->entries[0].value;
        if (lone_empty && back->count == 0) {
            FormFree(back);
            FormFree(list);
            continue;
        }
        Check(back->count == list->count && SameText(back->value, list->value));
        for (int32_t i = 0; i < list->count; ++i) {
            Check(SameText(back->entries[i].name, list->entries[i].name));
            Check(SameText(back->entries[i].value, list->entries[i].value));
        }
        (void)FormGet(list, "q");
        FormFree(back);
        FormFree(list);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (KitSetBoxPresenter(QuietBoxes), true);
    (void)init;
    ResolveLinks(data, size);
    DecodeForms(data, size);
    return 0;
}
