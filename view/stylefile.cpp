#include "view/stylefile.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kit/font.h"
#include "lib/memory.h"
#include "lib/store.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "view/fontmap.h"
#include "view/viewhost.h"

namespace {

constexpr const char* DEFAULT_NAME = ">> Default <<";
// The underline bit of a font's style as the file writes it.
constexpr uint32_t FILE_UNDERLINE = 0x10;
constexpr int64_t SIZE_MAX_POINTS = 1000;
constexpr int64_t SHORT_MIN = -32768;
constexpr int64_t SHORT_MAX = 32767;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One value a line's text is read into.
struct Field {
    enum Kind { QUOTED, DECIMAL, HEX, TOKEN } kind;
    std::string* text;
    int64_t* number;
    int64_t low, high;
};

Field Quoted(std::string& text) { return {Field::QUOTED, &text, nullptr, 0, 0}; }
Field Token(std::string& text) { return {Field::TOKEN, &text, nullptr, 0, 0}; }
Field Decimal(int64_t& number, int64_t low, int64_t high) { return {Field::DECIMAL, nullptr, &number, low, high}; }
Field Short(int64_t& number) { return Decimal(number, SHORT_MIN, SHORT_MAX); }
Field Hex(int64_t& number) { return {Field::HEX, nullptr, &number, 0, UINT32_MAX}; }

// Reads text by a pattern the way sscanf reads its format, with whole
// strings and checked numbers: a blank skips any white space, '%' reads the
// next field, any other character must stand there.  A quoted field is one
// or more characters up to a '"'; a decimal (optional sign) or hexadecimal
// number (optional "0x") and a token (characters up to white space) skip
// white space first.  A number beyond its range is not read.  A field is
// written only when it is read.
struct ScanResult {
    int read;         // the fields read before the first that could not be, or a character that did not match
    bool outOfRange;  // reading stopped at a number beyond its field's range
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    ScanResult Scan(std::string_view pattern, std::initializer_list<Field> fields) {
        int read = 0;
        const Field* next = fields.begin();
        for (char p : pattern) {
            if (p == ' ') {
                SkipSpace();
            } else if (p == '%') {
                if (next == fields.end() || !Read(*next)) break;
                ++next;
                ++read;
            } else {
                if (at_ == end_ || *at_ != p) break;
                ++at_;
            }
        }
        return {read, outOfRange_};
    }

private:
    void SkipSpace() {
        while (at_ < end_ && IsSpace(*at_)) ++at_;
    }

    bool Read(const Field& f) {
        switch (f.kind) {
        case Field::QUOTED: {
            const char* start = at_;
            while (at_ < end_ && *at_ != '"') ++at_;
            if (at_ == start) return false;
            f.text->assign(start, at_);
            return true;
        }
        case Field::TOKEN: {
            SkipSpace();
            const char* start = at_;
            while (at_ < end_ && !IsSpace(*at_)) ++at_;
            if (at_ == start) return false;
            f.text->assign(start, at_);
            return true;
        }
        case Field::DECIMAL: return ReadNumber(f, 10);
        case Field::HEX: return ReadNumber(f, 16);
        }
        return false;
    }

    // The digit's value in the base, or -1.
    static int Digit(char c, int base) {
        int d = StrHexDigit(c);
        return d >= 0 && d < base ? d : -1;
    }

    bool ReadNumber(const Field& f, int base) {
        SkipSpace();
        bool negative = false;
        if (base == 10 && at_ < end_ && (*at_ == '-' || *at_ == '+')) negative = *at_++ == '-';
        if (base == 16 && end_ - at_ > 2 && at_[0] == '0' && (at_[1] == 'x' || at_[1] == 'X') && Digit(at_[2], 16) >= 0)
            at_ += 2;
        if (at_ == end_ || Digit(*at_, base) < 0) return false;
        // Past 2^32 every field has overflowed: the value stops growing there.
        int64_t value = 0;
        for (int d; at_ < end_ && (d = Digit(*at_, base)) >= 0; ++at_)
            if (value <= UINT32_MAX) value = value * base + d;
        if (negative) value = -value;
        if (value < f.low || value > f.high) {
            outOfRange_ = true;
            return false;
        }
        *f.number = value;
        return true;
    }

