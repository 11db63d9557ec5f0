#include "view/jpeg.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
#include <bit>
#include <csetjmp>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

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

// The kit's 0x00RRGGBB word in memory order.
constexpr J_COLOR_SPACE kDirectSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

ImageJpegOutput* OutputOf(jpeg_decompress_struct* cinfo) { return static_cast<ImageJpegOutput*>(cinfo->client_data); }

[[noreturn]] void Abandon(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->resume, 1); }

void ScanLimit(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > IMAGE_JPEG_MAX_SCANS)
        Abandon(cinfo);
}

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

// Nothing here may need destroying when libjpeg jumps back: the jump skips
// every destructor between it and the resume point.
IMAGE ImageReadJpegFile(FILE* file) {
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    jpeg_progress_mgr progress{};
    JpegSource source;
    ImageJpegOutput output{};
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = ImageJpegErrorExit;
    error.pub.emit_message = ImageJpegAbort;
    progress.progress_monitor = ScanLimit;
    if (setjmp(error.resume)) {
        jpeg_destroy_decompress(&cinfo);
        xvt_image_destroy(output.image);
        return ImageBrokenIcon();
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = IMAGE_JPEG_MEMORY;
    cinfo.client_data = &output;
    cinfo.progress = &progress;
    source.pub = jpeg_source_mgr{};
    source.pub.init_source = SourceInit;
    source.pub.fill_input_buffer = SourceFill;
    source.pub.skip_input_data = SourceSkip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = SourceTerm;
    source.file = file;
    cinfo.src = &source.pub;
    jpeg_read_header(&cinfo, TRUE);
    if (!SizeShown(cinfo.image_width, cinfo.image_height)) Abandon(reinterpret_cast<j_common_ptr>(&cinfo));
    ImageJpegSelectOutput(&cinfo);
    jpeg_start_decompress(&cinfo);
    ImageJpegOutputInit(&cinfo);
    ImageJpegPutRows(&cinfo);
    ImageJpegOutputTerm(&cinfo);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return output.image;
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
    // The size was checked against the kit's sides before decompression.
    out->image = xvt_image_create(out->format, static_cast<short>(cinfo->output_width),
                                  static_cast<short>(cinfo->output_height));
    if (!out->image) Abandon(reinterpret_cast<j_common_ptr>(cinfo));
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

void ImageJpegPutRows(jpeg_decompress_struct* cinfo) {
    ImageJpegOutput* out = OutputOf(cinfo);
    IMAGE image = out->image;
    JSAMPROW rows[kRowsAtOnce];
    while (cinfo->output_scanline < cinfo->output_height) {
        int count = 0;
        while (count < kRowsAtOnce && out->nextRow + count < int32_t(cinfo->output_height)) {
            rows[count] = xvt_image_get_scanline(image, static_cast<short>(out->nextRow + count));
            ++count;
        }
        JDIMENSION got = jpeg_read_scanlines(cinfo, rows, JDIMENSION(count));
        // A source that cannot suspend always delivers; nothing would end the loop otherwise.
        if (got == 0) Abandon(reinterpret_cast<j_common_ptr>(cinfo));
        out->nextRow += int32_t(got);
    }
}

void ImageJpegOutputTerm(jpeg_decompress_struct*) {}

void ImageJpegAbort(jpeg_common_struct* cinfo, int msg_level) {
    if (msg_level < 0) Abandon(cinfo);
}

void ImageJpegErrorExit(jpeg_common_struct* cinfo) { Abandon(cinfo); }
