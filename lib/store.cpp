/*
 * Keeps documents under positive ids, filled by one writer and read by one or more readers. A body
 * starts in memory and moves to a temporary file when it reaches the spill size or a reader asks
 * for a path; readers follow it there at their next read. A document lies on at most one of two
 * global lists, open or cached, and outside the cache it goes when its last reader closes. A
 * writer begins, puts bytes, may flush to show readers a part, and finishes to get the id; writer
 * and document point at each other until one lets go.
 */
#include "lib/store.h"

#include "lib/mime.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unistd.h>

#include "lib/error.h"
#include "lib/http.h"
#include "lib/respages.h"
#include "lib/xlocal/tempdir.h"

namespace {

StoreId g_nextId = 1;
// Set once the ids have started again at 1; until then a new id cannot be in use and TakeId skips
// the search.
bool g_idsWrapped = false;
// Heads of the two lists, newest first, linked through next. A document is on one of them at most,
// as its list field tells.
StoredDoc* g_open = nullptr;
StoredDoc* g_cache = nullptr;
StoreTraceHook g_traceHook = nullptr;

constexpr uint32_t GROW_FROM = 512;
constexpr size_t SNIFF_FILE_BYTES = 256;

// Answers the head itself, so that callers can change it. None would give the open list: callers
// turn it away first.
StoredDoc*& ListHead(StoreList list) { return list == StoreList::Cache ? g_cache : g_open; }

uint32_t Now() { return static_cast<uint32_t>(std::time(nullptr)); }

StoreId TakeId() {
    // 2^31 - 1 documents are far beyond one run; should they come, counting
    // starts again at 1 and passes over the ids still in use, so an id stays
    // positive and never names two documents at once.
    for (;;) {
        StoreId id = g_nextId;
        if (g_nextId == INT32_MAX) {
            g_nextId = 1;
            g_idsWrapped = true;
        } else {
            ++g_nextId;
        }
        if (!g_idsWrapped || !StoreFindById(id)) return id;
    }
}

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void RemoveBodyFile(StoredDoc* doc) {
    if (doc->file.empty()) return;
    unlink(doc->file.c_str());
    doc->file.clear();
}

// Writes the first n bytes of a body in memory to a new temporary file and
// flushes them, so that readers opening the file see them.  On success the
// body lives in the file (answered open for writing) and the memory is freed;
// on failure nothing has changed and the answer is null.
FILE* MoveBodyToFile(StoredDoc* doc, uint32_t n) {
    char path[4096];
    if (!NameTempFile(path, sizeof path)) return nullptr;
    // Set before the open, so that RemoveBodyFile can delete the file that NameTempFile made when
    // a step below fails.
    doc->file = path;
    // The name's file exists and is empty.  Opening it with truncation would
    // make the file system write the whole body out at its close.
    FILE* f = std::fopen(path, "r+b");
    if (!f || (n && std::fwrite(doc->buffer, 1, n, f) != n) || std::fflush(f) != 0) {
        if (f) std::fclose(f);
        RemoveBodyFile(doc);
        return nullptr;
    }
    MemFree(doc->buffer);
    doc->buffer = nullptr;
    doc->storage = STORE_IN_FILE;
    return f;
}

bool ReaderOpenFile(StoreReader* reader) {
    // Serves the first open and the change from memory to file alike: a reader 300 bytes in when
    // the body moves seeks to 300 and goes on.
    reader->file = std::fopen(reader->doc->file.c_str(), "rb");
    if (reader->file && std::fseek(reader->file, static_cast<long>(reader->position), SEEK_SET) != 0) {
        std::fclose(reader->file);
        reader->file = nullptr;
    }
    return reader->file != nullptr;
}

void StreamCloseFile(StoreStream* stream) {
    if (!stream->file) return;
    std::fclose(stream->file);
    stream->file = nullptr;
}

// Forgets the block read ahead, putting the file back at the reader's
// position, so that a read of the file itself goes on from there.
void ReaderDropBlock(StoreReader* reader) {
    // With a block partly used, the file stands past the reader: after 10 of 100 bytes read ahead,
    // at 100 against position 10. A block used up leaves both equal, and no seek is needed.
    bool ahead = reader->blockNext < reader->blockEnd;
    reader->blockNext = reader->blockEnd = nullptr;
    if (ahead && reader->file && std::fseek(reader->file, static_cast<long>(reader->position), SEEK_SET) != 0)
        StreamCloseFile(reader);
}

// The writer lets go of its document, which stays where it is.
void WriterDetach(StoreWriter* writer) {
    StreamCloseFile(writer);
    if (writer->doc) writer->doc->writer = nullptr;
    writer->doc = nullptr;
    writer->open = false;
}

// Leaves the writer closed with its failure noted: later puts answer -1, and StoreWriterFinish
// chooses the text of its page by diskFailure.
void WriterFail(StoreWriter* writer, bool disk, const char* message) {
    InternalError(message);
    StoreWriterAbandon(writer);
    writer->failed = true;
    writer->diskFailure = disk;
}

void WriterDiskFailure(StoreWriter* writer) { WriterFail(writer, true, "can't write to disk?"); }

// Opens the file on its own, so the writer has to flush first, as StoreWriterFinish does. A null
// answer leaves the type as it is.
const char* SniffBody(const StoredDoc* doc) {
    if (doc->storage == STORE_IN_MEMORY) return MimeSniff(doc->buffer, doc->length);
    unsigned char first[SNIFF_FILE_BYTES];
    FILE* f = std::fopen(doc->file.c_str(), "rb");
    if (!f) return nullptr;
    size_t n = std::fread(first, 1, doc->length < sizeof first ? doc->length : sizeof first, f);
    std::fclose(f);
    return MimeSniff(first, n);
}

std::string FormatV(const char* format, va_list args) {
    char small[256];
    va_list copy;
    va_copy(copy, args);
    // Measures on a copy, since vsnprintf uses up its list and a long text needs a second pass
    // over args. n leaves out the NUL: 255 characters fit in small, 256 take the second pass.
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

}  // namespace

// Documents.

StoredDoc::StoredDoc(const StoredDocInfo& info)
    : id(TakeId()),
      status(info.status),
      type(info.type ? info.type : "*/*"),
      length(info.length),
      date(info.date),
      modified(info.modified),
      expires(info.expires),
      flags(info.flags & (STORE_WRITABLE | STORE_FROM_SERVER)) {
    if (info.name) name = info.name;
}

StoredDoc::~StoredDoc() {
    // Comes off its list first, so no search can meet it half taken apart, and the writer loses
    // its pointer to it. Readers are not told: callers delete a document that has none.
    StoreDocUnlink(this);
    if (writer) WriterDetach(writer);
    MemFree(buffer);
    RemoveBodyFile(this);
}

void StoreDocUnlink(StoredDoc* doc) {
    if (!doc || doc->list == StoreList::None) return;
    StoredDoc** link = &ListHead(doc->list);
    while (*link && *link != doc) link = &(*link)->next;
    if (*link) *link = doc->next;
    doc->next = nullptr;
    doc->list = StoreList::None;
}

void StoreDocLink(StoredDoc* doc, StoreList list) {
    if (!doc) return;
    StoreDocUnlink(doc);
    if (list == StoreList::None) return;
    StoredDoc*& head = ListHead(list);
    doc->next = head;
    head = doc;
    doc->list = list;
}

StoreId StoreDocRelease(StoredDoc* doc) {
    if (!doc) return 0;
    // A document already on a list stays there, so flushing again or finding it in the cache does
    // not move it.
    if (doc->list == StoreList::None) StoreDocLink(doc, StoreList::Open);
    return doc->id;
}

void StoreDocDrop(StoredDoc* doc) {
    if (!doc) return;
    StoreDocUnlink(doc);
    // A document still in use goes to the open list, where its id keeps working; if it has readers
    // and no writer, the last StoreDocUnref deletes it.
    if (doc->readers == 0 && !doc->writer)
        delete doc;
    else
        StoreDocLink(doc, StoreList::Open);
}

void StoreDocAddRef(StoredDoc* doc) {
    if (doc) ++doc->readers;
}

void StoreDocUnref(StoredDoc* doc) {
    if (!doc) return;
    // Marks the document as read, which StoreExpireBefore asks for before it drops one. Outside
    // the cache and with no writer left, the last reader's close deletes the document, so its id
    // finds nothing after that.
    doc->read = true;
    if (doc->readers > 0) --doc->readers;
    // A partial body read while its writer goes on must outlive its reader.
    if (doc->readers == 0 && doc->list != StoreList::Cache && !doc->writer) delete doc;
}

StoredDoc* StoreFindById(StoreId id) {
    if (id <= 0) return nullptr;
    for (StoredDoc* head : {g_open, g_cache})
        for (StoredDoc* d = head; d; d = d->next)
            if (d->id == id) return d;
    return nullptr;
}

StoredDoc* StoreFindByUrl(const char* url, StoreCacheKey key) {
    if (!url) return nullptr;
    for (StoredDoc* d = g_cache; d; d = d->next)
        if (d->cacheUrl && *d->cacheUrl == url && (key == STORE_ANY_KEY || d->cacheKey == key)) return d;
    return nullptr;
}

StoreId StoreCacheAdd(StoreId id, const char* url, StoreCacheKey key) {
    if (id <= 0 || !url) return id;
    StoredDoc* doc = StoreFindById(id);
    // Documents of another status stay uncached, and the id is answered all the same. A new entry
    // goes in front, so StoreFindByUrl meets it before an older one of the same URL.
    if (!doc || doc->status != 200) return id;
    StoreDocLink(doc, StoreList::Cache);
    doc->cacheUrl = url;
    doc->cacheKey = key;
    return id;
}

StoreId StoreCacheFind(const char* url, StoreCacheKey key, bool headOnly) {
    StoredDoc* doc = StoreFindByUrl(url, key);
    // A document kept without its body counts as a miss for a caller that needs the body.
    if (!doc || (doc->storage == STORE_HEAD_ONLY && !headOnly)) return 0;
    return StoreDocRelease(doc);
}

int StoreFlushUrl(const char* url) {
    int dropped = 0;
    // Dropping always takes a document off the cache list, so both loops end.
    if (!url) {
        for (; g_cache; ++dropped) StoreDocDrop(g_cache);
        return dropped;
    }
    for (; StoredDoc* doc = StoreFindByUrl(url, STORE_ANY_KEY); ++dropped) StoreDocDrop(doc);
    return dropped;
}

void StoreExpireBefore(uint32_t time) {
    for (StoredDoc *d = g_cache, *next; d; d = next) {
        // Taken before the drop, which may delete d.
        next = d->next;
        // An unread document stays past its expiry, since its id may have been given out and not
        // yet opened. Expiry equal to time is not yet expired, which agrees with StoreIsFresh.
        if (d->read && StoreDocExpiry(d) < time) StoreDocDrop(d);
    }
}

void StoreExpire() { StoreExpireBefore(Now()); }

bool StoreIsFresh(const char* url) {
    StoredDoc* doc = StoreFindById(StoreCacheFind(url, STORE_ANY_KEY, false));
    return doc && StoreDocExpiry(doc) >= Now();
}

uint32_t StoreDocExpiry(const StoredDoc* doc) {
    if (!doc) return 0;
    // A given expiry goes first, then a guess from the last change, then the document's own date,
    // which makes it stale as soon as the clock passes it.
    if (doc->expires) return doc->expires;
    if (doc->modified) return HttpGuessExpiry(doc->modified, doc->date);
    return doc->date;
}

StoreId StoreDocId(const StoredDoc* doc) { return doc ? doc->id : 0; }

// Readers.

StoreReader::~StoreReader() {
    StoreReaderCloseUser(this);
    delete[] block;
}

bool StoreReaderOpenId(StoreReader* reader, StoreId id) {
    if (!reader) return false;
    // The new reference comes first: a reader opened again on its own
    // document must not release it on the way.
    StoredDoc* doc = StoreFindById(id);
    StoreDocAddRef(doc);
    // Closes the reader even when the id is unknown, so a failed open leaves it without a
    // document.
    StoreReaderCloseUser(reader);
    if (!doc) return false;
    reader->doc = doc;
    reader->open = true;
    StoreReaderRewind(reader);
    return true;
}

void StoreReaderRewind(StoreReader* reader) {
    if (!reader || !reader->open) return;
    reader->position = 0;
    // The next read opens the file again at its start.
    reader->blockNext = reader->blockEnd = nullptr;
    StreamCloseFile(reader);
}

uint32_t StoreReaderRemaining(const StoreReader* reader) {
    if (!reader || !reader->open || reader->doc->storage == STORE_HEAD_ONLY) return 0;
    // length is brought up to date by StoreWriterFlush, so a reader that has come to the end of a
    // partial body can find more later.
    return reader->position < reader->doc->length ? reader->doc->length - reader->position : 0;
}

// Bytes read ahead from the file stay the document's whatever the writer
// does since: a body only grows, and moves from memory to a file whole.
int StoreReaderRefill(StoreReader* reader) {
    uint32_t left = StoreReaderRemaining(reader);
    if (!left) return -1;
    StoredDoc* doc = reader->doc;
    // The storage is asked at every byte taken from memory: the writer may
    // move the body to a file between two reads, and the reader then
    // follows it there.
    if (doc->storage == STORE_IN_MEMORY) return doc->buffer[reader->position++];
    if (!reader->file && !ReaderOpenFile(reader)) return -1;
    if (!reader->block) reader->block = new unsigned char[StoreReader::BLOCK];
    // left keeps the read within the flushed length, though the file may already hold more of the
    // writer's bytes.
    size_t got = std::fread(reader->block, 1, left < StoreReader::BLOCK ? left : StoreReader::BLOCK, reader->file);
    if (!got) return -1;
    // The first byte is the answer of this call, so the block's unread part starts at the second,
    // and position moves by that one byte.
    reader->blockNext = reader->block + 1;
    reader->blockEnd = reader->block + got;
    ++reader->position;
    return reader->block[0];
}

int32_t StoreReaderRead(StoreReader* reader, int32_t count, void* buf) {
    if (!reader || !reader->open) return -1;
    uint32_t n = StoreReaderRemaining(reader);
    if (count <= 0 || !n) return 0;
    if (n > uint32_t(count)) n = uint32_t(count);
    // One block at a time: no writer can move the body during the call.
    StoredDoc* doc = reader->doc;
    if (doc->storage == STORE_IN_MEMORY) {
        std::memcpy(buf, doc->buffer + reader->position, n);
    } else {
        // Bytes read ahead are dropped rather than copied: the fread below goes straight into buf
        // and needs the file at position.
        ReaderDropBlock(reader);
        if (!reader->file && !ReaderOpenFile(reader)) return 0;
        n = static_cast<uint32_t>(std::fread(buf, 1, n, reader->file));
    }
    reader->position += n;
    return static_cast<int32_t>(n);
}

int32_t StoreReaderReadLine(StoreReader* reader, int32_t size, char* buf) {
    if (!reader || !reader->open || !buf || size < 1) return -1;
    int32_t n = 0;
    bool any = false;
    int c;
    while ((c = StoreReaderGetc(reader)) != -1 && c != '\n') {
        any = true;
        // The rest of a line too long for buf is read and lost, so the next call starts at the
        // next line: with size 4, "abcdef" gives "abc" and 3.
        if (n < size - 1) buf[n++] = static_cast<char>(c);
    }
    // An empty line answers 0; -1 needs the end of the body with no byte before it, so a last line
    // without a newline is still given.
    if (c == -1 && !any) {
        buf[0] = '\0';
        return -1;
    }
    while (n > 0 && IsLineSpace(buf[n - 1])) --n;
    buf[n] = '\0';
    return n;
}

int64_t StoreReaderCopyTo(StoreReader* reader, FILE* out) {
    if (!reader || !reader->open || !out) return -1;
    StoredDoc* doc = reader->doc;
    uint32_t left = StoreReaderRemaining(reader);
    if (!left) return 0;
    if (doc->storage == STORE_IN_MEMORY) {
        size_t put = std::fwrite(doc->buffer + reader->position, 1, left, out);
        reader->position += static_cast<uint32_t>(put);
        return put < left ? -1 : int64_t(left);
    }
    ReaderDropBlock(reader);
    if (!reader->file && !ReaderOpenFile(reader)) return -1;
    unsigned char block[256];
    int64_t copied = 0;
    while (left) {
        size_t got = std::fread(block, 1, left < sizeof block ? left : sizeof block, reader->file);
        if (!got) break;
        size_t put = std::fwrite(block, 1, got, out);
        reader->position += static_cast<uint32_t>(put);
        if (put < got) return -1;
        copied += static_cast<int64_t>(got);
        left -= static_cast<uint32_t>(got);
    }
    return copied;
}

const char* StoreReaderSpill(StoreReader* reader) {
    if (!reader || !reader->open) return nullptr;
    StoredDoc* doc = reader->doc;
    if (doc->storage == STORE_HEAD_ONLY) return nullptr;
    if (doc->storage == STORE_IN_MEMORY) {
        bool moved;
        if (StoreWriter* writer = doc->writer) {
            // The writer holds bytes past its last flush: they move with the
            // rest, and the writer goes on in the file.
            writer->file = MoveBodyToFile(doc, writer->position);
            moved = writer->file != nullptr;
        } else {
            FILE* f = MoveBodyToFile(doc, doc->length);
            moved = f != nullptr;
            if (f) std::fclose(f);
        }
        if (!moved) {
            InternalError("can't write to disk?");
            return nullptr;
        }
    }
    ReaderDropBlock(reader);
    if (!reader->file) ReaderOpenFile(reader);
    // The path is the document's own string and the file goes with the document: both last while
    // this reader holds its reference.
    return doc->file.c_str();
}

void StoreReaderCloseUser(StoreReader* reader) {
    if (!reader) return;
    reader->blockNext = reader->blockEnd = nullptr;
    StreamCloseFile(reader);
    StoredDoc* doc = reader->doc;
    reader->doc = nullptr;
    reader->open = false;
    reader->position = 0;
    // Comes last, since it may delete the document. A second close passes null here and changes
    // nothing.
    StoreDocUnref(doc);
}

// Writers.

StoreWriter::~StoreWriter() { StoreWriterAbandon(this); }

int StoreWriterBeginFrom(StoreWriter* writer, const StoredDocInfo& info) {
    if (!writer) return 0;
    StoreWriterAbandon(writer);
    writer->failed = false;
    writer->diskFailure = false;
    writer->doc = new StoredDoc(info);
    writer->doc->writer = writer;
    writer->position = 0;
    writer->capacity = 0;
    writer->open = true;
    // The expected length sizes the body at once: one of STORE_SPILL_SIZE or more starts in a
    // file. If this fails, the answer is still 1, and the failure waits in the writer for
    // StoreWriterFinish.
    StoreWriterReserve(writer, info.length);
    return 1;
}

int StoreWriterBegin(StoreWriter* writer, int status, const char* type) {
    StoredDocInfo info;
    info.status = status;
    info.type = type;
    info.date = Now();
    return StoreWriterBeginFrom(writer, info);
}

void StoreWriterReserve(StoreWriter* writer, uint32_t capacity) {
    if (!writer || !writer->open) return;
    StoredDoc* doc = writer->doc;
    if (capacity < writer->position) capacity = writer->position;
    if (doc->storage == STORE_IN_FILE) {
        // For a file the capacity reserves nothing; it is the mark at which StoreWriterPutc comes
        // here again.
        writer->capacity = capacity;
        return;
    }
    if (capacity < STORE_SPILL_SIZE) {
        // A realloc to 0 bytes may answer null, which would read as a lack of memory below.
        if (capacity == 0) capacity = 1;
        void* grown = myrealloc(doc->buffer, capacity);
        if (!grown) {
            WriterFail(writer, false, "out of memory?");
            return;
        }
        doc->buffer = static_cast<unsigned char*>(grown);
        writer->capacity = capacity;
        return;
    }
    writer->file = MoveBodyToFile(doc, writer->position);
    if (!writer->file) {
        WriterDiskFailure(writer);
        return;
    }
    writer->capacity = capacity;
}

int StoreWriterPutc(StoreWriter* writer, int byte) {
    if (!writer || !writer->open) return -1;
    if (writer->position >= writer->capacity) {
        if (writer->position == UINT32_MAX) {  // no length could count one more byte
            WriterDiskFailure(writer);
            return -1;
        }
        // Grows to 512 and then doubles, 512 to 1024 and so on. The 64-bit product keeps a
        // capacity of 2^31 from wrapping to 0; it is cut to UINT32_MAX.
        uint64_t grown = writer->capacity < GROW_FROM ? GROW_FROM : uint64_t(writer->capacity) * 2;
        StoreWriterReserve(writer, grown > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(grown));
        if (!writer->open) return -1;
    }
    auto b = static_cast<unsigned char>(byte);
    StoredDoc* doc = writer->doc;
    if (doc->storage == STORE_IN_MEMORY) {
        doc->buffer[writer->position] = b;
    } else if (!writer->file || std::fputc(b, writer->file) == EOF) {
        WriterDiskFailure(writer);
        return -1;
    }
    ++writer->position;
    // The byte as 0 to 255, so that 0xFF is not taken for the failure answer -1.
    return b;
}

int32_t StoreWriterWrite(StoreWriter* writer, int32_t count, const void* bytes) {
    if (!writer || !writer->open) return -1;
    const auto* p = static_cast<const unsigned char*>(bytes);
    // Fills the room left, then lets one byte grow it. With capacity 512 and position 510, six
    // bytes go as 2 copied, 1 through StoreWriterPutc, which doubles the capacity, and 3 copied.
    for (int32_t left = count; left > 0;) {
        // A full body grows (or moves to its file) by the rule of one byte at a time.
        if (writer->position >= writer->capacity) {
            if (StoreWriterPutc(writer, *p) == -1) return -1;
            ++p;
            --left;
            continue;
        }
        uint32_t n = writer->capacity - writer->position;
        if (n > static_cast<uint32_t>(left)) n = static_cast<uint32_t>(left);
        StoredDoc* doc = writer->doc;
        if (doc->storage == STORE_IN_MEMORY) {
            std::memcpy(doc->buffer + writer->position, p, n);
        } else if (!writer->file || std::fwrite(p, 1, n, writer->file) != n) {
            WriterDiskFailure(writer);
            return -1;
        }
        writer->position += n;
        p += n;
        left -= static_cast<int32_t>(n);
    }
    return count;
}

int32_t StoreWriterPuts(StoreWriter* writer, const char* text) {
    if (!text) return writer && writer->open ? 0 : -1;
    return StoreWriterWrite(writer, static_cast<int32_t>(std::strlen(text)), text);
}

int32_t StoreWriterVPrintf(StoreWriter* writer, const char* format, va_list args) {
    if (!writer || !writer->open) return -1;
    std::string text = FormatV(format, args);
    return StoreWriterWrite(writer, static_cast<int32_t>(text.size()), text.data());
}

int32_t StoreWriterPrintf(StoreWriter* writer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t n = StoreWriterVPrintf(writer, format, args);
    va_end(args);
    return n;
}

int64_t StoreWriterCopyFrom(StoreWriter* writer, FILE* in) {
    if (!writer || !writer->open || !in) return -1;
    char block[4096];
    int64_t copied = 0;
    for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0; copied += static_cast<int64_t>(got))
        if (StoreWriterWrite(writer, static_cast<int32_t>(got), block) == -1) return -1;
    return copied;
}

