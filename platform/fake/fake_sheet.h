// Scripted state of the fake sheet service: bitmap resources by id, and a record of the
// palettes, bitmaps and memory contexts made from them and of what is selected where.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/handles.h"
#include "platform/sheet.h"

namespace fake {

// Handles the fake sheet service gives out; the first of each kind has these values.
constexpr platform::Palette kFirstPalette = static_cast<platform::Palette>(0x3000);
constexpr platform::Bitmap kFirstBitmap = static_cast<platform::Bitmap>(0x4000);
constexpr platform::DrawContext kFirstMemoryContext = static_cast<platform::DrawContext>(0x5000);
// What a new memory context holds before a bitmap is selected into it.
constexpr platform::DrawObject kStockBitmap = static_cast<platform::DrawObject>(0x6000);

struct SheetState {
    std::map<std::int32_t, std::vector<std::uint8_t>> resources;  // bitmap resources by id
    bool paletteFails = false;                                    // CreateColourPalette gives none
    bool bitmapFails = false;                                     // CreateDeviceBitmap gives none

    // The entries of every palette created, by handle.
    std::map<platform::Palette, std::vector<platform::PaletteColour>> palettes;
    // Byte offsets, from the resource's start, of the header and the pixels of each bitmap, and
    // the description it was made from, whose pointers are valid only during the call.
    struct BitmapSource {
        std::int64_t headerOffset;
        std::int64_t pixelOffset;
        platform::PackedBitmap packed;
        std::vector<std::uint8_t> colourTable;  // copied: the loader's table may not outlive it
    };
    std::map<platform::Bitmap, BitmapSource> bitmaps;
    std::set<platform::DrawContext> memoryContexts;  // created and not deleted
    std::set<platform::Bitmap> liveBitmaps;
    std::set<platform::Palette> livePalettes;

    // The palette selected into each context, and realize calls per context.
    std::map<platform::DrawContext, platform::Palette> selectedPalette;
    std::map<platform::DrawContext, std::int32_t> realized;
    // The object selected into each memory context.
    std::map<platform::DrawContext, platform::DrawObject> selectedObject;

    const std::uint8_t* lastResource = nullptr;  // data of the last FindBitmapResource
    std::uintptr_t palettesMade = 0, bitmapsMade = 0, contextsMade = 0;
};

SheetState& Sheet();

}  // namespace fake
