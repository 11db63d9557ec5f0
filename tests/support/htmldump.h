// Compact text forms of parsed pages, for tests that compare trees in tables.
//
// A node is its tag name (or its code as #n), '~' when it is an implicit
// paragraph, '?' when it is a generated ISINDEX form, its attribute text in
// brackets, its text in quotes and its children in parentheses; siblings are
// separated by one space:  UL[ TYPE=a](LI(P"one") LI(P"two <B>bold</B>"))
// In text, start markers are <NAME payload>, end markers </NAME>, comments
// <!payload>, unknown tags <?payload>, parse-error notes {number:NAME} (just
// {number} for code 255), and bytes outside printable ASCII \xNN.
#pragma once
#include <cstddef>
#include <string>

#include "lib/lhtml/ctx.h"
#include "lib/lhtml/elem.h"

struct HtmlDoc;

std::string HtmlDumpText(const char* text, size_t len);
std::string HtmlDumpTree(const Elem* tree);
// The lead and trail error lists as "lead 10:BODY 3:B | trail 12".
std::string HtmlDumpErrors(const HtmlDoc* doc);

// Every field of a document and every node of its tree with its index, code,
// flags, length, capacity, attribute text and text bytes (its NUL included):
// two documents are the same when their dumps are.
std::string HtmlDumpDocument(const HtmlDoc* doc);
// Its lines for one field ("name \"value\"" or "name null") and for one list
// (its name, then a " -" line an item, or "name null").
void HtmlDumpField(std::string& out, const char* name, const char* value);
void HtmlDumpList(std::string& out, const char* name, char** list);

// The text and list fields of a document, in the whole-document dump's order:
// the one list of them that every dump of a document walks.  ERRORS stands
// where the lead and trail error lists go; flags, refresh and the tree follow
// the last field.
struct HtmlDocField {
    enum Kind { TEXT, LIST, ERRORS } kind;
    const char* name;
    char* HtmlDoc::*text;   // for TEXT
    char** HtmlDoc::*list;  // for LIST
    bool written;           // the writer writes it back, so a round trip keeps it
};
extern const HtmlDocField HTML_DOC_FIELDS[];
extern const size_t HTML_DOC_FIELD_COUNT;
// One TEXT or LIST field's lines, as HtmlDumpField and HtmlDumpList write them.
void HtmlDumpDocField(std::string& out, const HtmlDoc* doc, const HtmlDocField& field);

// Parses bytes held in memory; the caller frees the document with HtmlDocFree.
HtmlDoc* HtmlParseBytes(const std::string& page, const char* url = nullptr);
// The same through any source of an HtmlMemory over the bytes (HtmlGetcMemory
// or HtmlGetcByteAtATime); *consumed, when given, is how many bytes it read.
HtmlDoc* HtmlParseBytes(const char* bytes, size_t size, const char* url, HtmlSource source,
                        size_t* consumed = nullptr);

// Over an HtmlMemory as HtmlGetcMemory is, but not that function itself: the
// parser reads through it one byte at a time instead of from the bytes where
// they stand, so the two ways can be compared.
int HtmlGetcByteAtATime(void* memory);
