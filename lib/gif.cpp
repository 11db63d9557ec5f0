#include "lib/gif.h"

#include "kit/app.h"

#include <cstdio>
#include <cstring>

#include "lib/appservices.h"

namespace {

constexpr uint32_t CODE_MASKS[13] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095};
// Interlace passes: starting rows and row steps.
constexpr int32_t PASS_START[4] = {0, 4, 2, 1};
constexpr int32_t PASS_STEP[4] = {8, 8, 4, 2};

bool Arrived(StoreReader* reader, uint32_t count) { return StoreReaderRemaining(reader) >= count; }

// Only called once Arrived has said the bytes are there.
void Take(StoreReader* reader, uint32_t count, void* into) {
    StoreReaderRead(reader, static_cast<int32_t>(count), into);
}

int TakeByte(StoreReader* reader) { return StoreReaderGetc(reader); }

inline int32_t ReadCode(GifSubBlockReader* blocks, uint32_t n) {
    // A code may need more than one new sub-block when they are short.
    while (blocks->bitPosition + n > blocks->bitLimit) {
        if (blocks->ended) return GIF_CODE_ENDED;
        if (!GifNextSubBlock(blocks)) return blocks->ended ? GIF_CODE_ENDED : GIF_CODE_WAIT;
    }
    // The bit position stays within the valid bits, so the three bytes lie
    // inside the buffer; bits beyond the limit are masked off.
    const uint8_t* at = blocks->buffer + (blocks->bitPosition >> 3);
    uint32_t bits = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16;
    int32_t code = static_cast<int32_t>((bits >> (blocks->bitPosition & 7)) & CODE_MASKS[n]);
    blocks->bitPosition += n;
    return code;
}

void Stop(GifLzwDecoder* lzw) {
    lzw->stopped = true;
    lzw->stackCount = 0;
}

// The first code after a clear code (or at the start): a root code, which is
// also the first pixel.  False when it has not arrived, or when the stream
// ends or is damaged there.
bool LzwFirst(GifLzwDecoder* lzw) {
    for (;;) {
        int32_t code = ReadCode(lzw->blocks, lzw->codeSize);
        if (code == GIF_CODE_WAIT) return false;
        if (code == GIF_CODE_ENDED) {
            Stop(lzw);
            return false;
        }
        uint32_t c = static_cast<uint32_t>(code);
        if (c == lzw->clearCode) continue;
        // The end code, or a code that a fresh table cannot hold yet.
        if (c > lzw->clearCode) {
            Stop(lzw);
            return false;
        }
        lzw->previousCode = lzw->firstCharacter = c;
        lzw->stack[0] = static_cast<uint8_t>(c);
        lzw->stackCount = 1;
        lzw->firstPending = false;
        return true;
    }
}

// Decodes one code onto the (empty) stack.  False when it has not arrived or
// when decoding stops.
bool LzwDecodeCode(GifLzwDecoder* lzw) {
    int32_t code = ReadCode(lzw->blocks, lzw->codeSize);
    if (code == GIF_CODE_WAIT) return false;
    if (code == GIF_CODE_ENDED || static_cast<uint32_t>(code) == lzw->endCode) {
        Stop(lzw);
        return false;
    }
    uint32_t in = static_cast<uint32_t>(code);
    if (in == lzw->clearCode) {
        GifLzwReset(lzw);
        lzw->firstPending = true;
        return LzwFirst(lzw);
    }
    uint32_t c = in;
    uint8_t* stack = lzw->stack;
    uint32_t count = 0;
    if (c >= lzw->nextCode) {
        // Only the entry being made may be named before it exists; a code
        // past it is damage.
        if (c > lzw->nextCode) {
            Stop(lzw);
            return false;
        }
        stack[count++] = static_cast<uint8_t>(lzw->firstCharacter);
        c = lzw->previousCode;
    }
    // Every entry's prefix is an older entry, so the walk ends; the bound
    // guards the stack all the same.
    while (c >= lzw->clearCode) {
        if (count >= GIF_MAX_CODES - 1) {
            Stop(lzw);
            return false;
        }
        stack[count++] = lzw->suffix[c];
        c = lzw->prefix[c];
    }
    lzw->firstCharacter = c;
    stack[count++] = static_cast<uint8_t>(c);
    lzw->stackCount = count;
    if (lzw->nextCode < GIF_MAX_CODES) {
        lzw->prefix[lzw->nextCode] = static_cast<uint16_t>(lzw->previousCode);
        lzw->suffix[lzw->nextCode] = static_cast<uint8_t>(c);
        lzw->length[lzw->nextCode] = static_cast<uint16_t>(lzw->length[lzw->previousCode] + 1);
        // A full table keeps its 12-bit width until a clear code comes.
        if (++lzw->nextCode == lzw->sizeLimit && lzw->sizeLimit < GIF_MAX_CODES) {
            lzw->sizeLimit *= 2;
            ++lzw->codeSize;
        }
    }
    lzw->previousCode = in;
    return true;
}

