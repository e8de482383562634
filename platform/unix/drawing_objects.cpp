// The drawing objects behind the seam's handles, shared by every Linux front end, and the seam's
// calls that only touch them: the glyph sheet's bytes, palettes, memory contexts and deleting.
// Tables are fixed arrays: the core holds only a handful of objects at a time.
#include "platform/unix/drawing_objects.h"

#include "platform/unix/glyphsheet_resource.h"
#include "render/glyph_sheet.h"

namespace {

// These tables turn the seam's opaque handles into records: a handle's number is its table's first
// number plus the slot index, and a slot counts only while its live flag is set. The Add functions
// fill slots, the Find functions resolve numbers again on every use, and the seam's calls go
// through them rather than keep pointers. The Remove functions only forget a record, so whatever
// it owns has to be freed beforehand, as DeleteBitmap does. Palette selections sit apart, keyed by
// context number, because window and screen contexts have no slot here.
void (*releaseServerImage)(unsigned long) = nullptr;

}  // namespace

namespace unixshared {

namespace {

struct Objects {
    MemoryContext contexts[8];
    BitmapObject bitmaps[8];
    PaletteObject palettes[4];
    FontObject fonts[8];
};

Objects objects;

// Resolves a handle without trusting its number: with first 0x200 and 8 slots, 0x201 is slot 1,
// while 0x208 and a freed slot both give null. The lower bound is tested before the subtraction,
// which is unsigned and would wrap for smaller values such as none.
template <typename Handle, std::size_t N, typename Slot>
Slot* Lookup(Slot (&table)[N], Handle handle, std::uintptr_t first) {
    const auto value = static_cast<std::uintptr_t>(handle);
    if (value < first || value >= first + N || !table[value - first].live) {
        return nullptr;
    }
    return &table[value - first];
}

// Takes the lowest free slot, so a number is used again after its object is removed; a handle kept
// past that point can name a newer object. A full table gives none and leaves the table unchanged.
template <typename Handle, std::size_t N, typename Slot>
Handle Insert(Slot (&table)[N], const Slot& slot, std::uintptr_t first) {
    for (std::size_t i = 0; i < N; ++i) {
        if (!table[i].live) {
            table[i] = slot;
            // Set after the copy, which would otherwise overwrite it with the caller's flag, false
            // by default.
            table[i].live = true;
            return static_cast<Handle>(first + i);
        }
    }
    return Handle{};
}

}  // namespace

platform::DrawContext AddContext() {
    return Insert<platform::DrawContext>(objects.contexts, MemoryContext{}, kFirstMemoryContext);
}

MemoryContext* FindContext(platform::DrawContext context) {
    return Lookup(objects.contexts, context, kFirstMemoryContext);
}

void RemoveContext(platform::DrawContext context) {
    if (MemoryContext* found = FindContext(context)) {
        *found = MemoryContext{};
    }
}

platform::Bitmap AddBitmap(const BitmapObject& bitmap) {
    return Insert<platform::Bitmap>(objects.bitmaps, bitmap, kFirstBitmap);
}

platform::Bitmap AddSurfaceBitmap(cairo_surface_t* surface, int width, int height) {
    BitmapObject bitmap;
    bitmap.surface = surface;
    bitmap.width = width;
    bitmap.height = height;
    const platform::Bitmap handle = AddBitmap(bitmap);
    if (platform::IsNone(handle)) {
        cairo_surface_destroy(surface);
    }
    return handle;
}

BitmapObject* FindBitmap(platform::Bitmap bitmap) {
    return Lookup(objects.bitmaps, bitmap, kFirstBitmap);
}

// Two lookups, so a bitmap deleted while still selected gives null here as long as its slot stays
// free.
BitmapObject* SelectedBitmap(platform::DrawContext context) {
    const MemoryContext* found = FindContext(context);
    return found != nullptr ? FindBitmap(found->selected) : nullptr;
}

// Forgets the record without destroying its surface or server image; DeleteBitmap releases those
// first.
void RemoveBitmap(platform::Bitmap bitmap) {
    if (BitmapObject* found = FindBitmap(bitmap)) {
        *found = BitmapObject{};
    }
}

platform::Palette AddPalette(const PaletteObject& palette) {
    return Insert<platform::Palette>(objects.palettes, palette, kFirstPalette);
}

PaletteObject* FindPalette(platform::Palette palette) {
    return Lookup(objects.palettes, palette, kFirstPalette);
}

void RemovePalette(platform::Palette palette) {
    if (PaletteObject* found = FindPalette(palette)) {
        // The flag is enough: a palette owns nothing to free, and Insert overwrites the whole slot
        // on reuse.
        found->live = false;
    }
}

// When the table is full, none comes back and the description is not freed, unlike the surface in
// AddSurfaceBitmap; it is then still the caller's.
platform::Font AddFont(PangoFontDescription* description) {
    return Insert<platform::Font>(objects.fonts, FontObject{true, description}, kFirstFont);
}

FontObject* FindFont(platform::Font font) { return Lookup(objects.fonts, font, kFirstFont); }

// Drops the pointer without freeing the description, so it must be freed before this call.
void RemoveFont(platform::Font font) {
    if (FontObject* found = FindFont(font)) {
        *found = FontObject{};
    }
}

void SetServerImageRelease(void (*release)(unsigned long pixmap)) { releaseServerImage = release; }

void ReleaseAll() {
    for (FontObject& font : objects.fonts) {
        if (font.live && font.description != nullptr) {
            pango_font_description_free(font.description);
        }
    }
    for (BitmapObject& bitmap : objects.bitmaps) {
        if (bitmap.live && bitmap.surface != nullptr) {
            cairo_surface_destroy(bitmap.surface);
        }
    }
    // Emptying the tables after the frees makes every handle stale and lets a second call find
    // nothing live to free twice.
    objects = Objects{};
}

}  // namespace unixshared

