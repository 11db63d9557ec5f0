/*
 * Builds JPEG files in memory with libjpeg, decodes them again with the same library, and offers
 * helpers to patch a stored size and compare two pictures. Compression and decompression share
 * Failure: an error inside libjpeg jumps back to the setjmp of the running function, which
 * releases the codec and returns an empty string or false. Synthetic pixels come from JpegPhoto,
 * so equal arguments give equal input.
 */
#include "tests/support/jpegwriter.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "kit/image.h"

namespace testsupport {

namespace {

// libjpeg hands its callbacks a pointer to pub alone, which they cast back to Failure, so pub must
// stay the first member. The resume point must be set before the first call that can fail.
struct Failure {
    jpeg_error_mgr pub;
    jmp_buf resume;
    int warnings = 0;
};

// libjpeg requires error_exit not to return, so control leaves by the jump.
[[noreturn]] void FailureExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Failure*>(cinfo->err)->resume, 1); }

// Negative levels are warnings about damaged data; other levels are trace messages, dropped here.
void CountWarning(j_common_ptr cinfo, int level) {
    if (level < 0) ++reinterpret_cast<Failure*>(cinfo->err)->warnings;
}

void FailureInit(Failure* failure) {
    // The defaults go in first, since they would overwrite the two handlers set below.
    jpeg_std_error(&failure->pub);
    failure->pub.error_exit = FailureExit;
    failure->pub.emit_message = CountWarning;
}

// One coefficient a scan, each refined as often as asked: a scan script of
// the greyscale image's one component.
std::vector<jpeg_scan_info> ManyScans(int refinements) {
    std::vector<jpeg_scan_info> scans;
    auto add = [&scans](int ss, int se, int ah, int al) {
        jpeg_scan_info s{};
        s.comps_in_scan = 1;
        s.component_index[0] = 0;
        s.Ss = ss;
        s.Se = se;
        s.Ah = ah;
        s.Al = al;
        scans.push_back(s);
    };
    // With 2 refinements each coefficient k gets three scans with (Ah, Al) of (0, 2), (2, 1) and
    // (1, 0), 192 in all. With 0 the inner loop does not run and one scan sends the full
    // precision.
    for (int k = 0; k < 64; ++k) {
        add(k, k, 0, refinements);
        for (int al = refinements - 1; al >= 0; --al) add(k, k, al + 1, al);
    }
    return scans;
}

}  // namespace

std::vector<uint8_t> JpegPhoto(int width, int height, int components, uint32_t seed, int grain) {
    std::vector<uint8_t> px(size_t(width) * size_t(height) * size_t(components));
    // Advances the function's own copy of seed. The upper bits are used because the low bits of
    // such a generator repeat quickly. A grain of 4 takes the value modulo 9 and subtracts 4,
    // giving -4 to 4.
    auto random = [&seed, grain] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(2 * grain + 1)) - grain;
    };
    size_t at = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                // The waves stay within 128 plus or minus 110, that is 18 to 238, so the clamp
                // below matters only for a grain above 17. The component number shifts phase and
                // period, so the channels differ.
                double v = 128 + 70 * std::sin((x + 37 * c) / (40.0 + 23 * c)) * std::cos(y / (31.0 + 11 * c)) +
                           40 * std::sin((x + y) / 97.0);
                px[at++] = static_cast<uint8_t>(std::clamp(v + random(), 0.0, 255.0));
            }
    return px;
}

