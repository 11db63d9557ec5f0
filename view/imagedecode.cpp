#include "view/imagedecode.h"

#include "kit/app.h"
#include "view/imagecache.h"
#include "view/viewhost.h"

namespace {

struct DecodeJob {
    DecodeJob* next;
    ImageCacheEntry* entry;
    PageView* view;
    bool background;
    ImageJpegDecode* decode;
    FILE* file;
};

// Oldest first: a page's pictures fill in in the order they were asked for.
DecodeJob* g_jobs = nullptr;

void Unlink(DecodeJob* job) {
    for (DecodeJob** link = &g_jobs; *link; link = &(*link)->next)
        if (*link == job) {
            *link = job->next;
            return;
        }
}

}  // namespace

void ImageDecodeQueue(ImageCacheEntry* entry, PageView* view, bool background, ImageJpegDecode* decode, FILE* file) {
    // Only the oldest decoding holds libjpeg's buffers and its picture (a
    // progressive file's coefficients take twice its pixels): the others
    // begin again from their file's start once it is their turn.
    if (g_jobs) {
        ImageJpegEnd(decode);
        decode = nullptr;
    }
    auto* job = new DecodeJob{nullptr, entry, view, background, decode, file};
    DecodeJob** link = &g_jobs;
    while (*link) link = &(*link)->next;
    *link = job;
    entry->flags |= IMAGE_FETCHING;
}

bool ImageRunDecodes() {
    for (int slice = 0; slice < IMAGE_DECODE_SLICES_A_TICK && g_jobs && !KitAppSessionEnding(); ++slice) {
        DecodeJob* job = g_jobs;
        if (!job->decode) {
            std::rewind(job->file);
            job->decode = ImageJpegBegin(job->file);
        }
        if (!ImageJpegContinue(job->decode, IMAGE_DECODE_SLICE_WORK)) continue;
        // Off the list before the picture goes out: its page's layout may
        // ask for more.
        Unlink(job);
        IMAGE image = ImageJpegEnd(job->decode);
        std::fclose(job->file);
        ViewHostGet().loadImageDecoded(job->entry, job->view, image, job->background);
        delete job;
    }
    return g_jobs != nullptr;
}

void ImageStopDecodes(const void* view) {
    for (DecodeJob** link = &g_jobs; *link;) {
        DecodeJob* job = *link;
        if (view && job->view != view) {
            link = &job->next;
            continue;
        }
        *link = job->next;
        if (job->decode) ImageJpegEnd(job->decode);
        std::fclose(job->file);
        ImageUnload(job->entry);
        delete job;
    }
}

bool ImageDecodesPending(const void* view) {
    for (DecodeJob* job = g_jobs; job; job = job->next)
        if (job->view == view) return true;
    return false;
}

void ImageDecodeForgetView(const PageView* view) {
    for (DecodeJob* job = g_jobs; job; job = job->next)
        if (job->view == view) job->view = nullptr;
}
