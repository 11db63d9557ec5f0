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
// GIF_MAX_PIXELS pixels, a picture the budget for pictures refuses
// (ImageBudgetAdmit: all refused before pixel memory is taken), more than
// IMAGE_JPEG_MAX_SCANS scans, scans whose pixels together pass
// IMAGE_JPEG_MAX_WORK, or a file whose whole-image buffers (progressive
// coefficients, two-pass quantisation) need more than IMAGE_JPEG_MEMORY
// bytes.  The end of the session (KitAppSessionEnding) abandons it too.
//
// A decoding can go in steps of bounded work (ImageJpegBegin, then
// ImageJpegContinue until it answers true, then ImageJpegEnd), so that a
// large or many-scanned picture is decoded between the program's passes
// while the window answers.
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
// The scan limit bounds scans, not work: 442 scans of 7600 by 7600 pixels
// took 8 seconds.  Each scan costs the picture's pixels, and a file whose
// scans come to more than this many pixels in all (about a second of
// decoding at most; 20 scans of 48 megapixels, where a camera's progressive
// photograph has about ten) is refused.
constexpr int64_t IMAGE_JPEG_MAX_WORK = int64_t(1) << 30;

// What the output routines share while a JPEG is decoded (the decoding
// record's client data).
struct ImageJpegOutput {
    // Made once the size is known; destroyed when the decoding is abandoned.
    IMAGE image;
    int32_t nextRow;       // the next pixel row of the image to fill
    IMAGE_FORMAT format;   // IMAGE_MAPPED or IMAGE_RGB
    long displayType;      // read by the output selection
};

// The JPEG file at path as a kit image; the broken placeholder when it
// cannot be decoded; null, after the error box "can't open PATH", when it
// cannot be opened.  The file is closed on every path.
IMAGE ImageReadJpeg(const char* path);
// The same from an open file, read from where it stands, in one go; never
// null.  The file stays open.
IMAGE ImageReadJpegFile(FILE* file);

// One decoding in steps.  Begin reads the header, chooses the output and
// makes the picture (or fails: Continue then answers true at once); the
// file is read from where it stands and must stay open until End.
struct ImageJpegDecode;
ImageJpegDecode* ImageJpegBegin(FILE* file);
// Decodes on for about the work given, in pixels: a scan's row of blocks
// counts its pixels, a row of the picture its pixels four times.  True once
// the decoding has ended, with the picture or without.
bool ImageJpegContinue(ImageJpegDecode* decode, int64_t work);
// The picture (the broken placeholder when the decoding failed or had not
// ended: it is abandoned then); the decoding is freed.
IMAGE ImageJpegEnd(ImageJpegDecode* decode);

// The steps of one decoding, in their order.  Between the header and the
// start of decompression: the output colours and quantisation by display
// type.
void ImageJpegSelectOutput(jpeg_decompress_struct* cinfo);
// At the start of the output: the image of the output's size and format
// (unless made already), and for a mapped image its colour table.
void ImageJpegOutputInit(jpeg_decompress_struct* cinfo);
// Entry i of the image's table from entry i of the map's rows (one row for
// grey, three for colour).
void ImageJpegPutColorMap(jpeg_decompress_struct* cinfo, int ncolors, unsigned char* const* colormap);
// Decodes up to that many of the remaining rows straight into the image's
// pixel rows.
void ImageJpegPutRows(jpeg_decompress_struct* cinfo, int maxRows);
void ImageJpegOutputTerm(jpeg_decompress_struct* cinfo);
// libjpeg's message routine: a warning abandons the decoding; trace
// messages are ignored.
void ImageJpegAbort(jpeg_common_struct* cinfo, int msg_level);
// libjpeg's error exit: abandons the decoding.
[[noreturn]] void ImageJpegErrorExit(jpeg_common_struct* cinfo);
