/*
 * Collects the bytes of a run in one growing buffer shared by the whole program, and writes the
 * start and end records that runs are made of. A run is built by EditBufReset, then any mix of
 * puts, then a read through EditBufData with EditBufLength or a copy. The EditRunAppend functions
 * write the same records into a caller's string and leave the shared buffer alone.
 */
#include "editor/runbuffer.h"

#include <cstring>

#include "kit/dm.h"
#include "kit/mem.h"
#include "lib/error.h"

// EditBufFree sets this back to 0; EditBufReset leaves it as it is.
int32_t EditRunPrefixLen = 0;

namespace {

char* g_storage = nullptr;
size_t g_length = 0;
size_t g_capacity = 0;

constexpr size_t BUFFER_FIRST_CAPACITY = 1024;

// Room for count more bytes.  The buffer grows by half of what it holds, so
// a run of any size is built in linear time, and never shrinks.
void Reserve(size_t count) {
    // Compares with the room left, since g_length never exceeds g_capacity and the subtraction
    // cannot wrap. Filled byte by byte, the capacity goes 1024, 1536, 2304.
    if (count <= g_capacity - g_length) return;
    size_t need = g_length + count;
    size_t grown = g_capacity + g_capacity / 2;
    if (grown < BUFFER_FIRST_CAPACITY) grown = BUFFER_FIRST_CAPACITY;
    if (grown < need) grown = need;
    void* p = xvt_mem_realloc(g_storage, grown);
    if (!p) xvt_dm_post_fatal_exit("%s", "out of memory");
    g_storage = static_cast<char*>(p);
    g_capacity = grown;
}

}  // namespace

void EditBufReset() { g_length = 0; }

int EditBufPutc(int byte) {
    Reserve(1);
    g_storage[g_length++] = static_cast<char>(byte);
    return byte;
}

void EditBufPuts(const char* text) {
    if (text) EditBufPutn(text, std::strlen(text));
}

// The bytes must not lie in the shared buffer itself, because Reserve may move it before the copy.
void EditBufPutn(const char* bytes, size_t count) {
    if (!count) return;
    Reserve(count);
    std::memcpy(g_storage + g_length, bytes, count);
    g_length += count;
}

void EditBufPutCRLF() { EditBufPutn("\r\n", 2); }

namespace {

// The length of the attribute text a start record can carry: 0, reported,
// past EDIT_RECORD_PAYLOAD_MAX.
size_t StartPayload(const char* attributes) {
    size_t length = attributes ? std::strlen(attributes) : 0;
    // Over-long text is dropped whole, not cut, so the record still goes out, with a zero length
    // that matches its payload.
    if (length > EDIT_RECORD_PAYLOAD_MAX) {
        InternalError("Attribute text too long for a start record in EditBufPutStart");
        length = 0;
    }
    return length;
}

}  // namespace

void EditBufPutEnd(int kind) {
    const char record[5] = {'\x7F', 0, 1, '\xFD', static_cast<char>(kind)};
    EditBufPutn(record, sizeof record);
}

void EditBufPutStart(int kind, const char* attributes) {
    size_t length = StartPayload(attributes);
    // The length goes high byte first: 300 is written as 1, 44.
    const char head[4] = {'\x7F', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF),
                          static_cast<char>(kind)};
    EditBufPutn(head, sizeof head);
    EditBufPutn(attributes, length);
}

void EditRunAppendEnd(std::string& run, int kind) {
    const char record[5] = {'\x7F', 0, 1, '\xFD', static_cast<char>(kind)};
    run.append(record, sizeof record);
}

void EditRunAppendStart(std::string& run, int kind, const char* attributes) {
    size_t length = StartPayload(attributes);
    const char head[4] = {'\x7F', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF),
                          static_cast<char>(kind)};
    run.append(head, sizeof head);
    if (length) run.append(attributes, length);
}

size_t EditBufLength() { return g_length; }

// No NUL ends these bytes, and the next put may move them.
const char* EditBufData() { return g_storage ? g_storage : ""; }

char* EditBufDup() { return EditTextDup(EditBufData(), g_length); }

std::string EditBufString() { return std::string(EditBufData(), g_length); }

void EditBufFree() {
    xvt_mem_free(g_storage);
    g_storage = nullptr;
    g_length = g_capacity = 0;
    EditRunPrefixLen = 0;
}

char* EditTextAlloc(size_t bytes) {
    void* p = xvt_mem_zalloc(bytes ? bytes : 1);
    if (!p) xvt_dm_post_fatal_exit("%s", "out of memory");
    return static_cast<char*>(p);
}

char* EditTextDup(const char* bytes, size_t count) {
    // The zero-filled extra byte is the copy's NUL.
    char* copy = EditTextAlloc(count + 1);
    if (count) std::memcpy(copy, bytes, count);
    return copy;
}
