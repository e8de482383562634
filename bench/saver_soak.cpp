// Soak of saver mode on the fake backend: the settings loaded with 16 stored messages at the
// fastest message speed and the fastest rain, the real sheet, then a long run of frames through
// the real renderer. Prints the time per frame and the resident memory after 10^4 frames and at
// the end, and fails (exit 1) when memory grows or anything allocates in a frame; a sanitizer
// report ends the process with its own non-zero status.
//
//   glyphrain_soak [width height [frames]]     (1920 1080 1000000 by default)
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "app/saver_window.h"
#include "app/startup.h"
#include "config/persistence.h"
#include "config/settings.h"
#include "message/message_cycle.h"
#include "message/text_canvas.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "render/glyph_sheet.h"

namespace {

std::atomic<std::int64_t> allocations{0};

constexpr std::int64_t kWarmUpFrames = 10000;
constexpr std::int64_t kReportEvery = 100000;
// Resident memory may move by a few pages (stack, page-cache effects); a per-frame leak of even
// one byte over 10^6 frames exceeds this.
constexpr std::int64_t kGrowthAllowedKiB = 1024;

// Read with plain system calls, so that measuring allocates nothing.
std::int64_t ResidentKiB() {
    char text[128] = {};
    const int file = open("/proc/self/statm", O_RDONLY);
    if (file < 0) {
        return -1;
    }
    const ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    long long size = 0, resident = 0;
    if (got <= 0 || std::sscanf(text, "%lld %lld", &size, &resident) != 2) {
        return -1;
    }
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

std::vector<std::uint8_t> RealSheet() {
    std::ifstream in(std::string(GLYPHRAIN_SOURCE_DIR) + "/resources/glyphsheet.bmp",
                     std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    // The resource is the file without its 14-byte file header.
    return file.size() > 14 ? std::vector<std::uint8_t>(file.begin() + 14, file.end())
                            : std::vector<std::uint8_t>{};
}

void StoreSettings() {
    const char* key = "Software\\Brixo\\Glyphrain Screen Saver";
    fake::StoreValue(key, "MessageSpeed", platform::kValueDword, fake::NumberBytes(500));
    fake::StoreValue(key, "GlyphrainSpeed", platform::kValueDword, fake::NumberBytes(1));
    std::vector<std::uint8_t> messages;
    for (int i = 0; i < 16; ++i) {
        // Different lengths, up to the 63 characters a slot holds.
        const std::string text = "MESSAGE " + std::to_string(i) + " " + std::string(i * 3, 'X');
        messages.insert(messages.end(), text.begin(), text.end());
        messages.push_back(0);
    }
    messages.push_back(0);
    fake::StoreValue(key, "Messages", platform::kValueMultiString, messages);
}

// Text of many lines over the whole canvas width, so the masks fill to their last row and the
// compacted rows run past it.
void ScriptTextPicture() {
    fake::TextCanvasState& canvas = fake::TextCanvas();
    canvas.inkTop = 2;
    canvas.inkPicture.clear();
    for (std::int32_t row = 0; row < 600; ++row) {
        std::string line(256, 'w');
        if (row % 20 < 14) {
            for (std::int32_t x = row % 4; x < 256; x += 2) {
                line[static_cast<std::size_t>(x)] = x % 6 == 0 ? '+' : '#';
            }
        }
        canvas.inkPicture.push_back(line);
    }
}

struct Checkpoint {
    std::int64_t frames;
    double microsPerFrame;
    std::int64_t residentKiB;
};

void Print(const char* what, std::int32_t width, std::int32_t height, const Checkpoint& c) {
    std::printf("%-8s %5dx%-5d frames %9lld  %9.2f us/frame  RSS %8lld KiB\n", what, width, height,
                static_cast<long long>(c.frames), c.microsPerFrame,
                static_cast<long long>(c.residentKiB));
    std::fflush(stdout);
}

}  // namespace

// Counts every allocation, so that one made in a frame is seen, whatever its size.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    std::abort();  // the system is built without exceptions
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
    const std::int32_t width = argc > 2 ? std::atoi(argv[1]) : 1920;
    const std::int32_t height = argc > 2 ? std::atoi(argv[2]) : 1080;
    const std::int64_t frames = argc > 3 ? std::atoll(argv[3]) : 1000000;
    if (width < 14 || height < 14 || frames < kWarmUpFrames) {
        std::fprintf(stderr, "usage: glyphrain_soak [width height [frames >= %lld]]\n",
                     static_cast<long long>(kWarmUpFrames));
        return 2;
    }

    // Start-up and saver mode as the entry point runs them, on the fake backend.
    fake::Reset();
    fake::SetRecording(false);
    fake::System().screen = platform::Size{width, height};
    fake::System().tickCount = 0x2468;
    fake::Sheet().resources[GlyphSheetId] = RealSheet();
    StoreSettings();
    instanceHandle = static_cast<platform::Module>(0x400000);
    FixCellGrid();
    LoadSettings();
    CreateTextCanvas();
    ScriptTextPicture();
    StartSaverWindow(fake::kSaverWindow);
    ResizeSaverWindow(width, height);
    std::printf("grid %dx%d visible, %d messages, message speed %d, rain speed %d, sheet %s\n",
                cellGrid.visibleColumns, cellGrid.visibleRows, messageList.count,
                settings.MessageSpeed, settings.GlyphrainSpeed,
                platform::IsNone(glyphSheet.bitmap) ? "missing" : "loaded");

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Checkpoint warm{};
    std::int64_t allocationsAfterWarmUp = 0;
    for (std::int64_t frame = 1; frame <= frames; ++frame) {
        TickSaverWindow(fake::kSaverWindow);
        if (frame == kWarmUpFrames || frame % kReportEvery == 0 || frame == frames) {
            const double micros =
                std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            const Checkpoint now{frame, micros / static_cast<double>(frame), ResidentKiB()};
            if (frame == kWarmUpFrames) {
                warm = now;
                allocationsAfterWarmUp = allocations.load();
                Print("warm", width, height, now);
            } else {
                Print(frame == frames ? "end" : "at", width, height, now);
            }
        }
    }
    const Checkpoint end{frames, 0, ResidentKiB()};
    const std::int64_t frameAllocations = allocations.load() - allocationsAfterWarmUp;
    const std::int64_t drawn = fake::Frame().drawCalls;
    const std::int32_t rasterized = fake::TextCanvas().fontCount;

    StopSaverWindow(fake::kSaverWindow);
    ReleaseTextCanvas();

    std::printf(
        "draw calls %lld, messages rasterized %d, allocations after warm-up %lld, "
        "RSS growth %lld KiB\n",
        static_cast<long long>(drawn), rasterized, static_cast<long long>(frameAllocations),
        static_cast<long long>(end.residentKiB - warm.residentKiB));
    bool failed = false;
    if (frameAllocations != 0) {
        std::printf("SOAK FAILED: frames allocated memory\n");
        failed = true;
    }
    if (end.residentKiB - warm.residentKiB > kGrowthAllowedKiB) {
        std::printf("SOAK FAILED: resident memory grew by %lld KiB\n",
                    static_cast<long long>(end.residentKiB - warm.residentKiB));
        failed = true;
    }
    if (drawn == 0 || rasterized == 0) {
        std::printf("SOAK FAILED: nothing was drawn or no message was rasterized\n");
        failed = true;
    }
    if (!failed) {
        std::printf("soak passed\n");
    }
    return failed ? 1 : 0;
}