namespace {

// The palette selected into each context, as the core selects it; realizing it changes nothing
// on a true-colour visual, where every pixel already carries its own colour.
struct Selection {
    platform::DrawContext context;
    platform::Palette palette;
};
// Room for the 8 memory context numbers plus the window and screen contexts, 10 in all.
Selection selections[16];

// Looks for the context's own slot before claiming a free one, so a context never gets two. A
// claimed slot keeps its context number for good; null means all 16 belong to other contexts.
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

}  // namespace

namespace platform {

ResourceBytes FindBitmapResource(Module, std::int32_t id) {
    if (id != GlyphSheetId) {
        return ResourceBytes{nullptr, 0};
    }
    return ResourceBytes{resources::kGlyphSheet, resources::kGlyphSheetSize};
}

Palette CreateColourPalette(const PaletteColour* entries, std::int32_t count) {
    // The upper bound is the size of the record's colour array: 256 entries fit, 257 are refused.
    // The entries are copied, so the caller's array need not outlive the call.
    if (count <= 0 || count > 256) {
        return Palette{};
    }
    unixshared::PaletteObject palette;
    palette.count = count;
    for (std::int32_t k = 0; k < count; ++k) {
        palette.colours[k] = entries[k];
    }
    return unixshared::AddPalette(palette);
}

Palette SelectForegroundPalette(DrawContext context, Palette palette) {
    // As the fake and the real call: selecting no palette fails and gives none.
    if (IsNone(palette) || unixshared::FindPalette(palette) == nullptr) {
        return Palette{};
    }
    Palette* slot = SelectionSlot(context);
    if (slot == nullptr) {
        return Palette{};
    }
    // None on a context's first selection too, so a none result alone does not show that the call
    // failed.
    const Palette previous = *slot;
    *slot = palette;
    return previous;
}

void RealizeContextPalette(DrawContext) {}

DrawContext CreateMemoryContext(DrawContext) { return unixshared::AddContext(); }

DrawObject SelectBitmap(DrawContext context, Bitmap bitmap) {
    unixshared::MemoryContext* memory = unixshared::FindContext(context);
    // As the fake and the real call: selecting nothing, or into nothing, fails and gives none.
    if (memory == nullptr || unixshared::FindBitmap(bitmap) == nullptr) {
        return DrawObject{};
    }
    // The record stores the stock bitmap as none, but the caller gets 0x1FF, since none already
    // means failure. Selecting 0x200 into a fresh context returns 0x1FF; selecting 0x201 next
    // returns 0x200.
    const DrawObject previous = IsNone(memory->selected)
                                    ? static_cast<DrawObject>(unixshared::kStockBitmap)
                                    : static_cast<DrawObject>(memory->selected);
    memory->selected = bitmap;
    return previous;
}

void SelectObjectBack(DrawContext context, DrawObject previous) {
    unixshared::MemoryContext* memory = unixshared::FindContext(context);
    if (memory == nullptr || IsNone(previous)) {
        return;
    }
    const auto value = static_cast<std::uintptr_t>(previous);
    // Undoes SelectBitmap's translation: 0x1FF becomes none again, and another value is stored as
    // a bitmap handle unchecked, since SelectedBitmap checks it on use.
    memory->selected = value == unixshared::kStockBitmap ? Bitmap{} : static_cast<Bitmap>(value);
}

void DeleteMemoryContext(DrawContext context) {
    unixshared::RemoveContext(context);
    // The next context may get this same number; without the reset its first palette selection
    // would return this one's palette as the previous.
    if (Palette* slot = SelectionSlot(context)) {
        *slot = Palette{};
    }
}

void DeleteBitmap(Bitmap bitmap) {
    unixshared::BitmapObject* found = unixshared::FindBitmap(bitmap);
    if (found == nullptr) {
        return;
    }
    // Both releases read the record, so they must come before RemoveBitmap wipes it. A second
    // delete of the same handle stops at the lookup above while the slot is free.
    if (found->pixmap != 0 && releaseServerImage != nullptr) {
        releaseServerImage(found->pixmap);
    }
    if (found->surface != nullptr) {
        cairo_surface_destroy(found->surface);
    }
    unixshared::RemoveBitmap(bitmap);
}

void DeletePalette(Palette palette) { unixshared::RemovePalette(palette); }

}  // namespace platform