std::string JpegEncode(const JpegSpec& spec, const std::vector<uint8_t>& pixels) {
    jpeg_compress_struct cinfo{};
    Failure failure;
    FailureInit(&failure);
    cinfo.err = &failure.pub;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Filled before the resume point: nothing changes them after it.
    const std::vector<jpeg_scan_info> scans = spec.refinements >= 0 ? ManyScans(spec.refinements)
                                                                    : std::vector<jpeg_scan_info>();
    // cinfo was zeroed, so destroying it works even when creation itself failed. The output buffer
    // is malloc'd by libjpeg and not released by the destroy call, hence the separate free.
    if (setjmp(failure.resume)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return std::string();
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(spec.width);
    cinfo.image_height = JDIMENSION(spec.height);
    cinfo.input_components = spec.components;
    // Must be set before jpeg_set_defaults, which derives the stored colour space and the
    // component table from it; the sampling factors are changed after that call for the same
    // reason.
    cinfo.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, spec.quality, TRUE);
    if (spec.components == 3) {
        cinfo.comp_info[0].h_samp_factor = spec.hSample;
        cinfo.comp_info[0].v_samp_factor = spec.vSample;
    }
    if (spec.progressive) jpeg_simple_progression(&cinfo);
    // Replaces any script chosen above. The script names component 0 alone, so it needs a
    // one-component image, and libjpeg keeps the pointer, so scans must live until compression
    // ends.
    if (!scans.empty()) {
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    cinfo.write_JFIF_header = spec.exif ? FALSE : TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts extra markers only after jpeg_start_compress and before the first scanline.
    if (spec.exif) {
        // "Exif", a little-endian TIFF header and an empty first directory.
        static const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
    }
    for (const std::string& comment : spec.comments)
        jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                          static_cast<unsigned>(comment.size()));
    size_t stride = size_t(spec.width) * size_t(spec.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg reads the rows without changing them, though its type is not const. The caller's
        // pixels must hold height times stride bytes.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer and size are final only after jpeg_finish_compress.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

std::string JpegEncode(const JpegSpec& spec) {
    return JpegEncode(spec, JpegPhoto(spec.width, spec.height, spec.components));
}

namespace {

// A plain decode, or with headerOnly the size from the header alone.
bool DecodePlain(const std::string& bytes, bool grey, bool headerOnly, JpegPlain* out) {
    jpeg_decompress_struct cinfo{};
    Failure failure;
    FailureInit(&failure);
    cinfo.err = &failure.pub;
    *out = JpegPlain();
    // After an error, out keeps what was filled in before it, such as the size from the header.
    if (setjmp(failure.resume)) {
        jpeg_destroy_decompress(&cinfo);
        out->warnings = failure.warnings;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    out->width = int(cinfo.image_width);
    out->height = int(cinfo.image_height);
    if (!headerOnly) {
        // jpeg_read_header sets a default here, so the choice comes after it and before the start;
        // the output dimensions are known only after the start.
        cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_start_decompress(&cinfo);
        size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
        out->pixels.resize(stride * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = out->pixels.data() + cinfo.output_scanline * stride;
            // Leaving early makes jpeg_finish_decompress raise an error, so a short read ends as
            // false, not as a partly filled success.
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
        }
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    out->warnings = failure.warnings;
    return true;
}

}  // namespace

bool JpegDecodePlain(const std::string& bytes, bool grey, JpegPlain* out) {
    return DecodePlain(bytes, grey, false, out);
}

bool JpegHeaderSize(const std::string& bytes, int* width, int* height) {
    JpegPlain header;
    // On failure the caller's width and height stay untouched.
    if (!DecodePlain(bytes, false, true, &header)) return false;
    *width = header.width;
    *height = header.height;
    return true;
}

std::string JpegWithSize(std::string bytes, int width, int height) {
    // Starts after the two-byte start marker. A segment's length counts its own two bytes but not
    // the marker, so a length of 16 at offset 2 leads to offset 20. Without a frame header the
    // bytes come back unchanged.
    for (size_t at = 2; at + 9 <= bytes.size();) {
        if (uint8_t(bytes[at]) != 0xFF) break;
        uint8_t marker = uint8_t(bytes[at + 1]);
        size_t length = size_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
        // SOF0 to SOF15, leaving out DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // After marker, length and one precision byte come height, then width, high byte
            // first: 300 is stored as 01 2C.
            bytes[at + 5] = char(height >> 8);
            bytes[at + 6] = char(height & 0xFF);
            bytes[at + 7] = char(width >> 8);
            bytes[at + 8] = char(width & 0xFF);
            break;
        }
        at += 2 + length;
    }
    return bytes;
}

bool JpegSameImage(IMAGE a, IMAGE b) {
    short aw, ah, bw, bh;
    xvt_image_get_dimensions(a, &aw, &ah);
    xvt_image_get_dimensions(b, &bw, &bh);
    // Equal dimensions are settled first, so the pixel loop stays inside both pictures.
    if (aw != bw || ah != bh || xvt_image_get_format(a) != xvt_image_get_format(b)) return false;
    if (xvt_image_get_ncolors(a) != xvt_image_get_ncolors(b)) return false;
    for (short y = 0; y < ah; ++y)
        for (short x = 0; x < aw; ++x)
            if (xvt_image_get_pixel(a, PNT{y, x}) != xvt_image_get_pixel(b, PNT{y, x})) return false;
    return true;
}

}  // namespace testsupport
