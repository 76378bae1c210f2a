#pragma once

#include "platform/ui/Device.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Screen.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace pf {

class View;

// One pixel, not premultiplied.
struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

// An immutable bitmap (cairo ARGB32, premultiplied) with a scale: its size in points is its
// pixel size divided by the scale. May carry stretch caps (nine-slice drawing).
class Image {
public:
    // Takes a reference of its own on the surface (converted to ARGB32 if needed).
    Image(cairo_surface_t* surface, double scale);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A PNG file; the scale follows an "@2x" or "@3x" marker in the file name, else 1.
    // Missing or undecodable files give nullptr.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    // The cached named-image lookup, relative to the main bundle's resource folder: a name
    // without extension means ".png"; the "@2x"/"@3x" variant matching the screen scale and
    // the "~ipad" variant for the pad idiom are preferred, falling back to the plain file.
    // A missing file gives nullptr quietly. The same name gives the same image while cached.
    static std::shared_ptr<Image> imageNamed(std::string_view name);
    // Empties the named-image cache (memory pressure, tests changing the bundle or screen).
    static void clearNamedCache();
    static size_t namedCacheSize();

    // What imageNamed answers from: the screen's scale and idiom and how often the cache
    // was emptied. While it stays equal, a name found once gives that same image again,
    // so a caller may keep the image instead of asking for it by name.
    struct NamedCacheState {
        long scaleHundredths = 0;
        bool pad = false;
        uint64_t clears = 0;
        bool operator==(const NamedCacheState&) const = default;
    };
    // Inline: asked for at every theme image lookup.
    static NamedCacheState namedCacheState() {
        return {static_cast<long>(Screen::main().scale() * 100 + 0.5),
                Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad,
                namedCacheClears_};
    }

    // Copies of pixel data. ARGB32 is cairo's native-endian premultiplied format.
    static std::shared_ptr<Image> fromARGB32(int pixelWidth, int pixelHeight, const uint8_t* data,
                                             int stride, double scale);
    // Premultiplied RGBA bytes in memory order R, G, B, A (as GL reads them back); flipRows
    // turns a bottom-up buffer upright.
    static std::shared_ptr<Image> fromPremultipliedRGBA(int pixelWidth, int pixelHeight,
                                                        const uint8_t* data, int stride,
                                                        double scale, bool flipRows);
    // The view's tree rendered in its own bounds at scale (0 = screen scale); opaque images
    // start from black, others from transparent. The view's own transform and position
    // are not applied.
    static std::shared_ptr<Image> fromView(View& view, double scale = 0, bool opaque = false);

    // Same pixels at another scale (its point size changes accordingly).
    std::shared_ptr<Image> withScale(double scale) const;
    // A copy resampled to exactly pixelWidth x pixelHeight pixels, at scale 1; nullptr for
    // an empty size.
    std::shared_ptr<Image> scaledToPixels(int pixelWidth, int pixelHeight) const;
    // How many times, in this process, a picture was resampled from all its pixels to
    // another size (drawn scaled, or copied scaled): the cost that tiling a large picture
    // small must pay once, not once a tile.
    static uint64_t resamplings() { return resamplings_.load(std::memory_order_relaxed); }
    // The toolkit's stretchable image: the single column right of the left cap and the single
    // row below the top cap stretch, the rest draws unscaled. A cap of 0 on a side stretches
    // the whole image along that axis. Caps are in points, cut to whole numbers.
    std::shared_ptr<Image> stretchableImage(int leftCapWidth, int topCapHeight) const;

    Size size() const;
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    int leftCapWidth() const { return leftCap_; }
    int topCapHeight() const { return topCap_; }
    bool isStretchable() const { return leftCap_ > 0 || topCap_ > 0; }
    cairo_surface_t* surface() const { return surface_; }

    // Draws the image into rect (user space of cr), stretched or nine-sliced, with opacity.
    void drawInRect(cairo_t* cr, const Rect& rect, double opacity = 1.0) const;
    // Tiles the image from the user-space origin over the current path or the given rect.
    void fillTiled(cairo_t* cr, const Rect& rect, double opacity = 1.0) const;

    // One pixel, all zero outside the image.
    Pixel pixelAt(int px, int py) const;
    bool writePNG(const std::string& path) const;

private:
    static constinit inline uint64_t namedCacheClears_ = 0;
    static constinit inline std::atomic<uint64_t> resamplings_{0};

    cairo_surface_t* surface_ = nullptr;
    double scale_ = 1.0;
    int leftCap_ = 0;
    int topCap_ = 0;
};

} // namespace pf
