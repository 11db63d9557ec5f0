#include "view/jpeg.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
#include <bit>
#include <csetjmp>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "kit/app.h"
#include "kit/attr.h"
#include "lib/gif.h"
#include "view/imagecache.h"
#include "view/viewhost.h"

namespace {

// The decoding's error record: where an abandoned decoding resumes.
struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf resume;
};

// Bytes read from the file at once.  libjpeg's own stdio source reads 4096,
// and its fast Huffman path wants 512 bytes a block of an MCU at hand, so
// near every refill it took the slow path.
constexpr size_t kReadBytes = 65536;

struct JpegSource {
    jpeg_source_mgr pub;
    FILE* file;
    bool started;
    JOCTET buffer[kReadBytes];
};

void SourceInit(j_decompress_ptr cinfo) { reinterpret_cast<JpegSource*>(cinfo->src)->started = false; }

boolean SourceFill(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t n = std::fread(src->buffer, 1, kReadBytes, src->file);
    if (n == 0) {
        if (!src->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // As libjpeg's own sources do: the warning, then an end of image in
        // place of the missing bytes.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->started = true;
    return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    while (size_t(count) > src->bytes_in_buffer) {
        count -= long(src->bytes_in_buffer);
        SourceFill(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

void SourceTerm(j_decompress_ptr) {}

// Rows handed to libjpeg at once: more than any file's row group, so that
// it never decodes into a buffer of its own and copies.
constexpr int kRowsAtOnce = 16;
// An output pixel (upsampling, the inverse transform, colour conversion)
// costs about four times what one pixel of a scan's coefficients does.
constexpr int64_t kOutputWeight = 4;

// The kit's 0x00RRGGBB word in memory order.
constexpr J_COLOR_SPACE kDirectSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

ImageJpegOutput* OutputOf(jpeg_decompress_struct* cinfo) { return static_cast<ImageJpegOutput*>(cinfo->client_data); }

[[noreturn]] void Abandon(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->resume, 1); }
[[noreturn]] void Abandon(j_decompress_ptr cinfo) { Abandon(reinterpret_cast<j_common_ptr>(cinfo)); }

bool SizeShown(JDIMENSION width, JDIMENSION height) {
    return width >= 1 && height >= 1 && width <= JDIMENSION(GIF_MAX_SIDE) && height <= JDIMENSION(GIF_MAX_SIDE) &&
           int64_t(width) * height <= GIF_MAX_PIXELS;
}

// The colours a display type quantises to; 256 for direct colour.
int DisplayColours(long type) {
    switch (type) {
    case DISPLAY_MONO: return 2;
    case DISPLAY_GRAY_16:
    case DISPLAY_COLOR_16: return 16;
    default: return 256;
    }
}

bool DisplayGrey(long type) { return type == DISPLAY_MONO || type == DISPLAY_GRAY_16 || type == DISPLAY_GRAY_256; }

}  // namespace

// One decoding, from its header to its last row, held between the calls
// that move it on.
struct ImageJpegDecode {
    enum Stage { SCANS, OUTPUT_START, ROWS, ENDED };

    jpeg_decompress_struct cinfo{};
    JpegError error{};
    JpegSource source;
    ImageJpegOutput output{};
    Stage stage = SCANS;
    bool failed = false;
    bool created = false;  // jpeg_create_decompress ran: its memory must go
};

namespace {

// libjpeg's memory goes, and a picture made is destroyed: the answer will be
// the broken placeholder.
void Fail(ImageJpegDecode* d) {
    if (d->created) jpeg_destroy_decompress(&d->cinfo);
    d->created = false;
    xvt_image_destroy(d->output.image);
    d->output.image = nullptr;
    d->failed = true;
    d->stage = ImageJpegDecode::ENDED;
}

// Makes the picture as soon as its size is known, so that what the
// decoding takes counts in the budget from the start.
void MakeImage(ImageJpegDecode* d) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    jpeg_calc_output_dimensions(cinfo);
    IMAGE_FORMAT format = cinfo->out_color_components == 1 || cinfo->quantize_colors ? IMAGE_MAPPED : IMAGE_RGB;
    if (!SizeShown(cinfo->output_width, cinfo->output_height) ||
        !ImageBudgetAdmit(int32_t(cinfo->output_width), int32_t(cinfo->output_height), format))
        Abandon(cinfo);
    d->output.format = format;
    d->output.image =
        xvt_image_create(format, static_cast<short>(cinfo->output_width), static_cast<short>(cinfo->output_height));
    if (!d->output.image) Abandon(cinfo);
}

// The scans of a progressive file, one row of blocks at a time, until the
// work is spent or the input has ended.  Each scan costs its pixels again:
// past IMAGE_JPEG_MAX_WORK the file is refused, whatever scans it still has.
void ConsumeScans(ImageJpegDecode* d, int64_t& work) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    int64_t pixels = int64_t(cinfo->image_width) * cinfo->image_height;
    int64_t rowPixels = int64_t(cinfo->image_width) * cinfo->max_v_samp_factor * DCTSIZE;
    while (work > 0) {
        // The session is ending: nobody will see the picture.
        if (KitAppSessionEnding()) Abandon(cinfo);
        int got = jpeg_consume_input(cinfo);
        if (got == JPEG_REACHED_EOI) {
            d->stage = ImageJpegDecode::OUTPUT_START;
            return;
        }
        // A source that cannot suspend always delivers; nothing would end the loop otherwise.
        if (got == JPEG_SUSPENDED) Abandon(cinfo);
        if (cinfo->input_scan_number > IMAGE_JPEG_MAX_SCANS || pixels * cinfo->input_scan_number > IMAGE_JPEG_MAX_WORK)
            Abandon(cinfo);
        work -= got == JPEG_ROW_COMPLETED ? rowPixels : 1;
    }
}

// Rows of the picture, until the work is spent or the last one is in.
void PutRows(ImageJpegDecode* d, int64_t& work) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    while (work > 0 && cinfo->output_scanline < cinfo->output_height) {
        if (KitAppSessionEnding()) Abandon(cinfo);
        JDIMENSION before = cinfo->output_scanline;
        ImageJpegPutRows(cinfo, kRowsAtOnce);
        work -= int64_t(cinfo->output_scanline - before) * cinfo->output_width * kOutputWeight;
    }
    if (cinfo->output_scanline < cinfo->output_height) return;
    ImageJpegOutputTerm(cinfo);
    if (cinfo->buffered_image) jpeg_finish_output(cinfo);
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    d->created = false;
    d->stage = ImageJpegDecode::ENDED;
}

}  // namespace

