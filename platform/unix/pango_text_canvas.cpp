// Pango/Cairo backend of platform/text_canvas.h: the canvas is a Cairo image surface, the
// message font a Pango description (fontconfig substitutes a missing face), and reads come
// straight from the surface's memory.
#include "platform/unix/pango_text_canvas.h"

#include <pango/pangocairo.h>

#include <cstring>

#include "platform/text_canvas.h"
#include "platform/unix/drawing_objects.h"
#include "platform/unix/narrow_text.h"

namespace {

constexpr std::int32_t kDefaultDotsPerInch = 96;
constexpr std::int32_t kCanvasWidth = 256;    // the block read's row length
constexpr std::int32_t kMaxPixelSize = 1000;  // larger fonts only cost time: the canvas is 768
constexpr std::size_t kTextCapacity = 4096;   // in UTF-8 bytes, after conversion

char utf8[kTextCapacity + 4];
std::int32_t (*dotsPerInch)() = nullptr;

// The narrow text as UTF-8 for Pango, cut at kTextCapacity bytes on a character boundary; a NUL
// within it is drawn as a space.
const char* TextForPango(const char* text, std::int32_t length, int* outLength) {
    const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    std::size_t at = 0;
    for (std::size_t i = 0; i < n;) {
        std::uint32_t code;
        const std::size_t used = narrow::DecodeChar(bytes + i, n - i, &code);
        char encoded[4];
        const std::size_t size = narrow::EncodeUtf8(code == 0 ? 0x20 : code, encoded);
        if (at + size > kTextCapacity) {
            break;
        }
        std::memcpy(utf8 + at, encoded, size);
        at += size;
        i += used;
    }
    *outLength = static_cast<int>(at);
    return utf8;
}

// RGB24: the display's kind of pixel, so anti-aliased grey survives; starts black.
cairo_surface_t* MakeCanvasSurface(std::int32_t width, std::int32_t height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// The surface of the canvas selected into the context, made now for a deferred canvas.
cairo_surface_t* SurfaceOf(platform::DrawContext context) {
    unixshared::BitmapObject* bitmap = unixshared::SelectedBitmap(context);
    if (bitmap == nullptr) {
        return nullptr;
    }
    if (bitmap->surface == nullptr && bitmap->deferred && unixshared::OpenTextStack()) {
        bitmap->surface = MakeCanvasSurface(bitmap->width, bitmap->height);
    }
    return bitmap->surface;
}

platform::PackedColour Packed(std::uint32_t argb) {
    // Cairo's RGB24 is 0x00RRGGBB in a native word; the seam speaks 0x00BBGGRR.
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

}  // namespace

namespace unixshared {

void SetDotsPerInchSource(std::int32_t (*source)()) { dotsPerInch = source; }

}  // namespace unixshared

namespace platform {

DrawContext AcquireScreenContext() { return static_cast<DrawContext>(unixshared::kScreenContext); }

void ReleaseScreenContext(DrawContext) {}

std::int32_t VerticalDotsPerInch(DrawContext) {
    return dotsPerInch != nullptr ? dotsPerInch() : kDefaultDotsPerInch;
}

Bitmap CreateCompatibleCanvas(DrawContext, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        return Bitmap{};
    }
    if (!unixshared::TextStackOpen()) {
        // Made when it is first drawn on: no text stack is loaded for a saver that shows none.
        unixshared::BitmapObject deferred;
        deferred.deferred = true;
        deferred.width = width;
        deferred.height = height;
        return unixshared::AddBitmap(deferred);
    }
    cairo_surface_t* surface = MakeCanvasSurface(width, height);
    return surface != nullptr ? unixshared::AddSurfaceBitmap(surface, width, height) : Bitmap{};
}

Font CreateMessageFont(std::int32_t height, std::int32_t weight, const char* faceName) {
    if (!unixshared::OpenTextStack()) {
        return Font{};
    }
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, faceName != nullptr ? faceName : "");
    pango_font_description_set_weight(description,
                                      weight >= 700 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // A negative height asks for the character height without internal leading: Pango's
    // absolute size. 0 asks for the default size.
    std::int32_t pixels = height < 0 ? -height : height;
    if (pixels == 0) {
        pixels = 16;
    }
    if (pixels > kMaxPixelSize) {
        pixels = kMaxPixelSize;
    }
    pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
    const Font font = unixshared::AddFont(description);
    if (IsNone(font)) {
        pango_font_description_free(description);
    }
    return font;
}

Font SelectFont(DrawContext context, Font font) {
    unixshared::MemoryContext* memory = unixshared::FindContext(context);
    if (memory == nullptr) {
        return Font{};
    }
    const Font previous = memory->font;
    memory->font = font;
    return previous;
}

void DeleteFont(Font font) {
    if (unixshared::FontObject* found = unixshared::FindFont(font)) {
        pango_font_description_free(found->description);
        unixshared::RemoveFont(font);
    }
}

void FillWhite(DrawContext context, Rect area) {
    cairo_surface_t* surface = SurfaceOf(context);
    if (surface == nullptr) {
        return;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_fill(cr);
    cairo_destroy(cr);
}

std::int32_t DrawWrappedText(DrawContext context, const char* text, std::int32_t length,
                             Rect area) {
    cairo_surface_t* surface = SurfaceOf(context);
    const unixshared::MemoryContext* memory = unixshared::FindContext(context);
    if (surface == nullptr || text == nullptr) {
        return 0;
    }
    int utf8Length = 0;
    const char* pangoText = TextForPango(text, length, &utf8Length);

    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_clip(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Grey anti-aliasing with light hinting: the same ink for the same face on every machine.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);

    const unixshared::FontObject* font =
        memory != nullptr ? unixshared::FindFont(memory->font) : nullptr;
    if (font != nullptr) {
        pango_layout_set_font_description(layout, font->description);
    }
    const int width = area.right - area.left;
    pango_layout_set_width(layout, (width > 0 ? width : 1) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, pangoText, utf8Length);

    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, area.left, area.top);  // from the top, as a multi-line text starts
    pango_cairo_show_layout(cr, layout);
    int inkWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &inkWidth, &textHeight);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return utf8Length == 0 ? 0 : textHeight;
}

PackedColour ReadPixel(DrawContext context, std::int32_t x, std::int32_t y) {
    cairo_surface_t* surface = SurfaceOf(context);
    if (surface == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface)) {
        return kInvalidColour;
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint32_t pixel;
    std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, sizeof pixel);
    return Packed(pixel);
}

bool ReadCanvasRows(DrawContext, Bitmap canvas, std::int32_t rows, PackedColour* out) {
    const unixshared::BitmapObject* bitmap = unixshared::FindBitmap(canvas);
    if (bitmap == nullptr || bitmap->surface == nullptr || bitmap->width != kCanvasWidth ||
        rows < 0 || rows > bitmap->height) {
        return false;
    }
    // Straight from the surface's memory, a row of the canvas at a time.
    cairo_surface_flush(bitmap->surface);
    const unsigned char* data = cairo_image_surface_get_data(bitmap->surface);
    const int stride = cairo_image_surface_get_stride(bitmap->surface);
    for (std::int32_t y = 0; y < rows; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        PackedColour* to = out + static_cast<std::ptrdiff_t>(y) * kCanvasWidth;
        for (std::int32_t x = 0; x < kCanvasWidth; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + x * 4, sizeof pixel);
            to[x] = Packed(pixel);
        }
    }
    return true;
}

}  // namespace platform
