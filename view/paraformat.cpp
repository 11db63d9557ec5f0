/*
 * Works out indents, alignment and space above for a paragraph from its style, its element and its
 * parent's results, and pushes the style's font and colour on the way. Parents must be formatted
 * before their children, which ViewFormatAncestors ensures for a single paragraph.
 * ViewSetParaFormat leaves its style pushed and answers the index that ViewPopParaStyle needs to
 * undo it.
 */
#include "view/paraformat.h"

#include <vector>

#include "lib/lhtml/elem.h"
#include "view/geometry.h"
#include "view/inlinetag.h"
#include "view/pageview.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/vpara.h"

namespace {

bool IsList(int code) { return code >= TAG_DL && code <= TAG_UL; }
bool IsItemKind(int code) { return code == TAG_LI || code == TAG_DT || code == TAG_DD; }
bool IsFirstChild(const Elem* e) { return e->parent && e->parent->children == e; }

void SetIndents(VPara* v, int64_t first, int64_t other, int32_t alignment) {
    v->firstIndent = ViewClamp32(first);
    v->otherIndent = ViewClamp32(other);
    v->alignment = alignment;
}

}  // namespace

int ViewPushParaStyle(PageView* view, VPara* vpara) {
    return ViewPushParaStyleIndex(view, vpara->elem ? ViewKindStyle(vpara->elem->code) : STYLE_PARA_NORMAL);
}

// The style's colour decides whether an emphasis is popped along with the font, so the sheet must
// be the same as at the push. The normal style has nothing to pop.
void ViewPopParaStyle(PageView* view, int styleIndex) {
    if (styleIndex == STYLE_PARA_NORMAL || !view->styleSheet) return;
    if (view->styleSheet->para[styleIndex].color) ViewPopEmphasis(view);
    ViewPopFont(view);
}

int ViewSetParaFormat(PageView* view, VPara* v) {
    int s = ViewPushParaStyle(view, v);
    const StyleSheet* sheet = view->styleSheet;
    const Elem* e = v->elem;
    if (!sheet || !e) return s;
    const ParaStyle& style = sheet->para[s];
    int32_t rx = view->resolutionX, ry = view->resolutionY;
    const VPara* parent = v->parent;
    int code = e->code;

    int64_t first = ViewPointsToPixels(style.firstIndent, rx);
    int64_t other = ViewPointsToPixels(style.otherIndent, rx);
    if (!parent) {
        SetIndents(v, first, other, style.alignment);
    } else if (code == TAG_LI || code == TAG_DD || (IsList(code) && parent->elem && IsList(parent->elem->code))) {
        // List indents add to the parent's otherIndent, so nested lists step further in at each
        // level.
        SetIndents(v, ViewPointsToPixels(sheet->listFirstIndent, rx) + int64_t(parent->otherIndent),
                   ViewPointsToPixels(sheet->listOtherIndent, rx) + int64_t(parent->otherIndent), style.alignment);
    } else if (code == TAG_DT) {
        // A term stands half the list's first indent in, halved in whole points: 25 becomes 12
        // before conversion to pixels.
        int64_t indent = ViewPointsToPixels(sheet->listFirstIndent / 2, rx) + int64_t(parent->otherIndent);
        SetIndents(v, indent, indent, style.alignment);
    } else if (parent->firstChild == v && s == STYLE_PARA_NORMAL) {
        SetIndents(v, parent->firstIndent, parent->otherIndent, parent->alignment);
    } else if (parent->firstChild == v) {
        // A styled first child shifts both of the parent's indents by its own otherIndent: 30 on a
        // parent of 20 and 40 gives 50 and 70.
        SetIndents(v, other + parent->firstIndent, other + parent->otherIndent, parent->alignment);
    } else {
        int32_t alignment = style.alignment;
        // Normal text follows a parent that isn't left-aligned; a paragraph with its own style
        // keeps that style's alignment.
        if (s == STYLE_PARA_NORMAL && parent->alignment != STYLE_ALIGN_LEFT) alignment = parent->alignment;
        SetIndents(v, first + parent->otherIndent, other + parent->otherIndent, alignment);
    }

    const Elem* pe = e->parent;
    if (pe && pe->code == TAG_DD) {
        v->spaceAbove = 0;
    } else if (code == TAG_P && ElemIsPreformatted(e) && pe && !IsFirstChild(e)) {
        v->spaceAbove = 0;  // the lines of a preformatted block after its first
    } else if (s != STYLE_PARA_NORMAL || !pe || !IsFirstChild(e)) {
        v->spaceAbove = ViewPointsToPixels(style.spaceBefore, ry);
    } else if (!IsItemKind(pe->code)) {
        // A plain first paragraph takes the space its enclosing block asks for.
        v->spaceAbove = ViewPointsToPixels(sheet->para[ViewKindStyle(pe->code)].spaceBefore, ry);
    } else {
        // The first paragraph of an item: the space of the item in its list.
        bool firstItem = !pe->parent || IsFirstChild(pe);
        v->spaceAbove = ViewPointsToPixels(firstItem ? sheet->listFirstSpace : sheet->listItemSpace, ry);
    }
    // Preformatted lines must all begin in the same column, so this overrides whichever first
    // indent was chosen above.
    if (ElemIsPreformatted(e)) v->firstIndent = v->otherIndent;
    return s;
}

// Climbs to the root, then formats downwards, because each step reads the indents of the parent.
// The style indices are dropped, so the caller must unwind the stacks to an earlier mark.
void ViewFormatAncestors(PageView* view, VPara* vpara) {
    std::vector<VPara*> chain;
    for (VPara* v = vpara; v; v = v->parent) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) ViewSetParaFormat(view, *it);
}
