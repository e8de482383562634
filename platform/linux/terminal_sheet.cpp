// Terminal backend of platform/sheet.h: the glyph sheet embedded at build time. A terminal draws
// characters, not pixels, so the device bitmap keeps only what the sheet's bands look like: the
// brightest colour of each, which the terminal's styles are made from.
#include "platform/linux/glyphsheet_resource.h"
#include "platform/linux/terminal_tty.h"
#include "platform/linux/x11_shared.h"
#include "render/glyph_sheet.h"

namespace {

std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Selection {
    platform::DrawContext context;
    platform::Palette palette;
};
Selection selections[16];

platform::Palette* SelectionSlot(platform::DrawContext context) {
    for (Selection& s : selections) {
        if (s.context == context) {
            return &s.palette;
        }
    }
    for (Selection& s : selections) {
        if (platform::IsNone(s.context)) {
            s.context = context;
            return &s.palette;
        }
    }
    return nullptr;
}

// The brightest colour used in each 14-row band of the sheet (the core has checked its format).
bool BandColours(const std::uint8_t* header, const std::uint8_t* pixels,
                 terminal::Rgb bands[terminal::kStyles]) {
    const auto width = static_cast<std::int32_t>(Read32(header + 4));
    const auto height = static_cast<std::int32_t>(Read32(header + 8));
    const int bits = header[14] | header[15] << 8;
    const std::uint32_t used = Read32(header + 32);
    const std::uint32_t colours = used != 0 ? used : 1u << (bits & 15);
    const std::int32_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows < kSheetCell * terminal::kStyles || width > 8192 || rows > 8192 ||
        (bits != 1 && bits != 4 && bits != 8) || colours > 256) {
        return false;
    }
    const std::uint8_t* table = header + Read32(header);
    const std::int32_t stride = (width * bits + 31) / 32 * 4;
    for (int band = 0; band < terminal::kStyles; ++band) {
        int best = -1;
        for (std::int32_t y = band * kSheetCell; y < (band + 1) * kSheetCell; ++y) {
            const std::uint8_t* row =
                pixels + static_cast<std::size_t>(height > 0 ? rows - 1 - y : y) *
                             static_cast<std::size_t>(stride);
            for (std::int32_t x = 0; x < width; ++x) {
                std::uint32_t index;
                if (bits == 8) {
                    index = row[x];
                } else if (bits == 4) {
                    index = (row[x / 2] >> ((x & 1) != 0 ? 0 : 4)) & 15u;
                } else {
                    index = (row[x / 8] >> (7 - x % 8)) & 1u;
                }
                const std::uint8_t* quad = table + 4 * (index < colours ? index : 0);
                const int light = quad[0] + quad[1] + quad[2];
                if (light > best) {
                    best = light;
                    bands[band] = terminal::Rgb{quad[2], quad[1], quad[0]};
                }
            }
        }
    }
    return true;
}

}  // namespace

namespace platform {

ResourceBytes FindBitmapResource(Module, std::int32_t id) {
    if (id != GlyphSheetId) {
        return ResourceBytes{nullptr, 0};
    }
    return ResourceBytes{resources::kGlyphSheet, resources::kGlyphSheetSize};
}

Palette CreateColourPalette(const PaletteColour* entries, std::int32_t count) {
    if (count <= 0 || count > 256) {
        return Palette{};
    }
    x11::PaletteObject palette;
    palette.count = count;
    for (std::int32_t k = 0; k < count; ++k) {
        palette.colours[k] = entries[k];
    }
    return x11::AddPalette(palette);
}

Palette SelectForegroundPalette(DrawContext context, Palette palette) {
    if (IsNone(palette) || x11::FindPalette(palette) == nullptr) {
        return Palette{};
    }
    Palette* slot = SelectionSlot(context);
    if (slot == nullptr) {
        return Palette{};
    }
    const Palette previous = *slot;
    *slot = palette;
    return previous;
}

void RealizeContextPalette(DrawContext) {}

Bitmap CreateDeviceBitmap(DrawContext, const std::uint8_t* header, const std::uint8_t* pixels) {
    terminal::Rgb bands[terminal::kStyles];
    if (header == nullptr || pixels == nullptr || !BandColours(header, pixels, bands)) {
        return Bitmap{};
    }
    terminal::UseBandColours(bands);
    x11::BitmapObject bitmap;
    bitmap.width = static_cast<int>(Read32(header + 4));
    bitmap.height = kSheetCell * terminal::kStyles;
    return x11::AddBitmap(bitmap);
}

DrawContext CreateMemoryContext(DrawContext) { return x11::AddContext(); }

DrawObject SelectBitmap(DrawContext context, Bitmap bitmap) {
    x11::MemoryContext* memory = x11::FindContext(context);
    if (memory == nullptr || x11::FindBitmap(bitmap) == nullptr) {
        return DrawObject{};
    }
    const DrawObject previous = IsNone(memory->selected)
                                    ? static_cast<DrawObject>(x11::kStockBitmap)
                                    : static_cast<DrawObject>(memory->selected);
    memory->selected = bitmap;
    return previous;
}

void SelectObjectBack(DrawContext context, DrawObject previous) {
    x11::MemoryContext* memory = x11::FindContext(context);
    if (memory == nullptr || IsNone(previous)) {
        return;
    }
    const auto value = static_cast<std::uintptr_t>(previous);
    memory->selected = value == x11::kStockBitmap ? Bitmap{} : static_cast<Bitmap>(value);
}

void DeleteMemoryContext(DrawContext context) {
    x11::RemoveContext(context);
    if (Palette* slot = SelectionSlot(context)) {
        *slot = Palette{};
    }
}

void DeleteBitmap(Bitmap bitmap) {
    x11::BitmapObject* found = x11::FindBitmap(bitmap);
    if (found == nullptr) {
        return;
    }
    if (found->surface != nullptr) {
        cairo_surface_destroy(found->surface);
    }
    x11::RemoveBitmap(bitmap);
}

void DeletePalette(Palette palette) { x11::RemovePalette(palette); }

}  // namespace platform
