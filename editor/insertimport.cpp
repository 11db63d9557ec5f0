// Element > Import...: images, text files and HTML pages put in at the caret.
#include "editor/insertimport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/edges.h"
#include "editor/insertimage.h"
#include "editor/paratree.h"
#include "editor/runblocks.h"
#include "editor/services.h"
#include "editor/shownviews.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "kit/dm.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/mime.h"
#include "lib/xlocal/names.h"
#include "res/menus.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

std::string Start(int code) {
    EditBufReset();
    EditBufPutStart(code, nullptr);
    return EditBufString();
}
std::string End(int code) {
    EditBufReset();
    EditBufPutEnd(code);
    return EditBufString();
}
// An empty paragraph; put at the caret, it serves as a paragraph break.
std::string ParaBreak() { return Start(TAG_P) + End(TAG_P); }

// Inserts a piece at the caret without undo or re-layout.
bool Put(PageView* view, const std::string& run) {
    // An empty piece is a success: a blank line of a text file needs nothing beyond its paragraph
    // break.
    if (run.empty()) return true;
    // Since this core call leaves out undo and layout, callers put ViewBeforeEdit in front of
    // their pieces and ViewRelayoutEdit and ViewAfterEdit behind them.
    return EditReplaceSelCore(view, run.data(), int32_t(run.size()), 0, 0, 0, 0) != 0;
}

// The import's load context flags: the image copying mode and the full-URL
// switch the chooser's options gave.
int ImagesOf(const ChooserState* state) {
    // Without chooser options the relative mode applies, whereas a state with neither image flag
    // set means no copying.
    if (!state) return SAVE_COPY_RELATIVE;
    switch (state->flags & CHOOSER_IMAGES_MASK) {
    case CHOOSER_IMAGES_ALL: return SAVE_COPY_ALL;
    case CHOOSER_IMAGES_RELATIVE: return SAVE_COPY_RELATIVE;
    default: return SAVE_COPY_NONE;
    }
}

PageView* ContextPageView(LoadContext* context) {
    void* record = LoadContextView(context);
    // The context holds an untyped record, so it is cast after LoadIsPageView has confirmed what
    // it is.
    return record && LoadIsPageView(record) ? static_cast<PageView*>(record) : nullptr;
}

std::string ReadAll(StoreReader* reader) {
    std::string bytes;
    if (!reader) return bytes;
    char block[8192];
    for (;;) {
        int32_t n = StoreReaderRead(reader, int32_t(sizeof block), block);
        // A read error ends the loop just as the end of the data does, and the bytes read so far
        // are kept.
        if (n <= 0) break;
        bytes.append(block, size_t(n));
    }
    return bytes;
}

}  // namespace

int InsertImport(PageView* view) {
    if (!view || !view->doc) return 0;
    EditHeldView held = EditHoldView(view);
    if (PageWinEditRefused(view) || !EditHeldViewStands(view, held)) return 0;
    // The zeroed buffer makes the chooser start with an empty name and leaves room for 500
    // characters and the terminator.
    std::string buffer(501, '\0');
    return ChooserRun(view, STR_IMPORT_TITLE, buffer.data(), int32_t(buffer.size()), CHOOSER_PAGE_IMPORT,
                      InsertImportChosen, view->doc->url);
}

int InsertImportChosen(void* owner, const char* name, ChooserState* state) {
    auto* view = static_cast<PageView*>(owner);
    if (!view || !view->doc || !name || !*name) return 1;
    // The type is judged by the name alone; the file's contents are not looked at here. The return
    // value is 1 however the import went.
    const char* type = MimeTypeOfName(name);
    if (StrIPrefix("image", type)) {
        // An image already in the page's folder is used where it is; one from elsewhere is
        // inserted with copying asked for.
        const bool besidePage = view->doc->url && NameSameDir(name, view->doc->url);
        InsertImageTag(view, 1, name, nullptr, 0, "", besidePage ? 0 : 1, nullptr);
    } else if (StrIPrefix("text", type)) {
        InsertImportText(view, name, state);
    } else {
        EditHeldView held = EditHoldView(view);
        int answer = MsgAsk("Unknown file type", "Yes", "Cancel", nullptr, nullptr, nullptr,
                            "Don't know how to import %.80s.  Import it as text?", name);
        if (answer == 1 && EditHeldViewStands(view, held)) InsertImportText(view, name, state);
    }
    return 1;
}

