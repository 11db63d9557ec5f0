/*
 * Holds pictures as Qt images whose pixels the program can read and write, and draws them onto
 * window surfaces. They start blank from xvt_image_create, or come from a decoded file or resource
 * through Adopt, which converts them to one of two layouts: a byte indexing a 256-entry table, or
 * a 32-bit word. A colour written to a mapped image becomes the index of a near table entry.
 * Creation adds each image to g_live and g_liveBytes, and xvt_image_destroy takes it off again.
 */
#include "kit/image.h"

#include <QImageReader>
#include <cstring>

#include "kit/errmsg.h"
#include "kit/fsys.h"
#include "kit/palette.h"
#include "kit/res.h"
#include "kit/surface.h"

struct KitImage {
    QImage image;  // Indexed8 for IMAGE_MAPPED, RGB32 otherwise; never shared
    IMAGE_FORMAT format = IMAGE_NONE;
    // Stays 0 for RGB and mono images, and for a new mapped image until the program sets it.
    short ncolors = 0;
};

namespace {

// Images past this many pixels are refused: a picture from outside may claim
// any size, and 64 M pixels (256 MB of RGB) is beyond any the program shows.
constexpr qint64 MAX_PIXELS = qint64(1) << 26;
long g_live = 0;
long long g_liveBytes = 0;

// Qt pads rows to 4 bytes, so a mapped image 5 wide and 3 high counts 8 * 3 = 24 bytes. The colour
// table is not counted.
long long PixelBytes(const QImage& image) { return static_cast<long long>(image.sizeInBytes()); }

bool Inside(const KitImage* img, int x, int y) {
    return img && x >= 0 && y >= 0 && x < img->image.width() && y < img->image.height();
}

// The table entry nearest to a colour, among the colours in use.
int NearestIndex(const KitImage& img, QRgb rgb) {
    const QList<QRgb> table = img.image.colorTable();
    // With ncolors 16 only indexes 0 to 15 are candidates, which keeps the black padding out of
    // the search; with 0 the whole table is searched.
    int count = std::min(img.ncolors > 0 ? static_cast<int>(img.ncolors) : 256, static_cast<int>(table.size()));
    return KitPaletteNearest(rgb, table.constData(), count);
}

KitImage* Adopt(QImage picture) {
    // Sides stop at 32767 because dimensions are handed out as short. The product is taken in 64
    // bits so that it cannot overflow; 8192 by 8192 is exactly MAX_PIXELS and passes.
    if (picture.isNull() || qint64(picture.width()) * picture.height() > MAX_PIXELS || picture.width() > 32767 ||
        picture.height() > 32767)
        return nullptr;
    auto* img = new KitImage;
    ++g_live;
    // A picture of at most 8 bits stays mapped only if it has a colour table; greyscale without
    // one becomes RGB.
    if (picture.depth() <= 8 && picture.colorCount() > 0) {
        QImage mapped = picture.convertToFormat(QImage::Format_Indexed8);
        // Must be read before the padding, after which the count would be 256: a two-colour bitmap
        // gives 2 here.
        int used = mapped.colorCount();
        // Every byte value shows: the table is padded to 256 entries of black.
        QVector<QRgb> table = mapped.colorTable();
        table.resize(256, qRgb(0, 0, 0));
        for (QRgb& c : table) c |= 0xFF000000u;
        mapped.setColorTable(table);
        img->image = std::move(mapped);
        img->format = IMAGE_MAPPED;
        img->ncolors = static_cast<short>(used);
    } else {
        img->image = picture.convertToFormat(QImage::Format_RGB32);
        img->format = IMAGE_RGB;
    }
    // Converting to the format a picture already has returns an image that shares its pixels.
    // Detaching here means a later scanLine need not move them, so row pointers stay valid.
    img->image.detach();
    g_liveBytes += PixelBytes(img->image);
    return img;
}

// The program writes 0x00RRGGBB into RGB images; Qt reads the top byte as alpha.
void ForceOpaque(KitImage& img) {
    // Mono images are stored as RGB32 too, so they are also treated here.
    if (img.image.format() != QImage::Format_RGB32) return;
    for (int y = 0; y < img.image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.image.scanLine(y));
        for (int x = 0; x < img.image.width(); ++x) line[x] |= 0xFF000000u;
    }
}

}  // namespace

IMAGE xvt_image_create(IMAGE_FORMAT format, short width, short height) {
    if (format != IMAGE_MAPPED && format != IMAGE_RGB && format != IMAGE_MONO) return nullptr;
    // 32767 by 2048 is 67106816 pixels and passes; 32767 by 2049 exceeds the limit of 67108864 and
    // is refused.
    if (width <= 0 || height <= 0 || qint64(width) * height > MAX_PIXELS) return nullptr;
    QImage::Format qt = format == IMAGE_MAPPED ? QImage::Format_Indexed8 : QImage::Format_RGB32;
    QImage picture(width, height, qt);
    // A true answer from the message leads to one more attempt; if that fails as well, the caller
    // gets null.
    if (picture.isNull() && KitErrMsgPost(KIT_ERRMSG_NO_MEMORY, "Out of memory for an image"))
        picture = QImage(width, height, qt);
    if (picture.isNull()) return nullptr;
    auto* img = new KitImage;
    ++g_live;
    img->format = format;
    if (format == IMAGE_MAPPED) {
        picture.setColorTable(QVector<QRgb>(256, qRgb(0, 0, 0)));
        picture.fill(0);
    } else {
        picture.fill(format == IMAGE_MONO ? 0xFF000000u : 0u);
    }
    img->image = std::move(picture);
    g_liveBytes += PixelBytes(img->image);
    return img;
}

