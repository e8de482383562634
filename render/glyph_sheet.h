// The glyph sheet: bitmap resource 104 (or, for cells of another size, the same glyphs drawn from
// their strokes at that size) turned into a logical palette and a device bitmap held in a memory
// context for the saver window's life; every glyph on screen is copied from it.
#pragma once

#include <cstdint>

#include "platform/handles.h"
#include "platform/sheet.h"

constexpr std::int32_t GlyphSheetId = 104;

// Pixel geometry of bitmap 104, in its top-down coordinates; a sheet of another cell size has
// the same layout in its own cells.
constexpr std::int32_t kSheetCell = 14;       // every glyph block is 14 x 14
constexpr std::int32_t kHighlightBandY = 56;  // band 4, the highlight form of each glyph
constexpr std::int32_t kHighlightBand = kHighlightBandY / kSheetCell;

struct GlyphSheet {
    platform::Palette palette{};            // none until loaded
    platform::Bitmap bitmap{};              // none until loaded
    platform::DrawContext memoryContext{};  // holds bitmap while the saver window lives
    platform::DrawObject previousBitmap{};  // what memoryContext held before bitmap
    std::int32_t cell = kSheetCell;         // the size of its glyph blocks
};

extern GlyphSheet glyphSheet;

// The one check of a packed bitmap resource: true, with its description in out, when it is an
// uncompressed 1, 4 or 8-bit packed bitmap whose header, colour table and pixel rows all lie
// within its size; false for anything else (out untouched).
bool DecodePackedBitmap(const platform::ResourceBytes& resource, platform::PackedBitmap* out);

// The colour-table index of pixel (x, y), counted from the top left, of a decoded bitmap; an
// index beyond its table reads as 0, as the device bitmap calls take it.
std::uint32_t PackedPixelIndex(const platform::PackedBitmap& bitmap, std::int32_t x,
                               std::int32_t y);

// Builds the palette from the resource's colour table, selects and realizes it in target and
// makes glyphSheet.bitmap from the pixels. Returns the palette, or none when the resource is
// missing or does not hold a well-formed uncompressed 1/4/8-bit packed bitmap within its size
// (then the bitmap stays none too). Where the grid's cells are not the resource's 14 pixels,
// the sheet is drawn from the strokes at the grid's cell size instead, with the same colours.
platform::Palette LoadGlyphSheet(platform::Module module, platform::DrawContext target,
                                 std::int32_t id);

// Selects palette into context as the foreground palette and realizes it; returns the palette
// the context held before.
platform::Palette SelectSheetPalette(platform::DrawContext context, platform::Palette palette);

// The saver window's creation steps for the sheet: acquires the window's context, creates the
// memory context from it, loads the sheet from module, selects the bitmap into the memory
// context and releases the window's context.
void OpenGlyphSheet(platform::Module module, platform::Window window);

// The saver window's destruction steps for the sheet (after the timer is killed): selects the
// previous bitmap back, deletes the memory context, the bitmap and the palette. Leaves every
// field none, so a second call does nothing.
void CloseGlyphSheet();

// Back to the start-up state (all none) without touching the platform, for tests.
void ResetGlyphSheet();
