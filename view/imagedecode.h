// Pictures decoded between the program's passes: a JPEG whose decoding is
// more work than one go may take is moved on a slice at a time from the
// tick, so that the window answers, Stop stops it and the session's end is
// not held up, and its page gets the picture when the last slice is done.
#pragma once
#include <cstdint>
#include <cstdio>

#include "view/jpeg.h"

struct ImageCacheEntry;
struct PageView;

// The work of one slice, in the pixels of ImageJpegContinue: 10 to 25 ms in
// a Release build (a photograph's scans take about 1.3 ns a pixel, noise's
// 3).  A decoding that ends within one slice (a baseline picture of two
// megapixels) is done in the reader's own call, as before.
constexpr int64_t IMAGE_DECODE_SLICE_WORK = int64_t(8) << 20;
// Slices one tick runs at most: the tick leaves time to the events between
// ticks, so that Stop and the session's end act within 100 ms.
constexpr int IMAGE_DECODE_SLICES_A_TICK = 3;

// Takes over a decoding begun (and not ended) for the entry, and the open
// file it reads from its start (closed at its end), for the view that asked
// (null for none) and whether that view shows it at once (not a load in the
// background).  The entry stays fetching until it ends.  Decodings run one
// after another, oldest first; one queued behind another is ended at once
// and begun again from the file when its turn comes, so that only one
// holds its buffers and its picture.
void ImageDecodeQueue(ImageCacheEntry* entry, PageView* view, bool background, ImageJpegDecode* decode, FILE* file);
// The tick: a few slices of the oldest decodings.  Each that ends hands its
// picture to the transfer layer (LoadImageDecoded).  True while decodings
// are left.
bool ImageRunDecodes();
// Stop: the decodings the view asked for (all for null) are abandoned; their
// entries show the pending placeholder, neither loaded nor fetching, and are
// fetched again when next asked for.
void ImageStopDecodes(const void* view);
// True when a decoding the view asked for goes on.
bool ImageDecodesPending(const void* view);
// A view that is being freed: its decodings go on without it.
void ImageDecodeForgetView(const PageView* view);