StoreId StoreWriterFlush(StoreWriter* writer) {
    if (!writer || !writer->open) return 0;
    // The bytes reach the file before readers are told they are there.
    if (writer->file && std::fflush(writer->file) != 0) {
        WriterDiskFailure(writer);
        return 0;
    }
    // From here readers may see the bytes, and the release puts the document on a list, so its id
    // can be opened while the writer goes on.
    writer->doc->length = writer->position;
    return StoreDocRelease(writer->doc);
}

StoreId StoreWriterFinishHead(StoreWriter* writer) {
    if (!writer || !writer->open) return 0;
    StoredDoc* doc = writer->doc;
    StreamCloseFile(writer);
    RemoveBodyFile(doc);
    MemFree(doc->buffer);
    doc->buffer = nullptr;
    // length is left as it was given or last flushed, so StoreDocLength still tells the size of a
    // body that StoreReaderRemaining counts as 0.
    doc->storage = STORE_HEAD_ONLY;
    StoreId id = StoreDocRelease(doc);
    WriterDetach(writer);
    return id;
}

StoreId StoreWriterFinish(StoreWriter* writer) {
    if (!writer) return 0;
    if (!writer->open) {
        if (!writer->failed) return 0;
        // Saved first, because StoreWriterBegin clears both failure marks.
        bool disk = writer->diskFailure;
        StoreWriterBegin(writer, 500, "text/html");
        StorePutHead(writer, "Out of Resources");
        StoreWriterPuts(writer, disk ? "perhaps you are low on local disk space?" : "perhaps you are low on memory?");
        StorePutTail(writer);
        if (!writer->open) return 0;  // not even this page could be written
    }
    StoreId id = StoreWriterFlush(writer);
    if (!id) return 0;
    StoredDoc* doc = writer->doc;
    // Sniffing waits for the flush above, since a body in a file is read back from there. A type
    // given at the start is kept.
    if (doc->type == "*/*")
        if (const char* sniffed = SniffBody(doc)) doc->type = sniffed;
    WriterDetach(writer);
    return id;
}