    const char* at_;
    const char* end_;
    bool outOfRange_ = false;
};

ScanResult Scan(std::string_view text, std::string_view pattern, std::initializer_list<Field> fields) {
    return Scanner(text).Scan(pattern, fields);
}

uint32_t StyleFromFile(int64_t style) {
    auto bits = static_cast<uint32_t>(style);
    if (bits & FILE_UNDERLINE) bits = (bits | STYLE_EMPH_UNDERLINE) & ~FILE_UNDERLINE;
    return bits;
}

uint32_t StyleToFile(uint32_t bits) {
    if (bits & STYLE_EMPH_UNDERLINE) bits = (bits | FILE_UNDERLINE) & ~STYLE_EMPH_UNDERLINE;
    return bits;
}

void SetFont(FONT_OBJ font, const std::string& family, uint32_t style, int64_t size) {
    xvt_font_set_family(font, family.c_str());
    StyleMapFont(font, &style);
    xvt_font_set_size(font, static_cast<long>(size <= 0 ? 12 : size));
    xvt_font_set_style(font, style);
}

// A colour "-" or none leaves the entry without one.
void SetColor(char*& field, const std::string& color) {
    MemFree(field);
    field = color.empty() || color == "-" ? nullptr : StrDup(color.c_str());
}

void SetUrl(char*& field, const std::string* url) {
    MemFree(field);
    field = url ? StrDup(url->c_str()) : nullptr;
}

bool ReadParaLine(ParaStyle& p, std::string_view rest) {
    std::string family = "times", color;
    int64_t size = 12, style = 0;
    int64_t first = p.firstIndent, other = p.otherIndent, space = p.spaceBefore, align = p.alignment;
    int n = Scan(rest, " \"%\" % 0x% % % % % \"%\"",
                 {Quoted(family), Decimal(size, INT32_MIN, SIZE_MAX_POINTS), Hex(style), Short(first), Short(other),
                  Short(space), Decimal(align, STYLE_ALIGN_LEFT, STYLE_ALIGN_JUSTIFY), Quoted(color)})
                .read;
    p.firstIndent = static_cast<int32_t>(first);
    p.otherIndent = static_cast<int32_t>(other);
    p.spaceBefore = static_cast<int32_t>(space);
    p.alignment = static_cast<int32_t>(align);
    if (!p.font) p.font = xvt_font_create();
    SetFont(p.font, family, StyleFromFile(style), size);
    SetColor(p.color, color);
    return n >= 7;
}

// Three forms: emphasis code, colour, family, size and style (the code is
// kept however much follows); colour and emphasis code; colour, family, size
// and style, where the emphasis code becomes the style number as written.
// A number out of range leaves the entry as it was: read by a later form the
// same text would take another meaning.
bool ReadTypeLine(TypeStyle& t, std::string_view rest) {
    std::string color, family = "courier";
    int64_t emphasis = 0, size = 12, style = 0;
    ScanResult r = Scan(rest, " 0x% \"%\" \"%\" % 0x%",
                        {Hex(emphasis), Quoted(color), Quoted(family), Decimal(size, INT32_MIN, SIZE_MAX_POINTS),
                         Hex(style)});
    int n = r.read;
    if (r.outOfRange) return false;
    if (n == 0) {
        std::string c;
        r = Scan(rest, " \"%\" 0x%", {Quoted(c), Hex(emphasis)});
        if (r.outOfRange) return false;
        if (r.read == 2) {
            color = c;
            n = 2;
        } else {
            r = Scan(rest, " \"%\" \"%\" % 0x%",
                     {Quoted(color), Quoted(family), Decimal(size, INT32_MIN, SIZE_MAX_POINTS), Hex(style)});
            if (r.outOfRange) return false;
            if (r.read > 0) {
                emphasis = style;
                n = r.read + 1;
            }
        }
    }
    if (n > 0) t.emphasis = static_cast<uint32_t>(emphasis);
    SetColor(t.color, color);
    if (n <= 2) {
        xvt_font_destroy(t.font);
        t.font = nullptr;
        return n > 0;
    }
    if (n < 5) return false;
    if (!t.font) t.font = xvt_font_create();
    SetFont(t.font, family, StyleFromFile(style), size);
    return true;
}

bool ReadLevelLine(StyleSheet& sheet, int level, std::string_view rest) {
    BulletStyle& b = sheet.bullets[level];
    SetUrl(b.imageUrl, nullptr);
    b.image = nullptr;
    int64_t numbering = sheet.numbering[level], bullet = b.style;
    std::string url;
    int n = Scan(rest, "% % %", {Decimal(numbering, STYLE_NUMBER_DECIMAL, STYLE_NUMBER_UPPER_ALPHA),
                                 Decimal(bullet, STYLE_BULLET_DISC, STYLE_BULLET_IMAGE), Token(url)})
                .read;
    if (n < 2) return false;
    sheet.numbering[level] = static_cast<int32_t>(numbering);
    b.style = static_cast<int32_t>(bullet);
    if (n == 3) SetUrl(b.imageUrl, &url);
    return true;
}

bool ReadListsLine(StyleSheet& sheet, std::string_view rest) {
    int64_t v[4] = {sheet.listFirstIndent, sheet.listOtherIndent, sheet.listFirstSpace, sheet.listItemSpace};
    int n = Scan(rest, "% % % %", {Short(v[0]), Short(v[1]), Short(v[2]), Short(v[3])}).read;
    sheet.listFirstIndent = static_cast<int32_t>(v[0]);
    sheet.listOtherIndent = static_cast<int32_t>(v[1]);
    sheet.listFirstSpace = static_cast<int32_t>(v[2]);
    sheet.listItemSpace = static_cast<int32_t>(v[3]);
    return n == 4;
}

bool ReadRuleLine(StyleSheet& sheet, std::string_view rest) {
    SetUrl(sheet.ruleImageUrl, nullptr);
    sheet.ruleImage = nullptr;
    int64_t above = sheet.ruleSpaceAbove, below = sheet.ruleSpaceBelow;
    std::string url;
    int n = Scan(rest, "% % %", {Short(above), Short(below), Token(url)}).read;
    sheet.ruleSpaceAbove = static_cast<int32_t>(above);
    sheet.ruleSpaceBelow = static_cast<int32_t>(below);
    if (n == 3) SetUrl(sheet.ruleImageUrl, &url);
    return n >= 2;
}

bool StartsWithExample(std::string_view key) {
    return key.size() >= 7 && StrNICmp(key.data(), "example", 7) == 0;
}

// One line of the file after the header: false when it is bad.
bool ReadLine(StyleSheet& sheet, std::string_view line) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    std::string key(line.substr(0, colon));
    std::string_view rest = line.substr(colon + 1);
    if (int i = StyleFindName(StyleParaKeys, key.c_str()); i >= 0) return ReadParaLine(sheet.para[i], rest);
    if (int i = StyleFindName(StyleTypeKeys, key.c_str()); i >= 0) return ReadTypeLine(sheet.type[i], rest);
    if (StartsWithExample(key)) return true;
    if (int i = StyleFindName(StyleLevelKeys, key.c_str()); i >= 0) return ReadLevelLine(sheet, i, rest);
    if (key == "Lists") return ReadListsLine(sheet, rest);
    if (key == "HR") return ReadRuleLine(sheet, rest);
    return false;
}

