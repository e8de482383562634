// The system service on the real platform: metrics, window lookup, libraries and entry points.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/startup.h"
#include "platform/system.h"
#include "platform/win32/win32_handles.h"
#include "rain/cell_grid.h"

namespace {

// Compares the platform layer's answers with direct Windows calls or with facts the tests set up
// themselves: screen size, window lookup, handle conversion, libraries and version. The grid test
// derives cells of 14 pixels from the real screen: 1920 by 1080 gives 137 whole columns and 77 + 1
// = 78 rows, the extra row covering the part left at the bottom.
TEST(Win32System, CellGridFromTheRealScreen) {
    FixCellGrid();
    const platform::Size screen = platform::PrimaryScreenSize();
    EXPECT_EQ(screen.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(cellGrid.maxColumns, screen.width / 14);
    EXPECT_EQ(cellGrid.maxRows, screen.height / 14 + 1);
}

// Goes through the cases in turn: the class with no window, a window with another title, and one
// with both names right. The lookup must succeed only in the last, and fail again once that window
// is destroyed.
TEST(Win32System, FindsAWindowOnlyByClassAndTitleTogether) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Glyphrain Viewer";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    EXPECT_FALSE(FindRunningSaver());
    HWND other = CreateWindowExA(0, "Glyphrain Viewer", "Something else", WS_POPUP, 0, 0, 1, 1,
                                 nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(FindRunningSaver());
    HWND saver = CreateWindowExA(0, "Glyphrain Viewer", "Glyphrain Viewer", WS_POPUP, 0, 0, 1, 1,
                                 nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(saver, nullptr);
    EXPECT_TRUE(FindRunningSaver());
    DestroyWindow(saver);
    DestroyWindow(other);
    EXPECT_FALSE(FindRunningSaver());
    // Windows refuses to unregister a class that still has windows, so this comes after both are
    // destroyed.
    UnregisterClassA("Glyphrain Viewer", wc.hInstance);
}

TEST(Win32System, CommandLineWindowsWidenBySignExtension) {
    // A 64-bit handle repeats bit 31 in its upper half; a 32-bit one is the number itself.
    const bool wide = sizeof(HWND) == 8;
    const struct {
        std::uint32_t number;
        std::uintptr_t handle;
    } cases[] = {
        {0, 0},
        {0x00010A2C, 0x00010A2C},
        {0x7FFFFFFF, 0x7FFFFFFF},
        {0x80000000, wide ? static_cast<std::uintptr_t>(0xFFFFFFFF80000000ull) : 0x80000000u},
        {0xFFFF1234, wide ? static_cast<std::uintptr_t>(0xFFFFFFFFFFFF1234ull) : 0xFFFF1234u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(win32::FromCommandLineWindow(c.number)), c.handle)
            << c.number;
    }
    // A real window, written as the system writes it on a command line, is found again.
    HWND window = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Dropping the upper half loses nothing, because window handles carry only 32 significant
    // bits.
    const auto number = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
    EXPECT_EQ(win32::FromCommandLineWindow(number), window);
    DestroyWindow(window);
}

TEST(Win32System, LibrariesAndEntries) {
    const platform::Library mpr = platform::OpenSystemLibrary("MPR.DLL");
    ASSERT_FALSE(platform::IsNone(mpr));
    EXPECT_FALSE(platform::IsNone(platform::FindLibraryEntry(mpr, "PwdChangePasswordA")));
    // The library is open here, so it is the missing name alone that gives none.
    EXPECT_TRUE(platform::IsNone(platform::FindLibraryEntry(mpr, "NoSuchEntry")));
    platform::CloseSystemLibrary(mpr);
    // The verification library of the 95/98 family does not exist here.
    EXPECT_TRUE(platform::IsNone(platform::OpenSystemLibrary("PASSWORD.CPL")));
}

TEST(Win32System, PasswordChangeReachesTheSystemEntry) { EXPECT_EQ(ChangeSaverPassword(0), 1); }

TEST(Win32System, VersionIsTheNtFamilyByDefault) {
    // The top bit of the Windows version number is clear on the NT family and set on the 95/98
    // family.
    EXPECT_EQ(platform::SystemVersion() & 0x80000000u, 0u);
}

}  // namespace
