// Opaque handles and small value types shared by every platform service.
// A value of 0 always means "none"; only the backend that made a handle knows what it stands for.
#pragma once

#include <cstdint>

namespace platform {

enum class Module : std::uintptr_t {};        // the executable image (its resources)
enum class Window : std::uintptr_t {};        // a top-level or child window
enum class DrawContext : std::uintptr_t {};   // a drawing surface: window, screen or memory context
enum class Palette : std::uintptr_t {};       // a logical palette
enum class Bitmap : std::uintptr_t {};        // a device-dependent bitmap
enum class DrawObject : std::uintptr_t {};    // whatever a context held before a selection
enum class Font : std::uintptr_t {};          // a logical font
enum class Library : std::uintptr_t {};       // a library loaded at run time
enum class LibraryEntry : std::uintptr_t {};  // an exported entry of such a library
enum class RegistryKey : std::uintptr_t {};   // an open registry key

struct Point {
    std::int32_t x;
    std::int32_t y;
};

struct Size {
    std::int32_t width;
    std::int32_t height;
};

struct Rect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// Colour packed as 0x00BBGGRR, as the pixel services read and write it.
using PackedColour = std::uint32_t;
constexpr PackedColour kInvalidColour = 0xFFFFFFFFu;

template <typename Handle>
constexpr bool IsNone(Handle h) {
    return h == Handle{};
}

}  // namespace platform
