// The system service on the real platform: metrics, window lookup, libraries and entry points.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/startup.h"
#include "platform/system.h"
#include "rain/cell_grid.h"

namespace {

TEST(Win32System, CellGridFromTheRealScreen) {
    FixCellGrid();
    const platform::Size screen = platform::PrimaryScreenSize();
    EXPECT_EQ(screen.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(cellGrid.maxColumns, screen.width / 14);
    EXPECT_EQ(cellGrid.maxRows, screen.height / 14 + 1);
}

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
    UnregisterClassA("Glyphrain Viewer", wc.hInstance);
}

TEST(Win32System, LibrariesAndEntries) {
    const platform::Library mpr = platform::OpenSystemLibrary("MPR.DLL");
    ASSERT_FALSE(platform::IsNone(mpr));
    EXPECT_FALSE(platform::IsNone(platform::FindLibraryEntry(mpr, "PwdChangePasswordA")));
    EXPECT_TRUE(platform::IsNone(platform::FindLibraryEntry(mpr, "NoSuchEntry")));
    platform::CloseSystemLibrary(mpr);
    // The verification library of the 95/98 family does not exist here.
    EXPECT_TRUE(platform::IsNone(platform::OpenSystemLibrary("PASSWORD.CPL")));
}

TEST(Win32System, PasswordChangeReachesTheSystemEntry) { EXPECT_EQ(ChangeSaverPassword(0), 1); }

TEST(Win32System, VersionIsTheNtFamilyByDefault) {
    EXPECT_EQ(platform::SystemVersion() & 0x80000000u, 0u);
}

}  // namespace