// Pops up to count pixels of the current string into out.
int32_t DrainStack(GifLzwDecoder* lzw, uint8_t* out, int32_t count) {
    uint32_t take = lzw->stackCount < uint32_t(count) ? lzw->stackCount : uint32_t(count);
    const uint8_t* top = lzw->stack + lzw->stackCount;
    for (uint8_t* to = out; to != out + take;) *to++ = *--top;
    lzw->stackCount -= take;
    return static_cast<int32_t>(take);
}

// Parser states 0 to 8.
enum : int {
    GIF_STATE_HEADER = 0,
    GIF_STATE_GLOBAL_TABLE = 1,
    GIF_STATE_BLOCK = 2,
    GIF_STATE_EXTENSION_LABEL = 3,
    GIF_STATE_SUB_BLOCK_LENGTH = 4,
    GIF_STATE_SUB_BLOCK = 5,
    GIF_STATE_DESCRIPTOR = 6,
    GIF_STATE_LOCAL_TABLE = 7,
    GIF_STATE_CODE_SIZE = 8,
};

int Refuse(GifParser* parser) {
    parser->state = GIF_STATE_REFUSED;
    return 0;
}

// Reads the colour table that follows, when one does; false while it has
// not all arrived.
bool TakeTable(GifParser* parser, int32_t colours) {
    if (!(parser->flags & GIF_TABLE_FOLLOWS)) return true;
    if (!Arrived(parser->reader, 3 * uint32_t(colours))) return false;
    uint8_t rgb[3 * 256];
    Take(parser->reader, 3 * uint32_t(colours), rgb);
    for (int32_t i = 0; i < colours; ++i) {
        parser->red[i] = rgb[3 * i];
        parser->green[i] = rgb[3 * i + 1];
        parser->blue[i] = rgb[3 * i + 2];
    }
    return true;
}

}  // namespace

// --- Sub-blocks ---

int32_t GifReadCode(GifSubBlockReader* blocks, uint32_t n) { return ReadCode(blocks, n); }

bool GifNextSubBlock(GifSubBlockReader* blocks) {
    if (blocks->ended) return false;
    if (!blocks->pendingLength) {
        if (!Arrived(blocks->reader, 1)) return false;
        int length = TakeByte(blocks->reader);
        if (length <= 0) {
            blocks->ended = true;
            return false;
        }
        blocks->pendingLength = static_cast<uint32_t>(length);
    }
    if (!Arrived(blocks->reader, blocks->pendingLength)) return false;
    // The bits not yet read lie within the last two bytes (a code is wanted
    // only when fewer than 12 bits are left); they keep their numbers
    // relative to the new data.
    uint32_t end = blocks->bitLimit / 8;
    blocks->buffer[0] = blocks->buffer[end - 2];
    blocks->buffer[1] = blocks->buffer[end - 1];
    Take(blocks->reader, blocks->pendingLength, blocks->buffer + 2);
    blocks->bitPosition = blocks->bitPosition + 16 - blocks->bitLimit;
    blocks->bitLimit = 8 * blocks->pendingLength + 16;
    blocks->pendingLength = 0;
    return true;
}

// --- LZW ---

GifLzwDecoder::GifLzwDecoder(StoreReader* reader, uint32_t minCodeSize)
    : clearCode(1u << minCodeSize),
      endCode(clearCode + 1),
      initialCodeSize(minCodeSize + 1),
      codeSize(initialCodeSize),
      nextCode(clearCode + 2),
      sizeLimit(2 * clearCode),
      blocks(new GifSubBlockReader(reader)) {
    std::memset(prefix, 0, sizeof prefix);
    std::memset(suffix, 0, sizeof suffix);
    std::memset(length, 0, sizeof length);
    // The roots stand for themselves and never change.
    for (uint32_t i = 0; i < clearCode; ++i) {
        suffix[i] = static_cast<uint8_t>(i);
        length[i] = 1;
    }
    GifLzwReset(this);
}

GifLzwDecoder::~GifLzwDecoder() { delete blocks; }

