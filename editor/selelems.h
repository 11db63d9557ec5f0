// Which element the user means: the image, form field or link at a page
// view's selection, or the link around its caret, read from the element-
// marked text of its paragraphs.  Nothing here changes the page; only
// EditSelectLink and the normalising of a bare caret change the view's
// selection.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct PageView;
struct TextPos;
struct VPara;

// One kind of element at the selection: its marker and where it ends, both
// in the text of the selection's start paragraph; null when none was found.
struct SelElemPair {
    char* marker;
    char* end;
};

// Every kind of element at the selection, one pass of EditGetSelElems.  Of
// several elements of one kind the last one scanned stands.
struct SelElems {
    SelElemPair image;       // IMG, ending after its marker
    SelElemPair radio;       // INPUT TYPE=radio, ending after its label
    SelElemPair checkbox;    // INPUT TYPE=checkbox, ending after its label
    SelElemPair text;        // INPUT without TYPE, or TYPE text or password
    SelElemPair textarea;    // TEXTAREA, ending after its end marker
    SelElemPair select;      // SELECT, ending after its end marker
    SelElemPair imageField;  // INPUT TYPE=image
    SelElemPair submit;      // INPUT TYPE=submit
    SelElemPair reset;       // INPUT TYPE=reset
    SelElemPair anchor;      // A with NAME and no HREF, ending after its end marker
    SelElemPair link;        // A with HREF, ending after its end marker
};

// The value of a marker's attribute, read whole (a value is never longer
// than the marker's payload); "" when absent, present then false.  limit
// is the bytes from the marker to its text's end.
std::string EditMarkerAttr(const char* marker, const char* name, size_t limit, bool* present = nullptr);

// The first element of the code (an INPUT's TYPE matching the filter, any
// TYPE for a null filter) from the offset of the paragraph on, up to the
// selection end when the paragraph holds it.  A start just after start
// markers that take no position is moved back over them; for a link (code
// 80) the outermost A open at the offset is where the search begins.  The
// filter is matched without case; "Text" also takes an INPUT without TYPE
// or with TYPE password, and "Radio" ends at the field's label end.  1 with
// both outs set when found, else 0.
int EditFindElemInPara(PageView* view, VPara* vpara, int32_t offset, int code, const char* filter, char** marker,
                       char** end);
// The same from the selection's start in its paragraph (the root's first
// paragraph when it has none).  A collapsed selection finds only a link
// (code 80), and is first made to agree with the caret.
int EditFindSelElem(PageView* view, int code, const char* filter, char** marker, char** end);
// The same through every paragraph of the selection: the paragraph that
// holds the element, or null.
VPara* EditFindSelElemAll(PageView* view, int code, const char* filter, char** marker, char** end);
// The end of a radio button's or check box's label, the plain text after
// its marker (p): up to the next marker or the limit, a word the limit cuts
// completed, the blanks at its end left out.
char* EditFieldLabelEnd(char* p, const char* limit);
// Fills the record from the view's selection; a collapsed selection, or one
// without a start paragraph, leaves it empty.
void EditGetSelElems(PageView* view, SelElems* elems);
// 0: no link at the selection; 1: a link, but the selection is not just its
// content; 2: the selection is the link's content (its own markers and the
// style markers at its edges in or out).
int EditSelLinkFit(PageView* view);
// 0: no link; 2: the selection is the whole link already; 1: it was made
// the whole link, from its start marker to after its end marker.
int EditSelectLink(PageView* view);
// 1 when only markers that take no position stand before the position in
// its paragraph (EditPosAtParaStart), or after it (EditPosAtParaEnd).
int EditPosAtParaStart(const TextPos* pos);
int EditPosAtParaEnd(const TextPos* pos);
// 1 when the page is more than one empty paragraph.
int EditPageHasContent(PageView* view);
