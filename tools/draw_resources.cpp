// Draws the saver's picture resources deterministically: the glyph sheet (glyphsheet.bmp), the
// invisible cursor (invisible.cur) and the icon (glyphrain.ico).
// Usage: draw_resources <output folder>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/glyph_strokes.h"
#include "tools/glyph_art.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

// A BITMAPINFOHEADER.
void PutInfoHeader(Bytes& out, std::int32_t width, std::int32_t height, std::uint16_t bits,
                   std::uint32_t imageSize, std::uint32_t resolution, std::uint32_t coloursUsed) {
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0);
    Put32(out, imageSize);
    Put32(out, resolution);
    Put32(out, resolution);
    Put32(out, coloursUsed);
    Put32(out, 0);
}

// 32 x 32 monochrome cursor: AND mask all ones, XOR mask all zeros, hot spot (0, 0).
Bytes InvisibleCursor() {
    constexpr std::uint32_t kImage = 40 + 8 + 128 + 128;
    Bytes out;
    Put16(out, 0);  // reserved
    Put16(out, 2);  // type: cursor
    Put16(out, 1);  // one image
    out.push_back(32);
    out.push_back(32);
    out.push_back(2);  // colours
    out.push_back(0);
    Put16(out, 0);  // hot spot x
    Put16(out, 0);  // hot spot y
    Put32(out, kImage);
    Put32(out, 6 + 16);
    PutInfoHeader(out, 32, 64, 1, 256, 0, 2);
    Put32(out, 0x00000000);            // black
    Put32(out, 0x00FFFFFF);            // white
    out.insert(out.end(), 128, 0x00);  // XOR mask
    out.insert(out.end(), 128, 0xFF);  // AND mask: the screen shows through everywhere
    return out;
}

// Icon images of the given sizes, 32 bits per pixel with alpha and an AND mask.
Bytes Icon(const std::vector<std::int32_t>& sizes) {
    std::vector<Bytes> images;
    for (const std::int32_t size : sizes) {
        const std::vector<std::uint32_t> argb = DrawIconPixels(size);
        const std::int32_t maskStride = ((size + 31) / 32) * 4;
        Bytes image;
        PutInfoHeader(image, size, size * 2, 32,
                      static_cast<std::uint32_t>(size * size * 4 + maskStride * size), 0, 0);
        for (std::int32_t y = size - 1; y >= 0; --y) {
            for (std::int32_t x = 0; x < size; ++x) {
                Put32(image, argb[static_cast<std::size_t>(y * size + x)]);
            }
        }
        for (std::int32_t y = size - 1; y >= 0; --y) {
            Bytes row(static_cast<std::size_t>(maskStride), 0);
            for (std::int32_t x = 0; x < size; ++x) {
                if ((argb[static_cast<std::size_t>(y * size + x)] >> 24) == 0) {
                    row[static_cast<std::size_t>(x / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
            image.insert(image.end(), row.begin(), row.end());
        }
        images.push_back(image);
    }
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);  // type: icon
    Put16(out, static_cast<std::uint32_t>(sizes.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]));
        out.push_back(static_cast<std::uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);   // planes
        Put16(out, 32);  // bits per pixel
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    return out;
}

// The glyph sheet as a .bmp file: file header, then the packed bitmap the resource holds.
Bytes GlyphSheetFile() {
    const glyphart::PackedSheet sheet =
        glyphart::PackSheet(glyphart::DrawSheet(glyphart::kBaseCell));
    const Bytes packed(sheet.bytes.get(), sheet.bytes.get() + sheet.size);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(14 + packed.size()));
    Put32(out, 0);
    Put32(out, 14 + 40 + 1024);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = WriteFile(folder + "/glyphsheet.bmp", GlyphSheetFile()) &&
                    WriteFile(folder + "/invisible.cur", InvisibleCursor()) &&
                    WriteFile(folder + "/glyphrain.ico", Icon({16, 32, 48}));
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], folder.c_str());
        return 1;
    }
    return 0;
}