void GifLzwReset(GifLzwDecoder* lzw) {
    // Only the entries made since the last reset are not zero already.
    uint32_t made = lzw->nextCode < GIF_MAX_CODES ? lzw->nextCode : GIF_MAX_CODES;
    for (uint32_t i = lzw->clearCode; i < made; ++i) {
        lzw->prefix[i] = 0;
        lzw->suffix[i] = 0;
        lzw->length[i] = 0;
    }
    lzw->codeSize = lzw->initialCodeSize;
    lzw->nextCode = lzw->clearCode + 2;
    lzw->sizeLimit = 2 * lzw->clearCode;
    lzw->stackCount = 0;
}

int32_t GifLzwReadPixels(GifLzwDecoder* lzw, uint8_t* out, int32_t count) {
    if (lzw->stopped || count <= 0) return 0;
    if (lzw->firstPending && !LzwFirst(lzw)) return 0;
    int32_t n = DrainStack(lzw, out, count);
    GifSubBlockReader* blocks = lzw->blocks;
    const uint32_t clear = lzw->clearCode;
    while (n < count) {
        // The common code, decoded in locals (the pixel writes may alias any
        // field): a table string that fits goes straight into the output, last
        // pixel first.  Anything else - a code that needs the next sub-block,
        // a clear or end code, damage, a string past the end of the output -
        // is left unread for the general path below.
        uint32_t position = blocks->bitPosition;
        const uint32_t limit = blocks->bitLimit;
        uint32_t size = lzw->codeSize, mask = CODE_MASKS[size];
        uint32_t next = lzw->nextCode, sizeLimit = lzw->sizeLimit;
        uint32_t previous = lzw->previousCode, first = lzw->firstCharacter;
        while (n < count && position + size <= limit) {
            const uint8_t* at = blocks->buffer + (position >> 3);
            uint32_t code = ((uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16) >> (position & 7)) & mask;
            uint32_t length;
            if (code < clear) length = 1;
            else if (code > clear + 1 && code < next) length = lzw->length[code];
            else if (code == next && code > clear + 1) length = lzw->length[previous] + 1u;
            else break;
            if (length > uint32_t(count - n)) break;
            position += size;
            uint8_t* p = out + n + length - 1;
            uint32_t c = code;
            if (code == next) {
                *p-- = static_cast<uint8_t>(first);
                c = previous;
            }
            while (c >= clear) {
                *p-- = lzw->suffix[c];
                c = lzw->prefix[c];
            }
            *p = static_cast<uint8_t>(c);
            first = c;
            n += static_cast<int32_t>(length);
            if (next < GIF_MAX_CODES) {
                lzw->prefix[next] = static_cast<uint16_t>(previous);
                lzw->suffix[next] = static_cast<uint8_t>(first);
                lzw->length[next] = static_cast<uint16_t>(lzw->length[previous] + 1);
                if (++next == sizeLimit && sizeLimit < GIF_MAX_CODES) {
                    sizeLimit *= 2;
                    mask = CODE_MASKS[++size];
                }
            }
            previous = code;
        }
        blocks->bitPosition = position;
        lzw->codeSize = size;
        lzw->nextCode = next;
        lzw->sizeLimit = sizeLimit;
        lzw->previousCode = previous;
        lzw->firstCharacter = first;
        if (n == count || !LzwDecodeCode(lzw)) break;
        n += DrainStack(lzw, out + n, count - n);
    }
    return n;
}

int GifLzwNextPixel(GifLzwDecoder* lzw) {
    uint8_t pixel;
    return GifLzwReadPixels(lzw, &pixel, 1) == 1 ? pixel : -1;
}

// --- Parser ---

GifParser::~GifParser() { delete decoder; }

