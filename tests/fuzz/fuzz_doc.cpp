// What a Doc takes from outside: a page and the page names of a Sitebox.
// The first byte picks which.
// - A page: moved into a Doc it writes the same bytes as the parser's own
//   record did; a copy of its tree is the same tree; its colours are the
//   defaults unless BGCOLOR or TEXT spells '#' and six hexadecimal digits,
//   and then exactly those; it has a background exactly when BACKGROUND names
//   one, the entry of that reference.
// - Page names, one a line (the second byte picks the name type): the new
//   page's number is past every number the names carry within 31 bits, and
//   its name and location are built from that number.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/dm.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/lhtml/writer.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/htmldump.h"
#include "view/services.h"

namespace {

const char* const PAGE_URL = "http://fuzz.example/dir/page.html";

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

int StringSink(void* context, int c) {
    static_cast<std::string*>(context)->push_back(static_cast<char>(c));
    return c;
}

HtmlDoc* Parse(const std::string& page) {
    HtmlMemory memory{page.data(), page.data() + page.size()};
    HtmlDoc* doc = HtmlParse(nullptr, HtmlGetcMemory, &memory);
    doc->url = StrDup(PAGE_URL);
    return doc;
}

// The value of a BODY attribute as the attribute reader finds it.
bool Attr(const char* attrs, const char* name, std::string& value) {
    std::vector<char> buf(std::strlen(attrs) + 1);
    if (!HtmlGetAttr(attrs, TAG_BODY, buf.data(), ptrdiff_t(buf.size()), name)) return false;
    value = buf.data();
    return true;
}

COLOR Expected(const char* attrs, const char* name, COLOR fallback) {
    std::string value;
    if (!attrs || !Attr(attrs, name, value) || value.size() != 7 || value[0] != '#' ||
        value.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return fallback;
    return COLOR(std::strtoul(value.c_str() + 1, nullptr, 16));
}

void CheckPage(const std::string& page) {
    HtmlDoc* parsed = Parse(page);
    std::string direct;
    Check(HtmlWrite(parsed, false, true, StringSink, &direct), "the parser's record writes");
    Doc* doc = DocCreate(PAGE_URL, nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    std::string through;
    Check(DocWriteHtml(doc, false, true, StringSink, &through), "the Doc writes");
    Check(through == direct, "the Doc writes what its page wrote");

    Elem* copy = DocCopyElemTree(doc->root, nullptr);
    Check(HtmlDumpTree(copy) == HtmlDumpTree(doc->root), "a copied tree is the same tree");
    ElemFreeList(copy);

    Check(doc->bgColor == Expected(doc->bodyAttrs, "BGCOLOR", SysBackColor), "background colour");
    Check(doc->textColor == Expected(doc->bodyAttrs, "TEXT", SysTextColor), "text colour");
    std::string background;
    bool named = doc->bodyAttrs && Attr(doc->bodyAttrs, "BACKGROUND", background) && !background.empty();
    Check(named == (doc->bgImage != nullptr), "a background exactly when one is named");
    if (named) {
        std::string url;
        if (!UrlResolveString(background.c_str(), doc->url, doc->baseHref, url)) url = background;
        Check(url == doc->bgImage->url, "the background's entry is of its reference");
    }
    DocClose(doc);
}

void CheckPageNames(const std::string& text, int nameType) {
    std::vector<std::string> names;
    for (size_t start = 0; start <= text.size() && names.size() < 64;) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        names.push_back(line.substr(0, line.find('\0')));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    std::vector<SiteboxPage> pages(names.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i].name = names[i].data();
        pages[i].next = i + 1 < pages.size() ? &pages[i + 1] : nullptr;
    }
    Sitebox site{};
    site.base = const_cast<char*>("http://fuzz.example/site");
    site.nameType = int16_t(nameType);
    site.firstPage = pages.empty() ? nullptr : &pages[0];
    DocPageName result = DocNewPageName(&site);

    bool longNames = nameType != 0;
    const char* prefix = longNames ? "Page" : "page";
    const char* suffix = longNames ? ".html" : ".htm";
    Check(result.name.compare(0, 4, prefix) == 0, "the name's prefix");
    size_t digits = result.name.size() - 4 - std::strlen(suffix);
    Check(result.name.size() > 4 + std::strlen(suffix) &&
              result.name.compare(4 + digits, std::string::npos, suffix) == 0,
          "the name's suffix");
    long long number = std::stoll(result.name.substr(4, digits));
    Check(number >= 1 && number <= 2147483648LL, "a number within 31 bits and one more");
    Check(result.location == "http://fuzz.example/site/" + result.name, "the location");
    Check(result.title.find("(Page " + std::to_string(number) + " in site)") != std::string::npos, "the title");
    for (const std::string& name : names) {
        if (name.compare(0, 4, prefix) != 0 || name.size() < 5 || name[4] < '0' || name[4] > '9') continue;
        size_t end = 4;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
        std::string run = name.substr(4, end - 4);
        size_t lead = run.find_first_not_of('0');
        std::string significant = lead == std::string::npos ? "0" : run.substr(lead);
        if (significant.size() > 10 || std::stoll(significant) > 2147483647LL) continue;
        Check(number > std::stoll(significant), "past every page number");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (KitSetBoxPresenter(QuietBoxes), HtmlInitTables(), true);
    (void)init;
    if (size < 2) return 0;
    std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (data[0] & 1)
        CheckPageNames(rest, data[1] % 3);
    else
        CheckPage(std::string(1, char(data[1])) + rest);
    DocReset();
    return 0;
}