// One line of the file, without its LF.
struct Line {
    std::string text;
    bool tooLong = false;  // past STYLE_LINE_MAX bytes: read to its end, its text cut
    bool ended = false;    // an LF ended it, not the end of the file
};

// False at the end of the file.
bool NextLine(FILE* file, Line& line) {
    line.text.clear();
    line.tooLong = false;
    int c = std::getc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        if (line.text.size() < STYLE_LINE_MAX)
            line.text.push_back(static_cast<char>(c));
        else
            line.tooLong = true;
    }
    line.ended = c == '\n';
    return true;
}

bool IsHeader(const Line& line) {
    return line.ended && !line.tooLong && (line.text == "STYLE" || line.text == "STYLE\r");
}

// A family may be longer than any buffer guessed: grow until it fits.
std::string FontFamily(FONT_OBJ font) {
    std::vector<char> buf(256);
    for (;;) {
        xvt_font_get_family(font, buf.data(), static_cast<long>(buf.size()));
        size_t len = std::strlen(buf.data());
        if (len + 1 < buf.size()) return std::string(buf.data(), len);
        buf.resize(buf.size() * 4);
    }
}

// White space would end the URL's field when it is read back.
std::string UrlField(const char* url) {
    std::string out;
    for (const char* p = url; *p; ++p) {
        if (!IsSpace(*p)) {
            out += *p;
            continue;
        }
        char esc[4];
        std::snprintf(esc, sizeof esc, "%%%02X", static_cast<unsigned char>(*p));
        out += esc;
    }
    return out;
}

void WriteFont(StoreWriter* w, FONT_OBJ font) {
    StorePrintf(w, "\"%s\" %ld 0x%lx", FontFamily(font).c_str(), xvt_font_get_size(font),
                static_cast<unsigned long>(StyleToFile(static_cast<uint32_t>(xvt_font_get_style(font)))));
}

void WriteColor(StoreWriter* w, const char* color, const char* after) {
    StorePrintf(w, "\"%s\"%s", color && *color ? color : "-", after);
}

void WriteUrl(StoreWriter* w, const char* url) {
    if (url && *url) StorePrintf(w, " %s", UrlField(url).c_str());
}

