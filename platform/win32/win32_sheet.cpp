// Windows backend of platform/sheet.h: the bitmap resource, its logical palette, the device
// bitmap made from it and the memory context that holds it.
#include <windows.h>

#include "platform/sheet.h"
#include "platform/win32/win32_handles.h"

namespace platform {

namespace {

// Turns a bitmap resource into a device bitmap that can be drawn from a memory context. The
// palette is selected and realized in the target context before CreateDeviceBitmap, since on a
// palette device the colours are matched against it. No state is kept here: the caller holds every
// handle, and selects the previous objects back before deleting its own.
HMODULE ToModule(Module module) { return win32::To<HMODULE>(module); }

}  // namespace

// The bytes belong to the loaded module: they are read-only, need no freeing and last until it is
// unloaded.
ResourceBytes FindBitmapResource(Module module, std::int32_t id) {
    const HMODULE image = ToModule(module);
    HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_BITMAP));
    if (found == nullptr) {
        return ResourceBytes{nullptr, 0};
    }
    HGLOBAL loaded = LoadResource(image, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return ResourceBytes{nullptr, 0};
    }
    return ResourceBytes{static_cast<const std::uint8_t*>(data), SizeofResource(image, found)};
}

// A count of 0 or 257 gives a zero handle; 1 to 256 fit.
Palette CreateColourPalette(const PaletteColour* entries, std::int32_t count) {
    if (count <= 0 || count > 256) {
        return Palette{};
    }
    // LOGPALETTE declares one entry; this gives it room for all 256 without allocating.
    struct {
        WORD palVersion;
        WORD palNumEntries;
        PALETTEENTRY palPalEntry[256];
    } description;
    description.palVersion = 0x300;
    description.palNumEntries = static_cast<WORD>(count);
    for (std::int32_t k = 0; k < count; ++k) {
        description.palPalEntry[k] =
            PALETTEENTRY{entries[k].red, entries[k].green, entries[k].blue, entries[k].flags};
    }
    // The struct repeats LOGPALETTE's layout, and only palNumEntries entries are read: with a
    // count of 16, the 240 unset ones don't matter.
    return win32::From<Palette>(CreatePalette(reinterpret_cast<const LOGPALETTE*>(&description)));
}

// Returns the palette it replaces, for selecting back later; colours reach the device only with
// RealizeContextPalette.
Palette SelectForegroundPalette(DrawContext context, Palette palette) {
    return win32::From<Palette>(
        SelectPalette(win32::ToContext(context), win32::To<HPALETTE>(palette), FALSE));
}

void RealizeContextPalette(DrawContext context) { RealizePalette(win32::ToContext(context)); }

Bitmap CreateDeviceBitmap(DrawContext target, const PackedBitmap& bitmap) {
    // Windows reads the packed header itself, as it reads it from a resource.
    const auto* info = reinterpret_cast<const BITMAPINFO*>(bitmap.header);
    // The target decides the colour format, so a fresh memory context would give a black and white
    // bitmap.
    return win32::From<Bitmap>(CreateDIBitmap(win32::ToContext(target), &info->bmiHeader, CBM_INIT,
                                              bitmap.pixels, info, DIB_RGB_COLORS));
}

DrawContext CreateMemoryContext(DrawContext compatibleWith) {
    return win32::FromContext(CreateCompatibleDC(win32::ToContext(compatibleWith)));
}

// A bitmap can be selected into only one context at a time; the result is what SelectObjectBack
// needs.
DrawObject SelectBitmap(DrawContext context, Bitmap bitmap) {
    return win32::From<DrawObject>(
        SelectObject(win32::ToContext(context), win32::To<HBITMAP>(bitmap)));
}

void SelectObjectBack(DrawContext context, DrawObject previous) {
    SelectObject(win32::ToContext(context), win32::To<HGDIOBJ>(previous));
}

void DeleteMemoryContext(DrawContext context) { DeleteDC(win32::ToContext(context)); }

// Fails while the bitmap is still selected into a context.
void DeleteBitmap(Bitmap bitmap) { DeleteObject(win32::To<HBITMAP>(bitmap)); }

void DeletePalette(Palette palette) { DeleteObject(win32::To<HPALETTE>(palette)); }

}  // namespace platform
