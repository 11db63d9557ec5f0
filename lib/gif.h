// GIF images (GIF87a and GIF89a): the first image of a file, decoded from a
// stored document into an 8-bit colour-mapped kit image.
//
// The decode is progressive.  A loader may be stepped again and again while
// the document is still arriving: each step decodes the rows whose data has
// come, and nothing ever reads a byte that has not arrived (every read first
// asks StoreReaderRemaining).  Rows not yet decoded show a fine diagonal
// pattern of the colour table's lightest and darkest entries, so an inline
// image fills in over its placeholder as it loads.
//
// Four records cooperate: GifLoader (one decode, owning the parser and, until
// it hands it over, the kit image), GifParser (the block structure of the
// file), GifLzwDecoder (the LZW stream) and GifSubBlockReader (the data
// sub-blocks under the LZW stream).
//
// A file that is not a GIF, that ends or breaks off before its first image
// starts, or whose first image cannot be shown (a minimum code size outside 2
// to 8, a side of 0 or above GIF_MAX_SIDE, more than GIF_MAX_PIXELS pixels, a
// graphic control block shorter than 4 bytes) gives no image.  Image data
// that ends early or is damaged keeps the rows decoded so far; bytes that
// arrive after it are never decoded, so a decode fed piece by piece always
// ends as one of the whole file does.  Once the session is ending
// (KitAppSessionEnding) a step decodes no more rows.
#pragma once
#include <cstdint>

#include "kit/image.h"
#include "lib/memory.h"
#include "lib/store.h"

constexpr int32_t GIF_MAX_SIDE = 16384;
constexpr int64_t GIF_MAX_PIXELS = int64_t(1) << 26;  // 64 M, the kit's own bound
constexpr int32_t GIF_MAX_CODES = 4096;               // 12-bit codes

// What GifReadCode answers besides a code.
constexpr int32_t GIF_CODE_WAIT = -1;   // the next sub-block has not arrived
constexpr int32_t GIF_CODE_ENDED = -2;  // the image data has ended

// The data sub-blocks under the LZW stream, read as one stream of bits.  The
// buffer keeps the last two bytes of the previous sub-block in front of the
// current one, so that a code may straddle sub-blocks.
struct GifSubBlockReader : MemObject {
    explicit GifSubBlockReader(StoreReader* reader) : reader(reader) {}

    // Length of the sub-block whose length byte has been read but whose bytes
    // have not all arrived; 0 = none.
    uint32_t pendingLength = 0;
    StoreReader* reader;  // not owned
    // 2 kept bytes, up to 255 of the sub-block, then slack so that a code
    // is always taken as three whole bytes (bits past the limit are masked).
    uint8_t buffer[2 + 255 + 3] = {};
    uint32_t bitPosition = 16;  // the next bit, counted from the buffer's start
    uint32_t bitLimit = 16;     // valid bits: 8 times the sub-block length, plus 16
    bool ended = false;         // the zero-length block that ends the data was read
};

// The next code of width n (1 to 12), GIF_CODE_WAIT (nothing consumed) or
// GIF_CODE_ENDED.
int32_t GifReadCode(GifSubBlockReader* blocks, uint32_t n);
// True when a new sub-block is in the buffer.
bool GifNextSubBlock(GifSubBlockReader* blocks);

// The LZW stream of one image.
struct GifLzwDecoder : MemObject {
    // Clear, end and initial size from the minimum code size
    // (2 to 8), a new sub-block reader, the tables reset, the first code pending.
    GifLzwDecoder(StoreReader* reader, uint32_t minCodeSize);
    ~GifLzwDecoder();
    GifLzwDecoder(const GifLzwDecoder&) = delete;
    GifLzwDecoder& operator=(const GifLzwDecoder&) = delete;

    uint32_t clearCode;
    uint32_t endCode;
    uint32_t initialCodeSize;
    uint32_t codeSize;  // the current width, at most 12 bits
    uint32_t nextCode;  // the next free table entry
    uint32_t sizeLimit;  // the next code at which the width grows
    uint32_t previousCode = 0;
    uint32_t firstCharacter = 0;  // first pixel of the previous string
    uint16_t prefix[GIF_MAX_CODES];
    uint8_t suffix[GIF_MAX_CODES];
    uint16_t length[GIF_MAX_CODES];  // of each entry's string: a string that fits is written straight out
    uint8_t stack[GIF_MAX_CODES];  // pixels of the current string, last first
    uint32_t stackCount = 0;
    GifSubBlockReader* blocks;  // owned
    bool firstPending = true;  // until the first code after a clear code is read
    // The end code, a damaged code or an overflow came: no pixel follows,
    // whatever bytes arrive later.
    bool stopped = false;
};