void StoreWriterAbandon(StoreWriter* writer) {
    if (!writer) return;
    StoredDoc* doc = writer->doc;
    WriterDetach(writer);
    // A body given up is never whole, and its request answers with something
    // else: nobody will ever open its id again.  Kept, it would hold its
    // memory or its temporary file until the program ends.  A reader of the
    // partial body keeps it until that reader closes (StoreDocUnref).
    if (doc && doc->readers == 0 && doc->list != StoreList::Cache) delete doc;
}

// Accessors.

int StoreDocStatus(const StoreStream* s) { return s && s->doc ? s->doc->status : 0; }
const char* StoreDocType(const StoreStream* s) { return s && s->doc ? s->doc->type.c_str() : nullptr; }
uint32_t StoreDocLength(const StoreStream* s) { return s && s->doc ? s->doc->length : 0; }
uint32_t StoreDocModified(const StoreStream* s) { return s && s->doc ? s->doc->modified : 0; }
// The worked-out expiry of StoreDocExpiry, not the bare field, which may be 0.
uint32_t StoreDocExpires(const StoreStream* s) { return s ? StoreDocExpiry(s->doc) : 0; }
uint32_t StoreDocDate(const StoreStream* s) { return s && s->doc ? s->doc->date : 0; }
bool StoreDocWritable(const StoreStream* s) { return s && s->doc && (s->doc->flags & STORE_WRITABLE); }
bool StoreDocFromServer(const StoreStream* s) { return s && s->doc && (s->doc->flags & STORE_FROM_SERVER); }
const char* StoreDocName(const StoreStream* s) {
    return s && s->doc && s->doc->name ? s->doc->name->c_str() : nullptr;
}
StoreId StoreStreamDocId(const StoreStream* s) { return s ? StoreDocId(s->doc) : 0; }