int GifParserStep(GifParser* parser) {
    StoreReader* reader = parser->reader;
    for (;;) {
        switch (parser->state) {
        case GIF_STATE_HEADER: {
            if (!Arrived(reader, 13)) return 1;
            uint8_t head[13];
            Take(reader, 13, head);
            if (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0) return Refuse(parser);
            uint8_t screenFlags = head[6 + 4];
            parser->globalColours = 2 << (screenFlags & 7);
            if (screenFlags & 0x80) parser->flags |= GIF_TABLE_FOLLOWS;
            else parser->flags &= ~GIF_TABLE_FOLLOWS;
            parser->state = GIF_STATE_GLOBAL_TABLE;
            break;
        }
        case GIF_STATE_GLOBAL_TABLE:
            if (!TakeTable(parser, parser->globalColours)) return 1;
            parser->state = GIF_STATE_BLOCK;
            break;
        case GIF_STATE_BLOCK: {
            if (!Arrived(reader, 1)) return 1;
            int introducer = TakeByte(reader);
            if (introducer == ',') parser->state = GIF_STATE_DESCRIPTOR;
            else if (introducer == '!') parser->state = GIF_STATE_EXTENSION_LABEL;
            else return Refuse(parser);  // the trailer, or anything foreign, before an image
            break;
        }
        case GIF_STATE_EXTENSION_LABEL:
            if (!Arrived(reader, 1)) return 1;
            // Set for a graphic control extension, and cleared for any other,
            // so that no other block is taken for one.
            if (TakeByte(reader) == 0xF9) parser->flags |= GIF_IN_CONTROL_BLOCK;
            else parser->flags &= ~GIF_IN_CONTROL_BLOCK;
            parser->state = GIF_STATE_SUB_BLOCK_LENGTH;
            break;
        case GIF_STATE_SUB_BLOCK_LENGTH:
            if (!Arrived(reader, 1)) return 1;
            parser->blockLength = static_cast<uint32_t>(TakeByte(reader));
            if (parser->blockLength) {
                parser->state = GIF_STATE_SUB_BLOCK;
            } else {
                // A graphic control extension without its block.
                if (parser->flags & GIF_IN_CONTROL_BLOCK) return Refuse(parser);
                parser->state = GIF_STATE_BLOCK;
            }
            break;
        case GIF_STATE_SUB_BLOCK: {
            if (!Arrived(reader, parser->blockLength)) return 1;
            uint8_t block[255];
            Take(reader, parser->blockLength, block);
            // Only the first sub-block of a graphic control extension is one;
            // the rest of it, and every other extension, is skipped.
            if (parser->flags & GIF_IN_CONTROL_BLOCK) {
                parser->flags &= ~GIF_IN_CONTROL_BLOCK;
                if (parser->blockLength < 4) return Refuse(parser);
                if (block[0] & 1) parser->transparentIndex = block[3];
            }
            parser->state = GIF_STATE_SUB_BLOCK_LENGTH;
            break;
        }
        case GIF_STATE_DESCRIPTOR: {
            if (!Arrived(reader, 9)) return 1;
            uint8_t desc[9];
            Take(reader, 9, desc);
            parser->width = desc[4] | desc[5] << 8;
            parser->height = desc[6] | desc[7] << 8;
            if (parser->width < 1 || parser->height < 1 || parser->width > GIF_MAX_SIDE ||
                parser->height > GIF_MAX_SIDE || int64_t(parser->width) * parser->height > GIF_MAX_PIXELS)
                return Refuse(parser);
            parser->flags &= ~(GIF_INTERLACED | GIF_TABLE_FOLLOWS);
            if (desc[8] & 0x40) parser->flags |= GIF_INTERLACED;
            if (desc[8] & 0x80) parser->flags |= GIF_TABLE_FOLLOWS;
            parser->localColours = 2 << (desc[8] & 7);
            parser->state = GIF_STATE_LOCAL_TABLE;
            break;
        }
        case GIF_STATE_LOCAL_TABLE:
            if (!TakeTable(parser, parser->localColours)) return 1;
            parser->state = GIF_STATE_CODE_SIZE;
            break;
        case GIF_STATE_CODE_SIZE: {
            if (!Arrived(reader, 1)) return 1;
            int minCodeSize = TakeByte(reader);
            // Wider roots would not fit the 12-bit table, or pixel bytes.
            if (minCodeSize < 2 || minCodeSize > 8) return Refuse(parser);
            parser->decoder = new GifLzwDecoder(reader, static_cast<uint32_t>(minCodeSize));
            parser->column = 0;
            parser->currentRow = 0;
            parser->pass = 0;
            parser->state = GIF_STATE_PIXELS;
            break;
        }
        default:
            // The first image's pixels, or a file refused: later images,
            // extensions and the trailer are never read.
            return 0;
        }
    }
}

bool GifGetSize(const GifParser* parser, int32_t* width, int32_t* height, int32_t* colours) {
    if (!parser || parser->state != GIF_STATE_PIXELS) return false;
    if (width) *width = parser->width;
    if (height) *height = parser->height;
    if (colours) *colours = parser->flags & GIF_TABLE_FOLLOWS ? parser->localColours : parser->globalColours;
    return true;
}

