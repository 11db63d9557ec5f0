// The JPEG reader: a JPEG (JFIF) file into a kit image through libjpeg, in
// the colours the display can show.
//
// The display type (kit attribute 105) chooses the output: 0 two greys, 1
// sixteen greys, 2 256 greys, 3 sixteen colours, 4 256 colours (each an 8-bit
// colour-mapped image quantised by libjpeg), 5 direct colour (a 24-bit image;
// a type the kit does not name reads as 5).  A greyscale JPEG is always grey;
// at 256 greys it is mapped through a plain ramp.
//
// The first warning or error of libjpeg (damaged data, a file that ends
// early, an unsupported kind) abandons the decoding: its memory is released,
// an image already made is destroyed and the answer is the broken
// placeholder.  So is a side of 0 or above GIF_MAX_SIDE, more than
// GIF_MAX_PIXELS pixels (both refused before pixel memory is taken), more
// than IMAGE_JPEG_MAX_SCANS scans, or a file whose whole-image buffers
// (progressive coefficients, two-pass quantisation) need more than
// IMAGE_JPEG_MEMORY bytes.
#pragma once
#include <cstdint>
#include <cstdio>

#include "kit/image.h"
#include "kit/types.h"

struct jpeg_common_struct;
struct jpeg_decompress_struct;

// libjpeg's limit for the buffers it could otherwise move to a backing store
// (which it does not have): 128 MB holds the coefficients of a progressive
// JPEG up to about 44 megapixels at 4:2:0 (22 at 4:4:4) and still stops a
// small file from announcing a huge image.  JPEGMEM is not read.
constexpr long IMAGE_JPEG_MEMORY = 128L * 1024 * 1024;
// A progressive JPEG of many tiny scans can keep the decoder busy for
// minutes; real ones have about ten.  libjpeg-turbo's own limit.
constexpr int IMAGE_JPEG_MAX_SCANS = 500;

// What the output routines share while a JPEG is decoded (the decoding
// record's client data).
struct ImageJpegOutput {
    // Made by the output start; destroyed when the decoding is abandoned,
    // which reads it after the jump back.
    IMAGE volatile image;
    int32_t nextRow;       // the next pixel row of the image to fill
    IMAGE_FORMAT format;   // IMAGE_MAPPED or IMAGE_RGB
    long displayType;      // read by the output selection
};

// The JPEG file at path as a kit image; the broken placeholder when it
// cannot be decoded; null, after the error box "can't open PATH", when it
// cannot be opened.  The file is closed on every path.
IMAGE ImageReadJpeg(const char* path);
// The same from an open file, read from where it stands; never null.  The
// file stays open.
IMAGE ImageReadJpegFile(FILE* file);

// The steps of one decoding, in their order (ImageReadJpegFile runs them).
// Between the header and the start of decompression: the output colours and
// quantisation by display type.
void ImageJpegSelectOutput(jpeg_decompress_struct* cinfo);
// After the start: the image of the output's size and format, and for a
// mapped image its colour table.
void ImageJpegOutputInit(jpeg_decompress_struct* cinfo);
// Entry i of the image's table from entry i of the map's rows (one row for
// grey, three for colour).
void ImageJpegPutColorMap(jpeg_decompress_struct* cinfo, int ncolors, unsigned char* const* colormap);
// Decodes every remaining row straight into the image's pixel rows.
void ImageJpegPutRows(jpeg_decompress_struct* cinfo);
void ImageJpegOutputTerm(jpeg_decompress_struct* cinfo);
// libjpeg's message routine: a warning abandons the decoding; trace
// messages are ignored.
void ImageJpegAbort(jpeg_common_struct* cinfo, int msg_level);
// libjpeg's error exit: abandons the decoding.
[[noreturn]] void ImageJpegErrorExit(jpeg_common_struct* cinfo);