// A page already open is spliced in at once. Otherwise a load is started, and InsertImportedFile
// finishes the work when the reply arrives, so a 1 from that path means that loading has begun,
// not that the text is in.
int InsertImportText(PageView* view, const char* name, ChooserState* state) {
    if (!view || !view->doc || !name) return 0;
    EditHeldView held = EditHoldView(view);
    // Asked before anything changes, because the import drops the undo lists when it is done.
    int answer = MsgAskIds(0, STR_PROCEED, STR_CANCEL, 0, 0, 0, STR_CANNOT_UNDO);
    if (answer != 1 || !EditHeldViewStands(view, held)) return answer;
    Doc* doc = view->doc;
    // Full URLs are the default; the chooser's switch counts when its options were in use.
    int fullUrls = 1;
    if (state && (state->flags & CHOOSER_OPTIONS_USED)) fullUrls = (state->flags & CHOOSER_FULL_URLS) ? 1 : 0;
    // A local name cannot be made a full URL of a page on a server.
    if (!NameIsUrl(name) && doc->url && NameIsUrl(doc->url)) fullUrls = 0;
    const int images = ImagesOf(state);
    if (Doc* open = DocFindURL(name, nullptr, nullptr)) {
        int done = InsertParsedPage(view, open, images, fullUrls);
        InsertImportDone(view);
        return done;
    }
    Crud* request = SubmitURL(name, view, 0, LOAD_KIND_IMPORT, 0, "Pelicarte File Import");
    if (!request) return 0;
    if (auto* context = static_cast<LoadContext*>(request->context)) {
        // The options travel to the reply in the context's flags. Their bits are cleared first, so
        // that the values the request came with do not mix with these; the other flags are kept.
        context->flags = uint16_t(context->flags & ~(LOAD_IMPORT_IMAGES_MASK | LOAD_IMPORT_FULL_URLS));
        context->flags |= uint16_t((images << LOAD_IMPORT_IMAGES_SHIFT) & LOAD_IMPORT_IMAGES_MASK);
        if (fullUrls) context->flags |= LOAD_IMPORT_FULL_URLS;
    }
    return 1;
}

void InsertImportedFile(LoadContext* context, StoreReader* reader, const StoredDocInfo* info) {
    PageView* view = context ? ContextPageView(context) : nullptr;
    if (!view || !view->doc || !reader || !info) return;
    // Unpacks what InsertImportText stored, with the same mask and shift.
    const int images = (context->flags & LOAD_IMPORT_IMAGES_MASK) >> LOAD_IMPORT_IMAGES_SHIFT;
    const int fullUrls = (context->flags & LOAD_IMPORT_FULL_URLS) ? 1 : 0;
    EditHeldView held = EditHoldView(view);
    if (StrIPrefix("text/html", info->type ? info->type : "")) {
        // A page opened meanwhile is spliced as it stands (a reply read into
        // it would replace its edits); any other is read into a Doc of its
        // own for the splice, closed again afterwards.
        Doc* known = DocFindURL(context->url, nullptr, nullptr);
        Doc* parsed =
            known ? known : LoadReplyToDoc(reader, info, context->url, context->firstUrl, LOAD_KIND_HTML, nullptr, 0);
        if (!parsed) return;
        // Reading the reply may have let the view go; the parsed Doc must still be closed below,
        // so this does not return.
        if (EditHeldViewStands(view, held)) {
            InsertParsedPage(view, parsed, images, fullUrls);
            InsertImportDone(view);
        }
        // A Doc that was already open is left alone, and so is one that has gained a view
        // meanwhile.
        if (parsed != known && !parsed->views) DocClose(parsed);
        return;
    }
    // The answer is the number of the button, so the order of the buttons here and the values of
    // the IMPORT_ constants must agree. Cancel matches none of them.
    int format = MsgAskIds(STR_INSERT_TEXT_FORMAT, STR_PARA_BREAKS, STR_CANCEL, STR_LINE_BREAKS, STR_UNFORMATTED, 0,
                           STR_TEXT_FORMAT_QUESTION);
    if (format != IMPORT_PARA_BREAKS && format != IMPORT_LINE_BREAKS && format != IMPORT_UNFORMATTED) return;
    if (!EditHeldViewStands(view, held)) return;
    std::string bytes = ReadAll(reader);
    InsertTextBytes(view, bytes.data(), bytes.size(), format);
    InsertImportDone(view);
}

