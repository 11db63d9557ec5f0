// The document store: every reply to a request and every page the library
// makes is a stored document, a body of bytes with a small header, known to
// the rest of the program by its id.  Writers build documents, readers read
// them; the store counts the readers, deletes an uncached document when its
// last reader closes, and keeps finished retrieves in a cache keyed by URL and
// credential.
//
// Bodies live in memory while small and move to a temporary file when they
// grow: a body of unannounced length at its 16385th byte, one whose length was
// announced below 32768 when it outgrows that length, one announced at 32768
// or more at once.  So a peer that announces a length makes the store reserve
// at most 32767 bytes of memory, whatever it announces.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "lib/memory.h"

// A document id: positive and never reused while the program runs; 0 means
// no document.
using StoreId = int32_t;

// The cache key of a document: the id of the credential of the request that
// fetched it (ids of credentials are never reused, so a new credential can
// never match an old entry).  0 means none, and in a lookup: any.
using StoreCacheKey = uint64_t;
constexpr StoreCacheKey STORE_ANY_KEY = 0;

// Flags of a document.
constexpr unsigned STORE_WRITABLE = 0x1;     // a local file the user may write
constexpr unsigned STORE_FROM_SERVER = 0x2;  // the reply came from a Merrowgate server

// A body of this many bytes of capacity or more lives in a temporary file.
constexpr uint32_t STORE_SPILL_SIZE = 32768;

// The header of a reply: what a protocol client fills while it receives one,
// and what StoreOpen reports to a reader.  Times are seconds of the system
// clock (time()), 0 for none.  The texts are not owned: a record filled by
// StoreOpen points into the document, valid while the reader is open.
struct StoredDocInfo {
    int status = 0;
    const char* type = nullptr;  // MIME type; for a 302 the target URL
    uint32_t length = 0;
    uint32_t date = 0;
    uint32_t modified = 0;
    uint32_t expires = 0;
    unsigned flags = 0;
    const char* name = nullptr;  // the X-PeliDoc value, or a local file's mapped name
};

enum StoreStorage { STORE_IN_MEMORY = 0, STORE_IN_FILE = 1, STORE_HEAD_ONLY = 3 };
enum class StoreList { None, Open, Cache };

struct StoreWriter;

// A document.  Made by its writer, on no list until the writer flushes or
// finishes it; then on the open list (waiting for readers) or the cache list.
struct StoredDoc : MemObject {
    // Takes the next id and copies the header (status, length,
    // times, flags bits 0 and 1, the type or "*/*", the name).
    explicit StoredDoc(const StoredDocInfo& info);
    // Unlinks the document and removes its temporary file.
    ~StoredDoc();
    StoredDoc(const StoredDoc&) = delete;
    StoredDoc& operator=(const StoredDoc&) = delete;

    StoreId id;
    int status;
    std::string type;
    uint32_t length;  // the bytes readers see: set again at every flush
    uint32_t date, modified, expires;
    unsigned flags;
    std::optional<std::string> name;
    StoreStorage storage = STORE_IN_MEMORY;
    int32_t readers = 0;
    bool read = false;  // a reader has been closed on it at least once
    unsigned char* buffer = nullptr;  // the body while in memory
    std::string file;                 // the temporary file, "" while there is none
    StoreList list = StoreList::None;
    StoredDoc* next = nullptr;
    std::optional<std::string> cacheUrl;
    StoreCacheKey cacheKey = STORE_ANY_KEY;
    // The writer still appending to it, or null.  A document is never deleted
    // under its writer, even when its last reader of a partial body closes.
    StoreWriter* writer = nullptr;
};

// What readers and writers share.
struct StoreStream : MemObject {
    StoreStream() = default;
    StoreStream(const StoreStream&) = delete;
    StoreStream& operator=(const StoreStream&) = delete;

    bool open = false;
    StoredDoc* doc = nullptr;
    uint32_t position = 0;  // reader: the next byte; writer: the bytes written
    FILE* file = nullptr;   // the temporary file, while this stream uses it
};

// A reader holds one reference on its document.  Constructed closed;
// destroying it closes it.
struct StoreReader : StoreStream {
    StoreReader() = default;
    ~StoreReader();