// The flat interface.

StoreReader* StoreOpen(StoreId id, StoredDocInfo* info) {
    auto* reader = new StoreReader;
    if (!StoreReaderOpenId(reader, id)) {
        delete reader;
        return nullptr;
    }
    if (info) {
        const StoredDoc* doc = reader->doc;
        info->status = doc->status;
        // type and name point into the document, so they last until the reader is closed.
        info->type = doc->type.c_str();
        info->length = doc->length;
        info->modified = doc->modified;
        info->expires = StoreDocExpiry(doc);
        info->flags = doc->flags;
        info->name = doc->name ? doc->name->c_str() : nullptr;
    }
    return reader;
}

void StoreClose(StoreReader* reader) { delete reader; }
StoreId StoreReaderId(const StoreReader* reader) { return StoreStreamDocId(reader); }
int32_t StoreReadLine(StoreReader* reader, char* buf, int32_t size) {
    return StoreReaderReadLine(reader, size, buf);
}
const char* StoreLocalPath(StoreReader* reader) { return StoreReaderSpill(reader); }

StoreWriter* StoreCreate(int status, const char* type) {
    auto* writer = new StoreWriter;
    // A begin that fails still answers a writer; StoreFinish then gives the page telling of it.
    StoreWriterBegin(writer, status, type);
    return writer;
}

int StorePutc(StoreWriter* writer, int byte) { return writer ? StoreWriterPutc(writer, byte) : 0; }
int32_t StorePuts(StoreWriter* writer, const char* text) { return writer ? StoreWriterPuts(writer, text) : 0; }
int32_t StorePrintf(StoreWriter* writer, const char* format, ...) {
    if (!writer) return 0;
    va_list args;
    va_start(args, format);
    int32_t n = StoreWriterVPrintf(writer, format, args);
    va_end(args);
    return n;
}

StoreId StoreFinish(StoreWriter* writer) {
    if (!writer) return 0;
    StoreId id = StoreWriterFinish(writer);
    // The finish has let go of the document, so the destructor's StoreWriterAbandon finds none to
    // delete.
    delete writer;
    return id;
}

StoreTraceHook StoreSetTraceHook(StoreTraceHook hook) {
    StoreTraceHook previous = g_traceHook;
    g_traceHook = hook;
    return previous;
}

bool StoreTracing() { return g_traceHook != nullptr; }

int StoreTrace(const char* format, ...) {
    if (!g_traceHook) return 0;
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    // The text is gone soon after the hook returns; a hook that wants it later has to copy it.
    return g_traceHook(text.c_str());
}