int32_t GifNextRow(GifParser* parser, uint8_t* pixels) {
    if (parser->currentRow < 0) return -1;
    if (!parser->decoder || !pixels) return parser->currentRow;
    parser->column += GifLzwReadPixels(parser->decoder, pixels + parser->column, parser->width - parser->column);
    if (parser->column < parser->width) return parser->currentRow;
    parser->column = 0;
    if (!(parser->flags & GIF_INTERLACED)) {
        parser->currentRow = parser->currentRow + 1 < parser->height ? parser->currentRow + 1 : -1;
        return parser->currentRow;
    }
    parser->currentRow += PASS_STEP[parser->pass];
    while (parser->currentRow >= parser->height) {
        if (++parser->pass > 3) {
            parser->currentRow = -1;
            break;
        }
        parser->currentRow = PASS_START[parser->pass];
    }
    return parser->currentRow;
}

// --- Loader ---

GifLoader::GifLoader(StoreReader* reader) : parser(new GifParser(reader)) {}

GifLoader::~GifLoader() { delete parser; }

bool GifCreateImage(GifLoader* loader, int32_t width, int32_t height, int32_t colours) {
    if (!AppServicesGet().imageAdmit(width, height, IMAGE_MAPPED)) return false;
    IMAGE image = xvt_image_create(IMAGE_MAPPED, static_cast<short>(width), static_cast<short>(height));
    if (!image) return false;
    GifParser* p = loader->parser;
    int32_t t = p->transparentIndex;
    if (t >= 0 && t < 256) {
        COLOR back = AppServicesGet().backColor();
        p->red[t] = static_cast<uint8_t>(back >> 16);
        p->green[t] = static_cast<uint8_t>(back >> 8);
        p->blue[t] = static_cast<uint8_t>(back);
    }
    xvt_image_set_ncolors(image, static_cast<short>(colours));
    int32_t lightest = 0, darkest = 0;
    int32_t lightestBrightness = 0, darkestBrightness = 2550;
    for (int32_t i = colours - 1; i >= 0; --i) {
        xvt_image_set_clut(image, static_cast<short>(i), KitRgb(p->red[i], p->green[i], p->blue[i]));
        int32_t brightness = 3 * p->red[i] + 6 * p->green[i] + p->blue[i];
        if (brightness > lightestBrightness) lightest = i, lightestBrightness = brightness;
        if (brightness < darkestBrightness) darkest = i, darkestBrightness = brightness;
    }
    // Light with dark diagonals 4 pixels apart, until rows arrive.
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = xvt_image_get_scanline(image, static_cast<short>(y));
        std::memset(line, lightest, static_cast<size_t>(width));
        for (int32_t x = y % 4; x < width; x += 4) line[x] = static_cast<uint8_t>(darkest);
    }
    loader->image = image;
    loader->row = 0;
    loader->previousRow = -1;
    return true;
}

IMAGE GifLoaderStep(GifLoader* loader) {
    if (!loader->image) {
        if (loader->refused) return nullptr;
        GifParserStep(loader->parser);
        int32_t width, height, colours;
        if (!GifGetSize(loader->parser, &width, &height, &colours)) return nullptr;
        if (!GifCreateImage(loader, width, height, colours)) {
            loader->refused = true;
            return nullptr;
        }
    }
    while (loader->row != -1) {
        // Nobody will see the rest: the session's end is not to wait for it.
        if (KitAppSessionEnding()) break;
        uint8_t* line = xvt_image_get_scanline(loader->image, static_cast<short>(loader->row));
        int32_t row = GifNextRow(loader->parser, line);
        if (row == loader->previousRow) break;  // no progress: the data has not arrived
        loader->previousRow = row;
        loader->row = row;
    }
    return loader->image;
}

// --- The flat interface ---

GifLoader* GifOpen(StoreReader* reader) { return reader ? new GifLoader(reader) : nullptr; }

IMAGE GifDecodeMore(GifLoader* loader) { return loader ? GifLoaderStep(loader) : nullptr; }

void GifClose(GifLoader* loader) { delete loader; }

IMAGE GifDecode(StoreReader* reader) {
    if (!reader) return nullptr;
    GifLoader loader(reader);
    return GifLoaderStep(&loader);
}

IMAGE GifLoadFile(const char* path) {
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return nullptr;
    StoreWriter* writer = StoreCreate(200, "image/gif");
    StoreWriterCopyFrom(writer, file);
    std::fclose(file);
    // A copy that failed finishes as an error page, which decodes to nothing.
    StoreId id = StoreFinish(writer);
    StoreReader* reader = StoreOpen(id, nullptr);
    if (!reader) {
        StoreDocDrop(StoreFindById(id));
        return nullptr;
    }
    IMAGE image = GifDecode(reader);
    StoreClose(reader);  // the last reader: the document goes with it
    return image;
}