    // Bytes of a body in a file are taken a block at a time: the bytes from
    // next to end follow position, and the file stands at end's byte.
    static constexpr uint32_t BLOCK = 16384;
    unsigned char* block = nullptr;  // owned, made at the first block
    const unsigned char* blockNext = nullptr;
    const unsigned char* blockEnd = nullptr;
};

// A writer builds one document at a time and holds no reference on it.
// Constructed closed; destroying it abandons what it was writing.
struct StoreWriter : StoreStream {
    StoreWriter() = default;
    ~StoreWriter();

    uint32_t capacity = 0;     // the size reserved for the body
    bool failed = false;       // writing failed: StoreWriterFinish makes the "Out of Resources" page
    bool diskFailure = false;  // ... and the failure was the temporary file's
};

// Documents and the cache.
void StoreDocUnlink(StoredDoc* doc);
void StoreDocLink(StoredDoc* doc, StoreList list);
// Puts the document on the open list unless it is on a list; answers its id.
StoreId StoreDocRelease(StoredDoc* doc);
// Takes the document off its list; deletes it when nobody holds it (no
// readers, no writer), else leaves it on the open list for its last reader.
void StoreDocDrop(StoredDoc* doc);
void StoreDocAddRef(StoredDoc* doc);
// Drops a reader's reference; the last one deletes a document that is not
// cached and has no writer.
void StoreDocUnref(StoredDoc* doc);
// Searches the open list, then the cache; 0 gives null.
StoredDoc* StoreFindById(StoreId id);
// The newest cached document whose URL is exactly this one and, unless the
// key is STORE_ANY_KEY, whose key is this one.
StoredDoc* StoreFindByUrl(const char* url, StoreCacheKey key);
// Files a finished 200 reply in the cache under the URL and key; anything
// else (no URL, another status, an unknown id) is left where it is.  Answers
// the id.
StoreId StoreCacheAdd(StoreId id, const char* url, StoreCacheKey key);
// The id of the newest cached document of the URL and key, or 0.  A
// header-only document counts only when headOnly is set (a HEAD request).
StoreId StoreCacheFind(const char* url, StoreCacheKey key, bool headOnly);
// The flat interface's name of the same routine.
inline constexpr auto& StoreCacheLookup = StoreCacheFind;
// Drops the cached documents of the URL under any key (all of them for
// null); answers how many.  A document with readers waits for its last one.
int StoreFlushUrl(const char* url);
// The flat interface's name of the same routine.
inline constexpr auto& StoreFlush = StoreFlushUrl;
// Drops the cached documents that have been read and whose expiry is before
// the time; a document never read (a prefetched page) does not expire.
void StoreExpireBefore(uint32_t time);
void StoreExpire();
// True when a cached copy of the URL (under any key, with a body) has an
// expiry not before now.
bool StoreIsFresh(const char* url);
// The expires time; else a guess from last-modified and date; else the date.
uint32_t StoreDocExpiry(const StoredDoc* doc);
StoreId StoreDocId(const StoredDoc* doc);

// Readers.
// Attaches to the document with the id (closing what the reader had);
// answers whether it is open.
bool StoreReaderOpenId(StoreReader* reader, StoreId id);
void StoreReaderRewind(StoreReader* reader);
uint32_t StoreReaderRemaining(const StoreReader* reader);
// The next byte where none is read ahead: from memory, or the first of the
// next block of the file; -1 at the end or when not open.
int StoreReaderRefill(StoreReader* reader);
// The next byte (0 to 255), or -1 at the end or when not open.  The parser
// takes a page byte by byte through here: a byte read ahead costs no call.
inline int StoreReaderGetc(StoreReader* reader) {
    if (reader && reader->blockNext < reader->blockEnd) {
        ++reader->position;
        return *reader->blockNext++;
    }
    return StoreReaderRefill(reader);
}
// Up to count bytes into buf; the number read, -1 when not open.
int32_t StoreReaderRead(StoreReader* reader, int32_t count, void* buf);
// The next line without its newline and trailing white space, cut to size - 1
// bytes (the rest of a longer line is skipped); its length, or -1 at the end.
int32_t StoreReaderReadLine(StoreReader* reader, int32_t size, char* buf);
// Copies the rest of the document to the stream; the bytes copied, or -1
// when not open or when fewer were written than read.
int64_t StoreReaderCopyTo(StoreReader* reader, FILE* out);
// The path of a file holding the whole document, moving a body in memory to
// one.  The file is the document's own: read it, never delete it or keep it
// past the document's life.  Null for a header-only document, when not open,
// or when no file can be written ("can't write to disk?").
const char* StoreReaderSpill(StoreReader* reader);
// Closes the reader: releases its file and its reference.
void StoreReaderCloseUser(StoreReader* reader);