IMAGE ImageReadJpeg(const char* path) {
    FILE* file = std::fopen(path, "rbe");
    if (!file) {
        std::string text = std::string("can't open ") + path + "\n";
        ViewHostGet().msgErrorText(text.c_str());
        return nullptr;
    }
    IMAGE image = ImageReadJpegFile(file);
    std::fclose(file);
    return image;
}

IMAGE ImageReadJpegFile(FILE* file) {
    ImageJpegDecode* decode = ImageJpegBegin(file);
    ImageJpegContinue(decode, INT64_MAX);
    return ImageJpegEnd(decode);
}

// Nothing here may need destroying when libjpeg jumps back: the jump skips
// every destructor between it and the resume point.
ImageJpegDecode* ImageJpegBegin(FILE* file) {
    auto* d = new ImageJpegDecode;
    jpeg_decompress_struct* cinfo = &d->cinfo;
    cinfo->err = jpeg_std_error(&d->error.pub);
    d->error.pub.error_exit = ImageJpegErrorExit;
    d->error.pub.emit_message = ImageJpegAbort;
    if (setjmp(d->error.resume)) {
        Fail(d);
        return d;
    }
    jpeg_create_decompress(cinfo);
    d->created = true;
    cinfo->mem->max_memory_to_use = IMAGE_JPEG_MEMORY;
    cinfo->client_data = &d->output;
    d->source.pub = jpeg_source_mgr{};
    d->source.pub.init_source = SourceInit;
    d->source.pub.fill_input_buffer = SourceFill;
    d->source.pub.skip_input_data = SourceSkip;
    d->source.pub.resync_to_restart = jpeg_resync_to_restart;
    d->source.pub.term_source = SourceTerm;
    d->source.file = file;
    cinfo->src = &d->source.pub;
    jpeg_read_header(cinfo, TRUE);
    if (!SizeShown(cinfo->image_width, cinfo->image_height)) Abandon(cinfo);
    ImageJpegSelectOutput(cinfo);
    // The scans of a progressive file are gathered one row of blocks at a
    // time (libjpeg's buffered mode), where a plain start would read them
    // all at once.
    cinfo->buffered_image = jpeg_has_multiple_scans(cinfo);
    MakeImage(d);
    jpeg_start_decompress(cinfo);
    d->stage = cinfo->buffered_image ? ImageJpegDecode::SCANS : ImageJpegDecode::OUTPUT_START;
    return d;
}

namespace {

// The stages in turn until the work is spent; libjpeg may jump out of it to
// ImageJpegContinue's resume point.
void Advance(ImageJpegDecode* d, int64_t work) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    while (work > 0 && d->stage != ImageJpegDecode::ENDED) {
        switch (d->stage) {
        case ImageJpegDecode::SCANS: ConsumeScans(d, work); break;
        case ImageJpegDecode::OUTPUT_START:
            if (cinfo->buffered_image) jpeg_start_output(cinfo, cinfo->input_scan_number);
            ImageJpegOutputInit(cinfo);
            d->stage = ImageJpegDecode::ROWS;
            break;
        case ImageJpegDecode::ROWS: PutRows(d, work); break;
        case ImageJpegDecode::ENDED: break;
        }
    }
}

}  // namespace

