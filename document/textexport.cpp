/*
 * Builds a page's text in memory along two paths and hands the finished string to WriteExport. The
 * plain path, SavePlainText, walks the element tree and collapses white space as it copies. The
 * formatted path starts from the view's layout: SaveFormatPara finds the leaf paragraphs and gives
 * each to FormatPreformatted or to FormatFlowing, which has Tokens cut the text into words, blanks
 * and objects and LineWriter indent, align and end the lines. SaveFieldText draws the objects of
 * the formatted path; the plain path drops them, apart from rules.
 */
#include "document/textexport.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "document/doc.h"
#include "lib/error.h"
#include "lib/lhtml/elemtext.h"
#include "plat/replace.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

constexpr long STRING_NO_WRITE_ACCESS = 425;  // "No write access to %.100s"
constexpr const char* CRLF = "\r\n";
// The rule of the plain export.
constexpr int PLAIN_RULE_DASHES = 49;
constexpr int FIELD_RULE_DASHES = 54;

// Writes the text over the file through a new file renamed into place.
void WriteExport(const char* fileName, const std::string& text) {
    PlatReplacement file;
    if (!fileName || !PlatReplaceBegin(&file, fileName, 0666)) {
        MsgError(STRING_NO_WRITE_ACCESS, fileName ? fileName : "");
        return;
    }
    // A short write abandons the new file, and the short circuit below then skips the commit, so
    // either failure ends in the same single message.
    bool written = std::fwrite(text.data(), 1, text.size(), file.file) == text.size();
    if (!written) PlatReplaceAbandon(&file);
    if (!written || !PlatReplaceCommit(&file)) MsgError(STRING_NO_WRITE_ACCESS, fileName);
}

// The value comes out of the marker's own payload, so a buffer of that length plus a terminator
// holds it. found tells a missing attribute from an empty one, which the returned string cannot.
std::string Attr(const char* marker, size_t limit, const char* name, bool* found = nullptr) {
    size_t payload = ElemPayloadLen(marker);
    std::vector<char> buf(payload + 1);
    bool there = ElemGetAttr(marker, buf.data(), ptrdiff_t(buf.size()), name, limit);
    if (found) *found = there;
    return there ? buf.data() : "";
}

// Tests for these four bytes alone: a form feed or the byte 0xA0 counts as part of a word.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string SaveFieldText(const char* marker, size_t limit) {
    if (!marker || !ElemIsMarker(marker)) return std::string();
    switch (ElemCode(marker)) {
    case TAG_IMG: {
        bool found = false;
        std::string alt = Attr(marker, limit, "ALT", &found);
        // found decides here, not the length: an ALT that is found empty yields an empty string,
        // not "<Image>".
        return found ? alt : "<Image>";
    }
    case TAG_INPUT: {
        std::string type = Attr(marker, limit, "TYPE");
        // Without the cast a byte above 127 could reach tolower as a negative value, which is
        // undefined.
        for (char& c : type) c = char(std::tolower(static_cast<unsigned char>(c)));
        bool found = false;
        if (type == "submit" || type == "reset") {
            std::string value = Attr(marker, limit, "VALUE", &found);
            return "[" + (found ? value : std::string(type == "submit" ? "Submit" : "Reset")) + "]";
        }
        if (type == "radio") return "<>";
        if (type == "checkbox") return "[]";
        if (type == "image") return "[Image]";
        // An input without a TYPE ends here too, because its empty string matches none of the
        // tests above.
        return "[________]";
    }
    case TAG_SELECT: return "[_______]v";
    case TAG_TEXTAREA: return "[________]";
    case TAG_HR: return "\t" + std::string(FIELD_RULE_DASHES, '-');
    default: return std::string();
    }
}

void SaveFiltered() { InternalError("Filtered SaveAs NotYetImplemented"); }

void SavePlainText(PageView* view, const char* fileName) {
    if (!view || !view->doc) return;
    std::string out;
    // Pre-order without recursion.
    for (const Elem* elem = view->doc->root; elem;) {
        if (elem->text && elem->length > 0) {
            bool blank = false;
            size_t limit = size_t(elem->length);
            for (const char* p = elem->text; size_t(p - elem->text) < limit;) {
                size_t left = limit - size_t(p - elem->text);
                size_t step = ElemItemLen(p, left);
                // A zero step would leave p in place and loop forever, so it ends this element's
                // text.
                if (step == 0) break;
                // Markers other than a rule leave blank as it is, so white space on both sides of
                // one still collapses: "a", blank, marker, blank, "b" gives "a b".
                if (ElemIsMarker(p)) {
                    if (ElemCode(p) == TAG_HR) {
                        out += CRLF;
                        out += '\t';
                        out.append(PLAIN_RULE_DASHES, '-');
                        out += CRLF;
                        blank = false;
                    }
                } else if (IsBlank(*p)) {
                    if (!blank) out += ' ';
                    blank = true;
                } else {
                    out += *p;
                    blank = false;
                }
                p += step;
            }
            out += CRLF;
        }
        // Without children the walk climbs to the nearest element that has a next sibling.
        // Climbing past the top makes elem null, which ends the loop.
        if (elem->children) {
            elem = elem->children;
            continue;
        }
        while (elem && !elem->next) elem = elem->parent;
        if (elem) elem = elem->next;
    }
    // A page without a root arrives here with an empty string and is still written, as an empty
    // file.
    WriteExport(fileName, out);
}