bool InsertTextBytes(PageView* view, const char* bytes, size_t length, int format) {
    if (!view || !view->doc) return false;
    Doc* doc = view->doc;
    EditEnsureInsertPoint(view);
    // An insertion point is moved to the caret, with the collapsed flag on its start and not on
    // its end.
    if (view->selection.start.flags & POS_COLLAPSED) {
        view->selection.start = view->selection.end = view->caret;
        view->selection.start.flags |= POS_COLLAPSED;
        view->selection.end.flags &= uint16_t(~POS_COLLAPSED);
    }
    Selection range = view->selection;
    // The paragraph is remembered by its index, not its pointer, because the edits below may
    // rebuild the view's paragraphs; it is looked up again at the end.
    const int32_t startPara = range.start.vpara && range.start.vpara->elem ? range.start.vpara->elem->index : -1;
    const int32_t startOffset = range.start.offset;
    // From here to ViewAfterEdit there is no early return: failures are carried in ok, so that the
    // edit is closed in either case.
    ViewBeforeEdit(doc, &range);

    // The lines as the format makes them; each goes in after a paragraph
    // break, but the first of the one PRE block.
    const bool unformatted = format == IMPORT_UNFORMATTED;
    std::vector<std::string> lines;
    std::string line;
    line.reserve(1000);
    int32_t dropped = 0;
    bool afterEnd = false;
    for (size_t i = 0; i < length; ++i) {
        char c = bytes[i];
        // These two are left out without touching afterEnd, so two line ends with a NUL between
        // them still count as adjacent.
        if (c == '\0' || c == '\x7f') {
            ++dropped;
            continue;
        }
        // CR, LF and the pair CR LF each make one line end.
        if (c == '\r') {
            if (i + 1 < length && bytes[i + 1] == '\n') ++i;
            c = '\n';
        }
        if (c == '\n') {
            // With line breaks, a single line end joins lines by a blank and a second one in a row
            // ends the paragraph: "a\nb\n\nc" gives "a b " and "c". The other formats give "a",
            // "b", "" and "c".
            if (format == IMPORT_LINE_BREAKS && !afterEnd) {
                line += ' ';
            } else {
                lines.push_back(std::move(line));
                line.clear();
            }
            afterEnd = true;
            continue;
        }
        afterEnd = false;
        line += c;
    }
    // A file that ends in a line end adds no empty last line.
    if (!line.empty()) lines.push_back(std::move(line));
    auto broken = [&](size_t i) { return !(unformatted && i == 0); };

    bool ok = true;
    // The PRE block goes in with one empty paragraph, which takes the first line; that is why
    // broken() is false for it.
    if (unformatted) ok = Put(view, Start(TAG_PRE) + Start(TAG_P) + End(TAG_P) + End(TAG_PRE));
    // Put one by one, a line that ends in a blank in front of a blank takes
    // that blank along each time; else all go in as one run, the paragraphs
    // numbered and laid out once, not once a line.
    bool oneRun = true;
    // Both conditions are needed for the slow way: a blank after the selection and a line that
    // ends in one.
    if (EditSpaceAfter(&view->selection) >= 0)
        for (const std::string& l : lines)
            if (!l.empty() && HtmlIsSpace(static_cast<unsigned char>(l.back()))) oneRun = false;
    const std::string paraStart = Start(TAG_P), paraEnd = End(TAG_P);
    if (ok && oneRun && !lines.empty()) {
        std::string run;
        run.reserve(length + lines.size() * (paraStart.size() + paraEnd.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            if (broken(i)) run += paraStart;
            run += lines[i];
            if (broken(i)) run += paraEnd;
        }
        // Inside the one PRE block the lines are paragraphs no tag opens.
        EditPreSplit = unformatted ? 1 : 0;
        ok = Put(view, run);
        // The switch is global, so it is put back whether or not the run went in; otherwise later
        // edits would split in the same way.
        EditPreSplit = 0;
        // The caret after the last line, as putting that line left it.
        const std::string& last = lines.back();
        if (ok && broken(lines.size() - 1) && !last.empty() && view->caret.offset != int32_t(last.size())) {
            // The last line has a paragraph of its own, so its length is the offset of its end.
            // The geometry belonged to the old offset and must be worked out again.
            view->caret.offset = int32_t(last.size());
            view->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
        }
    } else {
        const std::string paraBreak = paraStart + paraEnd;
        // The first failure stops the loop; the lines already put in stay.
        for (size_t i = 0; i < lines.size() && ok; ++i) {
            if (broken(i)) {
                ok = Put(view, paraBreak);
                // Marks the new paragraph of the PRE block as one without a tag of its own, the
                // counterpart of EditPreSplit in the single run.
                if (ok && unformatted && view->caret.vpara && view->caret.vpara->elem)
                    view->caret.vpara->elem->flags |= ELEM_IMPLICIT_P;
            }
            if (ok) ok = Put(view, lines[i]);
        }
    }

    // The range runs from where the import began to the caret.
    Selection after{};
    VPara* startV = startPara >= 0 ? ViewFindVPara(view, nullptr, startPara) : nullptr;
    // Starts as an empty range at the caret, which is what remains when the first paragraph cannot
    // be found again.
    after.start = view->caret;
    if (startV) {
        after.start.vpara = startV;
        // The paragraph may have become shorter than the remembered offset, so the offset is
        // limited to its length.
        after.start.offset = std::min(startOffset, startV->elem ? startV->elem->length : 0);
    }
    after.start.flags = uint16_t((after.start.flags | POS_PARA_VALID) & ~(POS_GEOMETRY_VALID | POS_COLLAPSED));
    after.end = view->caret;
    after.end.flags = uint16_t((after.end.flags | POS_PARA_VALID) & ~(POS_GEOMETRY_VALID | POS_COLLAPSED));
    ViewRelayoutEdit(doc, &after);
    ViewAfterEdit(doc, &after, true);
    if (dropped) xvt_dm_post_note("Some non-printable characters where ignored");
    return ok;
}

int InsertParsedPage(PageView* view, Doc* from, int saveImages, int fullUrls) {
    if (!view || !view->doc || !from) return 0;
    Doc* doc = view->doc;
    EditEnsureInsertPoint(view);
    const Selection& sel = view->selection;
    const bool empty = sel.start.flags & POS_COLLAPSED;
    VPara* caretPara = empty ? view->caret.vpara : sel.start.vpara;
    // The imported elements are linked in behind a whole paragraph, so the caret must be at the
    // end of one. At offset 12 of 12 nothing is needed; at 5 of 12, or with text selected, a
    // paragraph break is put in first.
    if (!caretPara || !caretPara->elem || !empty || view->caret.offset != caretPara->elem->length) {
        const std::string run = ParaBreak();
        EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0);
        caretPara = view->caret.vpara;
    }
    if (!caretPara || !caretPara->elem) return 0;
    Elem* after = caretPara->elem;
    Selection range{};
    range.start = view->caret;
    range.start.vpara = caretPara;
    // The range starts at the end of the paragraph before the import, and stays empty there if
    // nothing is spliced in.
    range.start.offset = after->length;
    range.end = range.start;
    range.start.flags = uint16_t((range.start.flags | POS_PARA_VALID) & ~POS_COLLAPSED);
    range.end.flags = range.start.flags;
    ViewBeforeEdit(doc, &range);

    if (from->root) {
        // The copy is rebased in a Doc of its own, at the imported page's
        // address, so that the page it came from stays as it is.
        Doc* holder = DocCreate(from->url, nullptr, nullptr, nullptr);
        Elem* copy = nullptr;
        if (holder) {
            holder->baseHref = from->baseHref ? StrDup(from->baseHref) : nullptr;
            holder->root = DocCopyElemTree(from->root, nullptr);
            EditRenumberElems(holder);
            SaveRebaseImport(holder, doc->url ? doc->url : "", doc->sitebox, saveImages, fullUrls);
            copy = holder->root;
            // The tree is taken out of the holder before it is closed, so that it does not go with
            // it.
            holder->root = nullptr;
            DocClose(holder);
        }
        if (copy) {
            Elem* last = copy;
            for (Elem* e = copy; e; e = e->next) {
                // The copy's top elements become siblings of the caret's paragraph, so they take
                // its parent; the loop also finds the last of them.
                e->parent = after->parent;
                last = e;
            }
            // This link must be set first: once after->next points to the copy, the elements that
            // used to follow could no longer be reached.
            last->next = after->next;
            after->next = copy;
            // The new elements need their indexes before the view's paragraphs are made, and the
            // lookup of the last paragraph goes by index.
            EditRenumberElems(doc);
            // The last paragraph in document order: down the last children.
            Elem* deepest = last;
            while (deepest->children) {
                Elem* c = deepest->children;
                while (c->next) c = c->next;
                deepest = c;
            }
            VPara* lastV = CreateVParas(view, after, last);
            if (lastV) {
                VPara* leaf = ViewFindVPara(view, nullptr, deepest->index);
                // Ends the range at the last leaf, or at the last paragraph created when the leaf
                // has none in the view.
                range.end.vpara = leaf ? leaf : lastV;
                range.end.offset = range.end.vpara->elem ? range.end.vpara->elem->length : 0;
            }
        }
    }
    SelDescendToLeaves(&range);
    range.start.flags = uint16_t((range.start.flags | POS_PARA_VALID) & ~(POS_GEOMETRY_VALID | POS_COLLAPSED));
    range.end.flags = uint16_t((range.end.flags | POS_PARA_VALID) & ~(POS_GEOMETRY_VALID | POS_COLLAPSED));
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &range, true);
    DocSetModified(doc, 1);
    TextPos ends[2] = {range.start, range.end};
    // Both ends of the import are handed over with the refresh, and its result is what the caller
    // gets.
    return SiteboxRefreshDocLinks(doc, ends, 2);
}

void InsertImportDone(PageView* view) {
    if (!view || !view->doc) return;
    // The imported pieces were put in without undo records, so older steps would no longer match
    // the text and have to go.
    UndoDropLists(view->doc, UNDO_DROP_UNSAVED);
}
