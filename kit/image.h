// Kit images: pixel arrays the program fills and draws.
#pragma once
#include "kit/types.h"

enum IMAGE_FORMAT : int {
    IMAGE_NONE = 0,
    // 8-bit colour-mapped: one byte per pixel; its colour table always holds
    // 256 entries, unset ones black, so any byte written shows.
    IMAGE_MAPPED = 1,
    // 24-bit colour: one 32-bit word 0x00RRGGBB per pixel.
    IMAGE_RGB = 2,
    // Two-colour: it keeps the colours it was filled and set with.
    IMAGE_MONO = 3,
};

// A new image, all pixels 0 (black); null for a bad format or size.
IMAGE xvt_image_create(IMAGE_FORMAT format, short width, short height);
void xvt_image_destroy(IMAGE image);
// A writable pointer to the row: 1 byte a pixel (mapped) or 4 (the others).  It stays
// valid until the image is destroyed: kit images never share their pixels.
unsigned char* xvt_image_get_scanline(IMAGE image, short row);
void xvt_image_set_ncolors(IMAGE image, short ncolors);
short xvt_image_get_ncolors(IMAGE image);
void xvt_image_set_clut(IMAGE image, short index, COLOR color);
COLOR xvt_image_get_clut(IMAGE image, short index);
void xvt_image_fill_rect(IMAGE image, COLOR color, const RCT* rct);
// On a mapped image the colour's nearest table entry is written.
void xvt_image_set_pixel(IMAGE image, PNT p, COLOR color);
COLOR xvt_image_get_pixel(IMAGE image, PNT p);
void xvt_image_get_dimensions(IMAGE image, short* width, short* height);
IMAGE_FORMAT xvt_image_get_format(IMAGE image);
// A BMP file (the only format read: the files come from outside), as a
// mapped or RGB image; null when it is not a readable BMP.
IMAGE xvt_image_read(const FILE_SPEC* spec);
// A new image from the picture resource, or null; the caller destroys it.
IMAGE xvt_res_get_image(long id);
// Scales the source rectangle of the image to the destination in copy mode.
void xvt_dwin_draw_image(WINDOW win, IMAGE image, const RCT* dest, const RCT* source);

// The bytes of pixels that all the images alive hold: what a budget for
// decoded pictures counts.
long long KitImageBytes();

// Inside the kit and for its test driver.
long KitImageLiveCount();