void WriteSheet(StoreWriter* w, const StyleSheet& sheet) {
    StorePuts(w, "STYLE\n");
    for (int i = 0; i < STYLE_PARA_COUNT; ++i) {
        const ParaStyle& p = sheet.para[i];
        StorePrintf(w, "%s: ", StyleParaKeys[i]);
        WriteFont(w, p.font);
        StorePrintf(w, " %d %d %d %d ", p.firstIndent, p.otherIndent, p.spaceBefore, p.alignment);
        WriteColor(w, p.color, "\n");
    }
    StorePutc(w, '\n');
    for (int i = 0; i < STYLE_TYPE_COUNT; ++i) {
        const TypeStyle& t = sheet.type[i];
        StorePrintf(w, "%s: ", StyleTypeKeys[i]);
        WriteColor(w, t.color, " ");
        if (t.font)
            WriteFont(w, t.font);
        else
            StorePrintf(w, "0x%lx", static_cast<unsigned long>(t.emphasis));
        StorePutc(w, '\n');
    }
    StorePutc(w, '\n');
    for (int i = 0; i < STYLE_LEVEL_COUNT; ++i) {
        StorePrintf(w, "%d: %d %d", i + 1, sheet.numbering[i], sheet.bullets[i].style);
        WriteUrl(w, sheet.bullets[i].imageUrl);
        StorePutc(w, '\n');
    }
    StorePrintf(w, "Lists: %d %d %d %d\n", sheet.listFirstIndent, sheet.listOtherIndent, sheet.listFirstSpace,
                sheet.listItemSpace);
    StorePrintf(w, "HR: %d %d", sheet.ruleSpaceAbove, sheet.ruleSpaceBelow);
    WriteUrl(w, sheet.ruleImageUrl);
    StorePutc(w, '\n');
}

// Carries one image of the sheet to the target's place; 1 when it stays or
// was copied, else the failed copy's answer.
int Relocate(char*& url, const char* target, const StyleSheet& sheet, int mode, Sitebox* context) {
    if (!url || !*url) return 1;
    std::vector<char> name(std::strlen(url) + std::strlen(target) + 2);
    if (ViewHostGet().saveTargetName(url, target, mode, name.data(), name.size(), context) <= 0) return 1;
    std::string source;
    if (!UrlResolveString(url, sheet.name, nullptr, source)) source = url;
    int copied = ViewHostGet().copyURLToFilePlain(source.c_str(), name.data(), context, nullptr);
    if (copied <= 0) return copied;
    MemFree(url);
    url = StrDup(name.data());
    return 1;
}

}  // namespace

StyleSheet* StyleLoad(const char* name, WINDOW dialog, StyleSheet* sheet, const char* referrer) {
    if (!name) return nullptr;
    if (NameIsUrl(name)) {
        if (!sheet) sheet = StyleCopyAndAppend(name, StyleBuiltIn(), dialog);
        ViewHostGet().loadStyleSheet(sheet, nullptr, referrer);
        return sheet;
    }
    FILE* file = NameOpenRegular(name);
    if (!file) {
        ViewHostGet().msgError(STR_STYLE_CANNOT_OPEN, name);
        return nullptr;
    }
    StyleSheet* read = StyleReadFile(file, name, dialog, sheet);
    std::fclose(file);
    return read;
}

StyleSheet* StyleReadFile(FILE* file, const char* name, WINDOW dialog, StyleSheet* sheet) {
    if (!name) name = "";
    Line line;
    if (!file || !NextLine(file, line) || !IsHeader(line)) {
        ViewHostGet().msgError(STR_STYLE_NONE, name);
        return nullptr;
    }
    if (!sheet) sheet = StyleCopyAndAppend(name, StyleBuiltIn(), dialog);
    bool bad = false;
    while (NextLine(file, line)) {
        if (line.tooLong) {
            bad = true;
            continue;
        }
        // The text ends at a NUL byte, as every field read from it would.
        std::string_view text(line.text.data(), std::strlen(line.text.c_str()));
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (!ReadLine(*sheet, text)) bad = true;
    }
    if (bad) ViewHostGet().msgWarning(STR_STYLE_BAD_FORMAT, name);
    sheet->flags &= ~STYLE_PENDING;
    return sheet;
}

int StyleSave(StoreWriter* writer, const char* target, StyleSheet* sheet, int mode, Sitebox* context) {
    if (!sheet) return 0;
    if (mode != 0 && target) {
        for (BulletStyle& b : sheet->bullets)
            if (int r = Relocate(b.imageUrl, target, *sheet, mode, context); r <= 0) return r;
        if (int r = Relocate(sheet->ruleImageUrl, target, *sheet, mode, context); r <= 0) return r;
    }
    WriteSheet(writer, *sheet);
    if (writer && writer->failed) return 0;
    sheet->flags &= ~STYLE_MODIFIED;
    return 1;
}

int StyleSaveCurrent() {
    StyleSheet* sheet = StyleCurrent;
    std::string target = sheet && sheet->name ? sheet->name : "";
    // The built-in sheet's name "Normal" names no file: read as a path it
    // would write into whatever folder is current.
    if (sheet == StyleBuiltIn() || target.empty() || target == DEFAULT_NAME) {
        std::vector<char> path(PATH_MAX + 1);
        target = StyleDefaultPath(path.data(), path.size()) ? path.data() : "";
    }
    return ViewHostGet().saveStyleSheetToURL(sheet, target.c_str());
}
