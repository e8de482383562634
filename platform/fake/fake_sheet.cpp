// Fake sheet service: serves scripted bitmap resources and records what is made from them.
#include <string>

#include "platform/fake/fake.h"
#include "platform/sheet.h"

namespace fake {

namespace {
// Serves bitmap resources from memory and keeps a record of the palettes, bitmaps and memory
// contexts made from them. A loader finds a resource, describes it in a PackedBitmap and has a
// device bitmap made, which it can then select into a memory context. FindBitmapResource leaves
// the start of its data in lastResource, and CreateDeviceBitmap measures from there, so the
// resource being loaded must be the last one found. Creation data stays after deletion; the live
// sets tell what still exists.
SheetState state;

std::string Hex(std::uintptr_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Runs at least once so that zero gives 0x0. Digits come out lowest first and are put in
    // front: 26 yields a, then 1, and reads 0x1a.
    do {
        out.insert(out.begin(), digits[v & 15]);
        v >>= 4;
    } while (v != 0);
    return "0x" + out;
}

template <typename Handle>
std::string Name(Handle h) {
    // Handles are recorded by number, so the first palette made reads 0x3000 in the record.
    return Hex(static_cast<std::uintptr_t>(h));
}
}  // namespace

SheetState& Sheet() { return state; }

void ResetSheet() { state = SheetState{}; }

}  // namespace fake

namespace platform {

ResourceBytes FindBitmapResource(Module, std::int32_t id) {
    fake::Record([&] { return "FindBitmapResource(" + std::to_string(id) + ")"; });
    fake::SheetState& sheet = fake::Sheet();
    const auto found = sheet.resources.find(id);
    if (found == sheet.resources.end()) {
        // Forgets the earlier resource, so that later offsets are not measured from data this call
        // did not find.
        sheet.lastResource = nullptr;
        return ResourceBytes{nullptr, 0};
    }
    // Points into the scripted vector itself, with no copy: changing or resetting that resource
    // ends the pointer's validity.
    sheet.lastResource = found->second.data();
    return ResourceBytes{found->second.data(), found->second.size()};
}

Palette CreateColourPalette(const PaletteColour* entries, std::int32_t count) {
    fake::Record([&] { return "CreateColourPalette(" + std::to_string(count) + ")"; });
    fake::SheetState& sheet = fake::Sheet();
    if (sheet.paletteFails || count <= 0) {
        return Palette{};
    }
    // The counter only grows until a reset, so handles run 0x3000, 0x3001 and so on, and a deleted
    // palette's handle is not given out again.
    const auto palette = static_cast<Palette>(static_cast<std::uintptr_t>(fake::kFirstPalette) +
                                              sheet.palettesMade++);
    sheet.palettes[palette].assign(entries, entries + count);
    sheet.livePalettes.insert(palette);
    return palette;
}

Palette SelectForegroundPalette(DrawContext context, Palette palette) {
    fake::Record([&] {
        return "SelectForegroundPalette(" + fake::Name(context) + "," + fake::Name(palette) + ")";
    });
    // As the real call: selecting no palette fails and gives none.
    if (IsNone(palette)) {
        return Palette{};
    }
    // The first selection into a context creates an empty slot, so the previous palette it reports
    // is none, the same value a failure gives.
    Palette& slot = fake::Sheet().selectedPalette[context];
    const Palette previous = slot;
    slot = palette;
    return previous;
}

void RealizeContextPalette(DrawContext context) {
    fake::Record([&] { return "RealizeContextPalette(" + fake::Name(context) + ")"; });
    ++fake::Sheet().realized[context];
}

Bitmap CreateDeviceBitmap(DrawContext target, const PackedBitmap& packed) {
    fake::SheetState& sheet = fake::Sheet();
    // Offsets rather than addresses go into the record, so it reads the same in every run: pixels
    // 104 bytes into the resource are recorded as 104.
    const std::int64_t headerOffset = packed.header - sheet.lastResource;
    const std::int64_t pixelOffset = packed.pixels - sheet.lastResource;
    fake::Record([&] {
        return "CreateDeviceBitmap(" + fake::Name(target) + "," + std::to_string(headerOffset) +
               "," + std::to_string(pixelOffset) + ")";
    });
    if (sheet.bitmapFails) {
        return Bitmap{};
    }
    const auto bitmap =
        static_cast<Bitmap>(static_cast<std::uintptr_t>(fake::kFirstBitmap) + sheet.bitmapsMade++);
    // The table is copied at four elements per colour, 64 for 16 colours; the pointers inside
    // packed are kept as given and must not be followed later.
    sheet.bitmaps[bitmap] = fake::SheetState::BitmapSource{
        headerOffset, pixelOffset, packed,
        std::vector<std::uint8_t>(packed.colourTable, packed.colourTable + 4 * packed.colourCount)};
    sheet.liveBitmaps.insert(bitmap);
    return bitmap;
}

DrawContext CreateMemoryContext(DrawContext compatibleWith) {
    fake::Record([&] { return "CreateMemoryContext(" + fake::Name(compatibleWith) + ")"; });
    fake::SheetState& sheet = fake::Sheet();
    const auto context = static_cast<DrawContext>(
        static_cast<std::uintptr_t>(fake::kFirstMemoryContext) + sheet.contextsMade++);
    sheet.memoryContexts.insert(context);
    // Gives the first SelectBitmap something to return, which the caller can later hand to
    // SelectObjectBack.
    sheet.selectedObject[context] = fake::kStockBitmap;
    return context;
}

DrawObject SelectBitmap(DrawContext context, Bitmap bitmap) {
    fake::Record(
        [&] { return "SelectBitmap(" + fake::Name(context) + "," + fake::Name(bitmap) + ")"; });
    fake::SheetState& sheet = fake::Sheet();
    // As the real call: selecting nothing, or into nothing, fails and gives none.
    if (IsNone(bitmap) || sheet.memoryContexts.count(context) == 0) {
        return DrawObject{};
    }
    const DrawObject previous = sheet.selectedObject[context];
    sheet.selectedObject[context] = static_cast<DrawObject>(static_cast<std::uintptr_t>(bitmap));
    return previous;
}

void SelectObjectBack(DrawContext context, DrawObject previous) {
    fake::Record([&] {
        return "SelectObjectBack(" + fake::Name(context) + "," + fake::Name(previous) + ")";
    });
    fake::SheetState& sheet = fake::Sheet();
    // A deleted context or an empty previous object is ignored, so a late call cannot bring the
    // context's entry back.
    if (sheet.memoryContexts.count(context) != 0 && !IsNone(previous)) {
        sheet.selectedObject[context] = previous;
    }
}

void DeleteMemoryContext(DrawContext context) {
    fake::Record([&] { return "DeleteMemoryContext(" + fake::Name(context) + ")"; });
    // Only the context goes: a bitmap still selected into it stays in liveBitmaps until
    // DeleteBitmap.
    fake::Sheet().memoryContexts.erase(context);
    fake::Sheet().selectedObject.erase(context);
}

void DeleteBitmap(Bitmap bitmap) {
    fake::Record([&] { return "DeleteBitmap(" + fake::Name(bitmap) + ")"; });
    // The entry in bitmaps stays, so what the bitmap was made from can still be read; deleting an
    // unknown handle only adds to the record.
    fake::Sheet().liveBitmaps.erase(bitmap);
}

void DeletePalette(Palette palette) {
    fake::Record([&] { return "DeletePalette(" + fake::Name(palette) + ")"; });
    fake::Sheet().livePalettes.erase(palette);
}

}  // namespace platform
