// The Sitebox manifest "document.qdx" (application/x-pelidoc): its writer,
// its reader, the resolution of the page references it names, and the
// completion that reads a fetched manifest into its Sitebox.
//
// The format is 8-bit text, each line ended by LF (a reader drops a CR
// before an LF):
//
//     pelidoc 1.0
//     graph=KIND                      0 tree, 1 radial
//     nametype=TYPE                   optional for the reader: 2 when absent
//     title=TEXT                      each empty when absent
//     style=NAME
//     template=NAME                   the stationery page
//     Pages:
//     "NAME" Up="NAME" Style="NAME" Title="TEXT" [Type="TYPE" ]1[ LEFT TOP]
//     Ghosts:
//     "NAME" Up="NAME" Style="NAME" Title="TEXT" [Type="TYPE" ]0[ LEFT TOP]
//     Refs:
//     "NAME"
//     <TAB>KIND "TARGET"
//
// One page line for each member, then for each ghost, in page list order
// (the first member is the home page); external pages get none: a link to
// one names its whole URL or path, and reading it makes the page again.
// Type is written only where the name's extension gives another type;
// LEFT and TOP only for a node the user placed.  One link block for each
// member, its links out in list order, the kind the OR of the link's kind
// bits (16 for SITEBOX_LINK_UP_BACK, which no link carries).
//
// The format has no escape: names carry '"' and control bytes
// percent-encoded (SiteboxEncodeName), a page title's '"' is written as
// "'", and a control byte in any value as a blank, which the reader also
// makes of those it meets inside a value, so that a value reads back as it
// was written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/lhtml/ctx.h"
#include "lib/store.h"
#include "sitebox/sitebox.h"

// Writes the whole manifest through the sink; 1, or -1 once the sink failed
// (nothing is sent after that).
int ManifestWrite(Sitebox* box, HtmlSink sink, void* context);
// Sends the text; -1 when the sink failed (the rest is not sent), else 0.
int ManifestPutString(HtmlSink sink, void* context, std::string_view text);
// Formats the text whole (no length limit) and sends it; as ManifestPutString.
int ManifestPrintf(HtmlSink sink, void* context, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Reads the manifest file (a regular file only: a FIFO would block) into
// the Sitebox; with none given, a new one without base is made once the
// header is known good, and given back in made.  1 when read, 0 when the
// file cannot be opened, -1 when its first line is not "pelidoc 1.0" (then
// nothing is touched).  A page line whose numbers do not parse, a link line
// without kind and target, or a file without "Pages:" mark the Sitebox
// SITEBOX_CORRUPTED, and reading goes on.
int ManifestRead(Sitebox* box, const char* path, Sitebox** made = nullptr);
// The same for the manifest's bytes.
int ManifestReadText(Sitebox* box, std::string_view bytes, Sitebox** made = nullptr);

// The character reader of one manifest, with put-back, and what it read
// that is resolved at the end.
struct ManifestReader {
    std::string text;  // every CR before an LF dropped
    size_t at = 0;
    Sitebox* box = nullptr;
    // The Up and Style names of each page line, resolved once every page
    // has been read.
    struct Refs {
        std::string up, style;
    };
    std::unordered_map<const SiteboxPage*, Refs> refs;

    // The next byte (0 to 255), or -1 at the end.
    int Get();
    // Puts back the byte last taken (never after -1).
    void Unget();
    int Peek() const;
    void SkipSpace();
    // Takes the literal as scanf would: a blank in it skips any white space,
    // every other character must come next.  False at the first that does
    // not (that one is left unread).
    bool Match(const char* literal);
    // A signed decimal after white space, held to the 32-bit range.
    bool Number(int32_t* out);
    // One character or more up to the stop character (left unread) or the
    // end; false when there is none.  With blanks, control bytes become blanks.
    bool Value(char stop, std::string* out, bool blanks);
};

// One page line, after its opening quote: the page of its name (made when
// missing), with its title, type, member bit and fixed node; its Up and
// Style names are kept for ManifestResolveRefs.
SiteboxPage* ManifestReadPage(ManifestReader& in);
// One link block, after its opening quote: the links of the block's page to
// its targets (ghosts made for those missing), in the file's order.  The
// page expected is the one after the previous block's (the first at first);
// another name is looked up, and a block of an unknown page adds nothing.
// Answers the page after the block's, or null.
SiteboxPage* ManifestReadRefs(ManifestReader& in, SiteboxPage* expected);
// Turns the Up and Style names read into pages (ghosts for those missing):
// Up referrer and links-in entries, and the mark of a page its Up page
// links to.
void ManifestResolveRefs(ManifestReader& in);

// The completion of the manifest fetch of SiteboxLoad; its context is the
// Sitebox's id.  Answers 1.
int ManifestFetchDone(void* context, StoreId reply);
// A fetched manifest taken into the Sitebox: for a 200 reply its bytes are
// read, the fixed nodes put in place and the graph laid out, and the
// Sitebox marked loaded; or, unreadable, corrupted.  In every case the
// manifest is no longer dirty.  Answers 1.
int ManifestLoadDone(Sitebox* box, StoreReader* reader, const StoredDocInfo* info);