namespace {

// One item of a paragraph's flowing text.
struct Token {
    enum Kind { WORD, SPACE, OBJECT } kind;
    std::string text;
    int code = 0;  // an object's tag code
};

std::vector<Token> Tokens(const Elem* elem) {
    std::vector<Token> tokens;
    if (!elem->text) return tokens;
    size_t limit = size_t(elem->length);
    bool inWord = false;
    for (const char* p = elem->text; size_t(p - elem->text) < limit;) {
        size_t left = limit - size_t(p - elem->text);
        size_t step = ElemItemSpan(p, left);
        if (step == 0) break;
        if (ElemIsMarker(p)) {
            if (ElemTakesPosition(p, left)) {
                tokens.push_back({Token::OBJECT, SaveFieldText(p, left), ElemCode(p)});
                inWord = false;
            }
            // Markers that take no position stand inside a word or a blank run.
        } else if (IsBlank(*p)) {
            // A marker that takes no position adds no token, so the blanks before and after it
            // merge into one SPACE here.
            if (tokens.empty() || tokens.back().kind != Token::SPACE) tokens.push_back({Token::SPACE, "", 0});
            inWord = false;
        } else {
            if (!inWord) tokens.push_back({Token::WORD, "", 0});
            // inWord is true only while the last token is a WORD, so back() is the word to extend.
            tokens.back().text += *p;
            inWord = true;
        }
        p += step;
    }
    return tokens;
}

// Both divisions round down: 48 pixels at a resolution of 96 give 48 * 72 / 96 = 36, then 36 / 5 =
// 7 columns. The 64-bit product cannot overflow, and the cap leaves at least 20 of the 80 columns
// for text.
int IndentColumns(int32_t pixels, int32_t resolution) {
    if (resolution <= 0 || pixels <= 0) return 0;
    int columns = int(int64_t(pixels) * 72 / resolution / 5);
    return columns > SAVE_TEXT_MAX_INDENT ? SAVE_TEXT_MAX_INDENT : columns;
}

struct LineWriter {
    LineWriter(std::string& text, int32_t align) : out(text), alignment(align) {}
    std::string& out;
    int32_t alignment;
    size_t indent = 0;
    std::string line;