void xvt_image_destroy(IMAGE image) {
    if (!image) return;
    --g_live;
    // Takes off exactly what creation added, which relies on an image's size and format staying
    // fixed for its whole life.
    g_liveBytes -= PixelBytes(image->image);
    delete image;
}

unsigned char* xvt_image_get_scanline(IMAGE image, short row) {
    if (!image || row < 0 || row >= image->image.height()) return nullptr;
    return image->image.scanLine(row);
}

void xvt_image_set_ncolors(IMAGE image, short ncolors) {
    if (image && image->format == IMAGE_MAPPED) image->ncolors = std::clamp<short>(ncolors, 0, 256);
}

short xvt_image_get_ncolors(IMAGE image) { return image ? image->ncolors : 0; }

void xvt_image_set_clut(IMAGE image, short index, COLOR color) {
    // Setting an entry leaves ncolors alone. An entry at or past a nonzero ncolors shows when its
    // index is written directly, but is not chosen for a colour.
    if (image && image->format == IMAGE_MAPPED && index >= 0 && index < 256)
        image->image.setColor(index, KitQtRgb(color));
}

COLOR xvt_image_get_clut(IMAGE image, short index) {
    if (!image || image->format != IMAGE_MAPPED || index < 0 || index >= 256) return 0;
    return image->image.color(index) & 0xFFFFFF;
}

void xvt_image_fill_rect(IMAGE image, COLOR color, const RCT* rct) {
    if (!image) return;
    // Clipping keeps the row writes below inside the pixel array.
    QRect r = (rct ? KitRectToQt(*rct) : image->image.rect()).intersected(image->image.rect());
    if (r.isEmpty()) return;
    if (image->format == IMAGE_MAPPED) {
        uchar index = static_cast<uchar>(NearestIndex(*image, KitQtRgb(color)));
        for (int y = r.top(); y <= r.bottom(); ++y) std::memset(image->image.scanLine(y) + r.left(), index, r.width());
        return;
    }
    // QRect's bottom and right are the last row and column inside the rectangle, hence the <= in
    // both loops.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image->image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) line[x] = KitQtRgb(color);
    }
}

void xvt_image_set_pixel(IMAGE image, PNT p, COLOR color) {
    if (!Inside(image, p.h, p.v)) return;
    if (image->format == IMAGE_MAPPED)
        image->image.scanLine(p.v)[p.h] = static_cast<uchar>(NearestIndex(*image, KitQtRgb(color)));
    else
        reinterpret_cast<QRgb*>(image->image.scanLine(p.v))[p.h] = KitQtRgb(color);
}

COLOR xvt_image_get_pixel(IMAGE image, PNT p) {
    if (!Inside(image, p.h, p.v)) return 0;
    if (image->format == IMAGE_MAPPED) return image->image.color(image->image.constScanLine(p.v)[p.h]) & 0xFFFFFF;
    return reinterpret_cast<const QRgb*>(image->image.constScanLine(p.v))[p.h] & 0xFFFFFF;
}

void xvt_image_get_dimensions(IMAGE image, short* width, short* height) {
    if (width) *width = image ? static_cast<short>(image->image.width()) : 0;
    if (height) *height = image ? static_cast<short>(image->image.height()) : 0;
}

IMAGE_FORMAT xvt_image_get_format(IMAGE image) { return image ? image->format : IMAGE_NONE; }

IMAGE xvt_image_read(const FILE_SPEC* spec) {
    if (!spec) return nullptr;
    QImageReader reader(QString::fromLocal8Bit(KitFsysSpecPath(*spec).c_str()), "bmp");
    // With "bmp" named and the content not deciding, a file of another kind fails to decode even
    // if Qt knows its format.
    reader.setDecideFormatFromContent(false);
    QSize size = reader.size();
    // The size is known before the pixels are decoded, so an oversized picture is refused without
    // allocating for it. In 32 bits 65536 by 65536 would wrap to 0.
    if (!size.isValid() || qint64(size.width()) * size.height() > MAX_PIXELS) return nullptr;
    return Adopt(reader.read());
}

IMAGE xvt_res_get_image(long id) {
    const KitPictureRes* res = KitResPicture(id);
    if (!res || !res->data) return nullptr;
    // No format is named, so Qt recognises it from the data. Data it cannot decode gives a null
    // picture, which Adopt refuses.
    return Adopt(QImage::fromData(res->data, static_cast<int>(res->size)));
}

void xvt_dwin_draw_image(WINDOW win, IMAGE image, const RCT* dest, const RCT* source) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s || !image || !dest || !source) return;
    KitDrawRecord(*s, "draw_image",
                  {dest->top, dest->left, dest->bottom, dest->right, source->top, source->left, source->bottom,
                   source->right});
    // Changes the image itself: words written with a zero top byte would otherwise count as
    // transparent. Later reads through a row pointer see 0xFF there, while xvt_image_get_pixel
    // masks it off.
    ForceOpaque(*image);
    KitSurfaceBlit(*s, KitRectToQt(*dest), image->image, KitRectToQt(*source));
}

long KitImageLiveCount() { return g_live; }

long long KitImageBytes() { return g_liveBytes; }
