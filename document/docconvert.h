// Document conversion and deep copy: a parsed page into a Doc and a Doc lent
// to the writer, the head and body of a stationery page copied into a new
// one, element trees copied whole, and the page colours and background
// image taken from the BODY attributes.
#pragma once
#include <cstdint>

#include "document/doc.h"
#include "lib/lhtml/ctx.h"
#include "lib/lhtml/parser.h"

// Fills the Doc from the parsed page: every field of the page moves into the
// Doc (a Doc field replaced is released), the ISINDEX, errors and third flag
// bits are set from the page's, the other flags stay; then the BODY
// attributes are applied.  The record is left owning nothing: its owner frees
// only the record (HtmlDocFree does no more then).  A page without a URL
// leaves the Doc's own: a Doc always has an address.
void DocFromHtmlDoc(Doc* doc, HtmlDoc* html);
// Fills the record with the Doc's own data, shared: it must not be freed
// field by field.
void DocToHtmlDoc(HtmlDoc* html, const Doc* doc);
// Writes the page through the sink as HtmlWrite does; true when all was written.
bool DocWriteHtml(const Doc* doc, bool forceHead, bool lfOnly, HtmlSink sink, void* sinkContext);

// Copies into a new page what a stationery page gives it: the comments, LINK
// and unknown head items, the error lists, the BODY attributes, the ISINDEX
// prompt and flags, the refresh period and a copy of the tree (replacing the
// new page's).  Title, style, Up links, base and Sitebox stay the new page's.
void DocCopyHead(Doc* dst, const Doc* src);
// A new list of copies of every string; null for null.
char** DocCopyStrings(char** list);
// Frees every string of a list and the list; null is ignored.
void DocFreeStrings(char** list);
// A new copy of a 0-terminated list of codes, the 0 included; null for null.
uint16_t* DocCopyWords(const uint16_t* list);

// A copy of a sibling list with all descendants: each node with its length,
// capacity (so typing into the copy need not grow it), node id, block code and
// the parser's two flags (ISINDEX form, implicit P); its text buffer holds
// capacity bytes and a NUL.  The copies' parent is parent.  Works without
// recursion, so neither a long sibling list nor a deep tree can exhaust the
// stack.
Elem* DocCopyElemList(const Elem* first, Elem* parent);
// The copy of a tree inserted into another page: the same copy.
inline Elem* DocCopyElemTree(const Elem* elem, Elem* parent) { return DocCopyElemList(elem, parent); }

// The page colours and background from the BODY attributes: the default
// colours and no background first; a BGCOLOR or TEXT of '#' and six
// hexadecimal digits (red, green, blue) sets that colour, anything else
// leaves the default; a BACKGROUND takes the image cache entry of the
// reference against the page's URL and BASE (one entry per URL; the layout
// asks for its fetch).
void DocApplyBodyAttrs(Doc* doc);