// Writers (the protocol clients own one and call these directly).
// Begins a new document (abandoning any earlier one): the status and type,
// dated now.  Answers 1.
int StoreWriterBegin(StoreWriter* writer, int status, const char* type);
// The same from a reply's header, reserving its announced length.
int StoreWriterBeginFrom(StoreWriter* writer, const StoredDocInfo& info);
void StoreWriterReserve(StoreWriter* writer, uint32_t capacity);
// Answers the byte, or -1 when not open or when writing failed.
int StoreWriterPutc(StoreWriter* writer, int byte);
int32_t StoreWriterPuts(StoreWriter* writer, const char* text);
int32_t StoreWriterWrite(StoreWriter* writer, int32_t count, const void* bytes);
int32_t StoreWriterPrintf(StoreWriter* writer, const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t StoreWriterVPrintf(StoreWriter* writer, const char* format, va_list args);
// Reads the stream to its end into the document; the bytes copied, or -1
// when not open or when writing failed.
int64_t StoreWriterCopyFrom(StoreWriter* writer, FILE* in);
// Makes what was written so far visible to readers of the id (the writer
// goes on); 0 when not open.
StoreId StoreWriterFlush(StoreWriter* writer);
// Ends the document as header only: its body is dropped, its header (with
// the announced length) stays.  The writer lets go of it.
StoreId StoreWriterFinishHead(StoreWriter* writer);
// Ends the document: flushed, typed by its first bytes when its type is
// "*/*", left on the open list for the receiver of the id.  A writer whose
// writing failed answers a new status-500 "Out of Resources" page instead.
StoreId StoreWriterFinish(StoreWriter* writer);
// Gives the unfinished document up: it is deleted with its temporary file,
// even when it was flushed and its id handed out, unless a reader holds it;
// then it goes when the last reader closes.
void StoreWriterAbandon(StoreWriter* writer);

// Accessors on a stream's document (0, false or null without one).
int StoreDocStatus(const StoreStream* stream);
const char* StoreDocType(const StoreStream* stream);
uint32_t StoreDocLength(const StoreStream* stream);
uint32_t StoreDocModified(const StoreStream* stream);
uint32_t StoreDocExpires(const StoreStream* stream);
uint32_t StoreDocDate(const StoreStream* stream);
bool StoreDocWritable(const StoreStream* stream);
bool StoreDocFromServer(const StoreStream* stream);
const char* StoreDocName(const StoreStream* stream);
StoreId StoreStreamDocId(const StoreStream* stream);

// The flat interface of the application.  Every entry takes a null reader or
// writer and then does nothing.
// A new reader on the id, filling info (all but the date) when given; null
// when there is no such document.
StoreReader* StoreOpen(StoreId id, StoredDocInfo* info);
void StoreClose(StoreReader* reader);
StoreId StoreReaderId(const StoreReader* reader);
inline constexpr auto& StoreGetc = StoreReaderGetc;
int32_t StoreReadLine(StoreReader* reader, char* buf, int32_t size);
const char* StoreLocalPath(StoreReader* reader);
// A new writer, begun with the status and type.
StoreWriter* StoreCreate(int status, const char* type);
int StorePutc(StoreWriter* writer, int byte);
int32_t StorePuts(StoreWriter* writer, const char* text);
int32_t StorePrintf(StoreWriter* writer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Finishes the document and deletes the writer; answers the id.
StoreId StoreFinish(StoreWriter* writer);

// The library's trace lines go to one hook, installed by the application.
using StoreTraceHook = int (*)(const char* text);
// Installs the hook (null removes it); answers the one in place.
StoreTraceHook StoreSetTraceHook(StoreTraceHook hook);
// Formats the text and passes it to the hook; answers the hook's result, or
// 0 without a hook.
int StoreTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True while a trace hook is installed (a trace would take lines now).
bool StoreTracing();