void GifLzwReset(GifLzwDecoder* lzw);
// The next pixel index (0 to 255), or -1 when none is available (yet).
int GifLzwNextPixel(GifLzwDecoder* lzw);
// Up to count pixels into out; answers how many came (fewer when the data
// has not arrived or has ended).
int32_t GifLzwReadPixels(GifLzwDecoder* lzw, uint8_t* out, int32_t count);

// Parser flags.
constexpr unsigned GIF_IN_CONTROL_BLOCK = 0x1;  // a graphic control extension has begun
constexpr unsigned GIF_TABLE_FOLLOWS = 0x2;     // a colour table follows (global, then local)
constexpr unsigned GIF_INTERLACED = 0x4;

// Parser states: 0 to 8 read the file up to the first image's data; at
// GIF_STATE_PIXELS its rows are read; GIF_STATE_REFUSED ends a file that
// gives no image, so that later bytes are never taken for a new start.
constexpr int GIF_STATE_PIXELS = 9;
constexpr int GIF_STATE_REFUSED = 10;

struct GifParser : MemObject {
    explicit GifParser(StoreReader* reader) : reader(reader) {}
    ~GifParser();
    GifParser(const GifParser&) = delete;
    GifParser& operator=(const GifParser&) = delete;

    int state = 0;
    StoreReader* reader;  // not owned
    int32_t width = 0, height = 0;  // of the image, not of the logical screen
    int32_t globalColours = 0;
    int32_t localColours = 0;
    GifLzwDecoder* decoder = nullptr;  // owned; made when the image data begins
    int32_t column = 0;       // pixels already written into the current row
    int32_t currentRow = 0;   // -1 when the image is complete
    int32_t pass = 0;         // interlace pass 0 to 3
    uint32_t blockLength = 0;  // of the extension sub-block being read
    unsigned flags = 0;
    // The global table, overwritten by a local one.
    uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    int32_t transparentIndex = -1;
};

// Reads the file's blocks as far as they have arrived: 1 = more data needed;
// 0 = stopped (at GIF_STATE_PIXELS ready for pixels; else no image).
int GifParserStep(GifParser* parser);
// The size and the colour count of the table in use; false until the pixels
// can be read.
bool GifGetSize(const GifParser* parser, int32_t* width, int32_t* height, int32_t* colours);
// Fills the current row (its pixel row given) from the column on as far as
// the data allows, and moves on when it is full; answers the row to fill
// next, the same row when no more data has arrived, or -1 when the image is
// complete.
int32_t GifNextRow(GifParser* parser, uint8_t* pixels);

// One progressive decode.
struct GifLoader : MemObject {
    explicit GifLoader(StoreReader* reader);
    ~GifLoader();
    GifLoader(const GifLoader&) = delete;
    GifLoader& operator=(const GifLoader&) = delete;

    GifParser* parser;  // owned
    int32_t row = 0;           // the next row to fill; -1 when the image is complete
    int32_t previousRow = -1;  // the row the last row call gave: no progress when it repeats
    // Handed to the caller, never destroyed with the loader.  Null until the
    // size is known.
    IMAGE image = nullptr;
    bool refused = false;  // the kit would not make the image: none will come
};

// Decodes what has arrived: the image, or null while its size is unknown or
// when the file gives none.
IMAGE GifLoaderStep(GifLoader* loader);
// Makes the loader's image with its colour table (a transparent entry takes
// the page background colour of lib/appservices.h) and the diagonal pattern.  False
// when the program's budget for pictures (lib/appservices.h) or the kit
// refuses it: nothing is made then.
bool GifCreateImage(GifLoader* loader, int32_t width, int32_t height, int32_t colours);

// The flat interface.
// Starts a progressive decode of the document the reader is on (the reader
// stays the caller's and must outlive the loader); null for a null reader.
GifLoader* GifOpen(StoreReader* reader);
// Decodes what has arrived since the last call: the kit image (the same one
// every time), or null while its size is not known or when there is none.
IMAGE GifDecodeMore(GifLoader* loader);
// Deletes the loader (null is ignored); the kit image stays the caller's.
void GifClose(GifLoader* loader);
// Decodes all that the document holds: the image or null.
IMAGE GifDecode(StoreReader* reader);
// Decodes a GIF file: the image, or null when the file cannot be read or
// gives none.
IMAGE GifLoadFile(const char* path);