bool ImageJpegContinue(ImageJpegDecode* d, int64_t work) {
    if (!d || d->stage == ImageJpegDecode::ENDED) return true;
    if (setjmp(d->error.resume)) {
        Fail(d);
        return true;
    }
    Advance(d, work);
    return d->stage == ImageJpegDecode::ENDED;
}

IMAGE ImageJpegEnd(ImageJpegDecode* d) {
    if (!d) return ImageBrokenIcon();
    if (d->stage != ImageJpegDecode::ENDED) Fail(d);
    IMAGE image = d->failed ? ImageBrokenIcon() : d->output.image;
    delete d;
    return image;
}

void ImageJpegSelectOutput(jpeg_decompress_struct* cinfo) {
    ImageJpegOutput* out = OutputOf(cinfo);
    long type = xvt_vobj_get_attr(NULL_WIN, ATTR_DISPLAY_TYPE);
    if (type < DISPLAY_MONO || type > DISPLAY_DIRECT) type = DISPLAY_DIRECT;
    out->displayType = type;
    bool grey = DisplayGrey(type) || cinfo->num_components == 1;
    int colours = DisplayColours(type);
    // Quantising grey to 256 levels maps every level onto itself: the
    // levels go through as they are, with a ramp for their table.
    cinfo->quantize_colors = grey ? colours < 256 : type != DISPLAY_DIRECT;
    cinfo->desired_number_of_colors = colours;
    cinfo->out_color_space = grey ? JCS_GRAYSCALE : cinfo->quantize_colors ? JCS_RGB : kDirectSpace;
}

void ImageJpegOutputInit(jpeg_decompress_struct* cinfo) {
    ImageJpegOutput* out = OutputOf(cinfo);
    out->format = cinfo->output_components == 1 ? IMAGE_MAPPED : IMAGE_RGB;
    out->nextRow = 0;
    // Made with the header's output size, which the start keeps.
    if (!out->image)
        out->image = xvt_image_create(out->format, static_cast<short>(cinfo->output_width),
                                      static_cast<short>(cinfo->output_height));
    if (!out->image) Abandon(cinfo);
    if (cinfo->quantize_colors) {
        ImageJpegPutColorMap(cinfo, cinfo->actual_number_of_colors, cinfo->colormap);
    } else if (out->format == IMAGE_MAPPED) {
        JSAMPLE ramp[256];
        for (int i = 0; i < 256; ++i) ramp[i] = static_cast<JSAMPLE>(i);
        JSAMPROW rows[1] = {ramp};
        ImageJpegPutColorMap(cinfo, 256, rows);
    }
}

void ImageJpegPutColorMap(jpeg_decompress_struct* cinfo, int ncolors, unsigned char* const* colormap) {
    IMAGE image = OutputOf(cinfo)->image;
    if (!image || !colormap || ncolors < 0) return;
    if (ncolors > 256) ncolors = 256;
    int shift = cinfo->data_precision > 8 ? cinfo->data_precision - 8 : 0;
    bool grey = cinfo->out_color_components == 1;
    xvt_image_set_ncolors(image, static_cast<short>(ncolors));
    for (int i = 0; i < ncolors; ++i) {
        COLOR red = colormap[0][i] >> shift;
        COLOR green = grey ? red : COLOR(colormap[1][i] >> shift);
        COLOR blue = grey ? red : COLOR(colormap[2][i] >> shift);
        xvt_image_set_clut(image, static_cast<short>(i), red << 16 | green << 8 | blue);
    }
}

void ImageJpegPutRows(jpeg_decompress_struct* cinfo, int maxRows) {
    ImageJpegOutput* out = OutputOf(cinfo);
    IMAGE image = out->image;
    JSAMPROW rows[kRowsAtOnce];
    if (maxRows > kRowsAtOnce) maxRows = kRowsAtOnce;
    int count = 0;
    while (count < maxRows && out->nextRow + count < int32_t(cinfo->output_height)) {
        rows[count] = xvt_image_get_scanline(image, static_cast<short>(out->nextRow + count));
        ++count;
    }
    if (count == 0) return;
    JDIMENSION got = jpeg_read_scanlines(cinfo, rows, JDIMENSION(count));
    // A source that cannot suspend always delivers; nothing would end the loop otherwise.
    if (got == 0) Abandon(cinfo);
    out->nextRow += int32_t(got);
}

void ImageJpegOutputTerm(jpeg_decompress_struct*) {}

void ImageJpegAbort(jpeg_common_struct* cinfo, int msg_level) {
    if (msg_level < 0) Abandon(cinfo);
}

void ImageJpegErrorExit(jpeg_common_struct* cinfo) { Abandon(cinfo); }