    void Start(size_t columns) {
        indent = columns;
        line.assign(columns, ' ');
    }
    // The line begins as indent blanks, so it counts as empty until something stands beyond them.
    bool Empty() const { return line.size() <= indent; }
    void End(bool goesOn) {
        while (line.size() > indent && line.back() == ' ') line.pop_back();
        int free = SAVE_TEXT_COLUMNS - int(line.size());
        // A negative value would turn into a huge count in the size_t casts below.
        if (free < 0) free = 0;
        size_t blanks = 0;
        for (size_t i = indent; i < line.size(); ++i) blanks += line[i] == ' ';
        // The last line of a paragraph (goesOn false) stays unstretched, and blanks > 0 keeps the
        // division below from dividing by zero.
        if (alignment == VPARA_ALIGN_JUSTIFY && goesOn && blanks > 0) {
            // With 10 free columns and 4 blanks, each is 2 and more is 2: the first two blanks
            // grow by 3 and the others by 2, which fills the 10.
            size_t each = size_t(free) / blanks, more = size_t(free) % blanks;
            std::string spread = line.substr(0, indent);
            for (size_t i = indent; i < line.size(); ++i) {
                spread += line[i];
                if (line[i] == ' ') {
                    spread.append(each + (more > 0 ? 1 : 0), ' ');
                    if (more > 0) --more;
                }
            }
            out += spread;
        } else if (alignment == VPARA_ALIGN_CENTRE) {
            // The padding goes in front of the indent already in line, so the text is centred
            // between the indent and column 80. An odd free column falls on the right.
            out.append(size_t(free / 2), ' ');
            out += line;
        } else if (alignment == VPARA_ALIGN_RIGHT) {
            out.append(size_t(free), ' ');
            out += line;
        } else {
            out += line;
        }
        out += CRLF;
    }
};

// Trailing blanks do not count as text, so a line followed by nothing else is treated as the last
// one.
bool MoreText(const std::vector<Token>& tokens, size_t from) {
    for (size_t i = from; i < tokens.size(); ++i)
        if (tokens[i].kind != Token::SPACE) return true;
    return false;
}

void FormatPreformatted(std::string& out, const Elem* elem) {
    out += CRLF;
    size_t limit = elem->text ? size_t(elem->length) : 0;
    for (const char* p = elem->text; p && size_t(p - elem->text) < limit;) {
        size_t left = limit - size_t(p - elem->text);
        size_t step = ElemItemSpan(p, left);
        if (step == 0) break;
        if (ElemIsMarker(p)) {
            if (ElemTakesPosition(p, left)) {
                int code = ElemCode(p);
                // SaveFieldText returns "" for a BR, so it leaves just this line break, while a
                // rule gets one on either side.
                if (code == TAG_HR || code == TAG_BR) out += CRLF;
                out += SaveFieldText(p, left);
                if (code == TAG_HR) out += CRLF;
            }
        } else if (*p == '\n') {
            out += CRLF;
        } else {
            out += *p;
        }
        p += step;
    }
    out += CRLF;
}

void FormatFlowing(std::string& out, const VPara* vpara, const PageView* view) {
    const Elem* elem = vpara->elem;
    // The text before this ends with a line break, so this one leaves an empty line between
    // paragraphs.
    out += CRLF;
    std::vector<Token> tokens = Tokens(elem);
    LineWriter w(out, vpara->alignment);
    w.Start(size_t(IndentColumns(vpara->firstIndent, view->resolutionX)));
    size_t other = size_t(IndentColumns(vpara->otherIndent, view->resolutionX));
    auto next = [&](bool goesOn) {
        w.End(goesOn);
        w.Start(other);
    };
    const size_t columns = SAVE_TEXT_COLUMNS;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::SPACE) {
            // From 79 columns on, a blank would leave no room for another character, so the line
            // ends instead. At 78 the blank still goes in, with one column to spare. Blanks at the
            // start of a line are dropped.
            if (w.line.size() > columns - 2) next(MoreText(tokens, i + 1));
            else if (!w.Empty()) w.line += ' ';
            continue;
        }
        if (t.kind == Token::WORD) {
            size_t wordStart = w.line.size();
            for (char c : t.text) {
                if (w.line.size() >= columns) {
                    // A word that began at the indent already has the line to itself, so it is
                    // split at column 80. Otherwise the part written so far moves down: a word
                    // starting after 74 columns takes its first 6 letters along.
                    if (wordStart == w.indent) {
                        next(true);
                    } else {
                        // The part is copied out first because next() writes the line and then
                        // overwrites it.
                        std::string part = w.line.substr(wordStart);
                        w.line.resize(wordStart);
                        next(true);
                        w.line += part;
                    }
                    // Read after next(), which may have changed the indent from the first line's
                    // to the later lines'.
                    wordStart = w.indent;
                }
                w.line += c;
            }
            continue;
        }
        bool rule = t.code == TAG_HR, lineBreak = t.code == TAG_BR;
        std::string text = t.text;
        if (w.Empty() && w.line.size() + text.size() > columns) {
            size_t room = columns - 1 > w.indent ? columns - 1 - w.indent : 0;
            text.resize(std::min(text.size(), room));
        }
        if (rule || lineBreak) {
            w.End(MoreText(tokens, i + 1));
            if (rule) {
                // The rule goes straight to out, past the line's indent and alignment, so the
                // pending line has to be ended first.
                out += text;
                out += CRLF;
            }
            w.Start(other);
            continue;
        }
        if (!w.Empty() && w.line.size() + text.size() > columns) {
            next(true);
            // Objects are moved whole to a new line, and the cut above applied only to an empty
            // line, so the length is tested again here. With no indent, a 90-character ALT is cut
            // to 79.
            if (w.line.size() + text.size() > columns) {
                size_t room = columns - 1 > w.indent ? columns - 1 - w.indent : 0;
                text.resize(std::min(text.size(), room));
            }
        }
        w.line += text;
    }
    if (!w.Empty()) w.End(false);
}

}  // namespace

void SaveFormatPara(std::string& out, const VPara* vpara, const PageView* view) {
    if (!vpara || !view) return;
    // Containers forward to their children, in order, without recursion.
    std::vector<const VPara*> pending{vpara};
    while (!pending.empty()) {
        const VPara* p = pending.back();
        pending.pop_back();
        // A paragraph with children contributes only through them; its own elem is not looked at.
        if (p->firstChild) {
            std::vector<const VPara*> children;
            for (const VPara* c = p->firstChild; c; c = c->next) children.push_back(c);
            // Pushed in reverse, so that the first child is popped first: A, B, C go on as C, B,
            // A.
            pending.insert(pending.end(), children.rbegin(), children.rend());
            continue;
        }
        if (!p->elem) continue;
        if (ElemIsPreformatted(p->elem)) FormatPreformatted(out, p->elem);
        else FormatFlowing(out, p, view);
    }
}

void SaveFormattedText(PageView* view, const char* fileName) {
    if (!view) return;
    std::string out;
    for (const VPara* vpara = view->root; vpara; vpara = vpara->next) SaveFormatPara(out, vpara, view);
    WriteExport(fileName, out);
}
