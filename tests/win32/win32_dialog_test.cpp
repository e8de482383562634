// The real configuration dialog, driven as a user would from a timer inside its modal loop: the
// template through the live controls, the handlers, what OK stores (also in the registry) and
// the preview picture.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/startup.h"
#include "config/config_mode.h"
#include "config/persistence.h"
#include "config/settings.h"
#include "message/message_canvas.h"
#include "platform/preview.h"
#include "platform/win32/win32_handles.h"
#include "rain/cell_grid.h"
#include "resources/resource.h"

namespace {

// The fixture deletes this key under HKEY_CURRENT_USER before and after each of its tests, so
// settings that the user running them has stored there are lost.
constexpr char kSettingsPath[] = "Software\\Brixo\\Glyphrain Screen Saver";

// A timer callback receives no pointer of the caller's, so RunDialogWith hands the script to Drive
// through these globals. One dialog at a time can be driven this way.
std::function<void(HWND)> script;
bool scriptRan = false;
// The timer that ends a forgotten dialog. Drive sets it once the script has returned;
// RunDialogWith stops it after the dialog has ended and puts it back to 0.
UINT_PTR leftOverTimer = 0;

// Callback for EnumThreadWindows. #32770 is the system's window class for dialogs, and a hidden
// one is passed over because it is still being set up. Returning FALSE stops at the first match;
// without a match the caller's handle keeps its nullptr.
BOOL CALLBACK FindDialogWindow(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Ends a dialog that a script left open, so that a failing script cannot hang the test.
void CALLBACK EndLeftOver(HWND, UINT, UINT_PTR id, DWORD) {
    // Timers repeat until they are killed, so this makes it fire once.
    KillTimer(nullptr, id);
    HWND dialog = nullptr;
    // Timer callbacks run on the thread that runs the modal loop, so searching this thread finds
    // our dialog and no other program's.
    EnumThreadWindows(GetCurrentThreadId(), FindDialogWindow, reinterpret_cast<LPARAM>(&dialog));
    if (dialog != nullptr) {
        ADD_FAILURE() << "the script left the dialog open";
        EndDialog(dialog, 0);
    }
}

// The modal loop shows the dialog only once its queue is idle; until then the timer keeps going.
void CALLBACK Drive(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialogWindow, reinterpret_cast<LPARAM>(&dialog));
    // Killing a timer does not remove a timer message that is already queued, so a late one may
    // still arrive here; scriptRan keeps the script from running twice.
    if (dialog == nullptr || scriptRan) {
        return;
    }
    // The timer is stopped and the flag set before the script starts, because the script may run
    // message loops of its own, in Pump, a message box or the colour chooser, and those would
    // dispatch this timer again.
    KillTimer(nullptr, id);
    scriptRan = true;
    script(dialog);
    // Starts only after the script has returned, so a slow script is not cut short. The three
    // seconds leave time for endings that are merely posted, such as Escape or the close box.
    leftOverTimer = SetTimer(nullptr, 0, 3000, EndLeftOver);
}

// Runs the modal dialog and plays the script inside it once it is up.
void RunDialogWith(std::function<void(HWND)> steps, std::uint32_t host = 0) {
    script = std::move(steps);
    scriptRan = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, Drive);
    // Blocks until the dialog has ended. The script runs inside this call, from a timer message
    // that the modal loop dispatches, so it may capture the test's local variables by reference.
    RunConfigDialog(host);
    // Needed when the dialog never appeared: Drive has then not stopped its own timer, which would
    // go on firing during the next dialog.
    KillTimer(nullptr, timer);
    KillTimer(nullptr, leftOverTimer);
    leftOverTimer = 0;
    EXPECT_TRUE(scriptRan) << "the dialog never appeared";
}

// Lets the dialog handle what is queued, such as posted preview commands.
void Pump() {
    MSG message;
    // PeekMessageW returns at an empty queue, where GetMessageW would wait. The nullptr window
    // takes messages for all windows of this thread and its timers, so timer callbacks can run in
    // here too.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageW(dialog, id, message, wParam, lParam);
}

// BM_CLICK is sent, not posted, so the dialog has handled the click when this returns and its
// effects can be checked on the next line. A click that opens a modal window returns only after
// that window has closed.
void Click(HWND dialog, int id) { Send(dialog, id, BM_CLICK); }

// Replaces the text in the combo box's edit field. The preview tests rely on this alone not
// causing a preview: they set a text, then check whether a separate trigger drew it.
void SetEditText(HWND dialog, const char* text) {
    SetWindowTextA(GetDlgItem(dialog, IDC_MESSAGE_COMBO), text);
}

// Builds the WM_COMMAND that a control sends its parent: the id in the low word, the code in the
// high word and the control's window in lParam. Scripts need it because a selection made with
// CB_SETCURSEL sends no CBN_SELCHANGE.
void Notify(HWND dialog, int id, int code) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Code 0 is BN_CLICKED. Sending the command straight to the dialog works even while the Preview
// button is disabled, as it is with always-preview on.
void PreviewCommand(HWND dialog) { Notify(dialog, IDC_PREVIEW, 0); }

// CB_GETLBTEXT is given no buffer size, so the buffer must hold the longest item read through it;
// the longest here has 200 characters. The text arrives in the ANSI code page, so items outside it
// need ItemTextW.
std::string ItemText(HWND dialog, int id, LRESULT index) {
    char text[512] = {};
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring ItemTextW(HWND dialog, int id, LRESULT index) {
    wchar_t text[256] = {};
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

// Texts longer than 127 characters are cut, which leaves room for the terminator.
std::wstring WindowTextW(HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

// White pixels of the single-bit preview surface.
int SurfaceInk() {
    HDC surface = win32::ToContext(platform::PreviewSurfaceContext());
    int ink = 0;
    // The surface has one pixel per grid cell. The loops cover the grid's full size and not just
    // its visible part, so leftover ink outside the visible part would count too.
    for (int x = 0; x < cellGrid.maxColumns; ++x) {
        for (int y = 0; y < cellGrid.maxRows; ++y) {
            ink += GetPixel(surface, x, y) == RGB(255, 255, 255) ? 1 : 0;
        }
    }
    return ink;
}

// A missing key and a key without values both count as nothing saved. The difference matters
// because DenyWriting creates the key itself without storing a value in it.
bool RegistryHasValues() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return values != 0;
}

class Win32Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsPath);
        ResetSettings();
        // The module handle of the test executable stands in for what the program's startup would
        // provide.
        instanceHandle = win32::From<platform::Module>(GetModuleHandleW(nullptr));
        FixCellGrid();
        // Zeroed so that a test can tell that the dialog itself set the visible size when it
        // opened.
        cellGrid.visibleColumns = 0;
        cellGrid.visibleRows = 0;
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsPath); }

    // Fills the list in memory and writes nothing to the registry. Neither the slot nor the text
    // is checked, so a test must stay within 16 messages of at most 63 characters.
    void AddStored(const char* text) { std::strcpy(messageList.texts[messageList.count++], text); }
};

TEST_F(Win32Dialog, TemplateControlsKindsTextsStylesAndGeometry) {
    struct Control {
        int id;
        const wchar_t* kind;
        const wchar_t* text;
        DWORD style;  // bits that must be set besides WS_CHILD | WS_VISIBLE
        // In dialog units. The height is 0 for combo boxes, and the check below skips it for them.
        int x, y, w, h;
    };
    constexpr DWORD kTrack = TBS_HORZ | TBS_BOTH | TBS_AUTOTICKS | WS_TABSTOP;
    // The order matters: the dialog's children are walked in step with this table, which also pins
    // the tab order. An id of -1 marks labels and frames that the program does not address, and a
    // nullptr text is not compared.
    const Control controls[] = {
        {-1, L"Button", L"解码速度(&S)", BS_GROUPBOX, 7, 7, 128, 36},
        {-1, L"Static", L"慢", SS_LEFT | WS_GROUP, 13, 24, 22, 8},
        {IDC_RAIN_SPEED, TRACKBAR_CLASSW, L"", kTrack, 38, 17, 62, 22},
        {-1, L"Static", L"快", SS_LEFT | WS_GROUP, 104, 24, 20, 8},
        {-1, L"Button", L"舞圈密度(&D)", BS_GROUPBOX, 7, 50, 128, 36},
        {-1, L"Static", L"少", SS_LEFT | WS_GROUP, 13, 67, 19, 8},
        {IDC_DENSITY, TRACKBAR_CLASSW, L"", kTrack, 38, 60, 62, 22},
        {-1, L"Static", L"多", SS_LEFT | WS_GROUP, 104, 67, 23, 8},
        {IDC_MESSAGE_GROUP, L"Button", L"信息显示速度(&M)", BS_GROUPBOX, 7, 93, 127, 36},
        {-1, L"Static", L"慢", SS_LEFT | WS_GROUP, 13, 110, 22, 8},
        {IDC_MESSAGE_SPEED, TRACKBAR_CLASSW, L"", kTrack, 38, 103, 62, 22},
        {-1, L"Static", L"快", SS_LEFT | WS_GROUP, 104, 110, 22, 8},
        {-1, L"Button", L"字体大小(&F)", BS_GROUPBOX, 7, 137, 127, 36},
        {-1, L"Static", L"小", SS_LEFT | WS_GROUP, 13, 153, 24, 8},
        {IDC_FONT_SIZE, TRACKBAR_CLASSW, L"", kTrack, 38, 146, 62, 22},
        {-1, L"Static", L"大", SS_LEFT | WS_GROUP, 104, 153, 25, 8},
        {-1, L"Button", L"编码信息", BS_GROUPBOX, 147, 7, 188, 134},
        {IDC_MESSAGE_COMBO, L"ComboBox", nullptr, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP,
         153, 22, 172, 0},
        {IDC_PREVIEW_FRAME, L"Static", L"", SS_CENTER | SS_CENTERIMAGE | WS_GROUP, 150, 38, 90, 58},
        {IDC_ADD, L"Button", L"添加(&A)", BS_PUSHBUTTON | WS_TABSTOP, 246, 45, 36, 18},
        {IDC_CLEAR, L"Button", L"清除(&R)", BS_PUSHBUTTON | WS_TABSTOP, 288, 45, 36, 18},
        {IDC_PREVIEW, L"Button", L"预览(&P)", BS_PUSHBUTTON | WS_TABSTOP, 246, 68, 78, 18},
        {IDC_RANDOMIZE, L"Button", L"随机信息", BS_AUTOCHECKBOX | WS_TABSTOP, 153, 124, 85, 10},
        {IDC_ALWAYS_PREVIEW, L"Button", L"总是预览", BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP,
         251, 124, 65, 10},
        {IDOK, L"Button", L"确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 238, 153, 46, 14},
        {IDCANCEL, L"Button", L"取消", BS_PUSHBUTTON | WS_TABSTOP, 291, 153, 44, 14},
        {IDC_FONT_NAME, L"ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP,
         194, 102, 92, 0},
        {-1, L"Static", L"字体名称(&F):", SS_LEFT | WS_GROUP, 153, 104, 38, 8},
        {IDC_BOLD, L"Button", L"粗体(&B)", BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 289, 104,
         42, 10},
        // The later settings' controls, after the original ones in tab order.
        {IDC_EVERY_MONITOR, L"Button", L"所有显示器(&E)", BS_AUTOCHECKBOX | WS_TABSTOP, 153, 147,
         80, 10},
        {IDC_SHOW_CLOCK, L"Button", L"显示时间(&T)", BS_AUTOCHECKBOX | WS_TABSTOP, 153, 160, 80,
         10},
        {-1, L"Static", L"字形大小(&G):", SS_LEFT | WS_GROUP, 7, 182, 52, 8},
        {IDC_GLYPH_SIZE, L"ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 61, 180,
         56, 0},
        {-1, L"Static", L"颜色(&C):", SS_LEFT | WS_GROUP, 147, 182, 36, 8},
        {IDC_RAIN_COLOUR, L"ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 185,
         180, 86, 0},
    };
    // The check at the end, that Preview is disabled, needs always-preview on before the dialog
    // opens.
    settings.AlwaysPreview = 1;
    RunDialogWith([&](HWND dialog) {
        EXPECT_EQ(WindowTextW(dialog), L"Another Glyphrain Screen Saver v1.0 配置");
        const auto style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
        const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        EXPECT_EQ(style & frame, frame);
        // The original width; the height grows by the row of the later settings.
        RECT size = {0, 0, 342, 200}, client;
        // Converts dialog units to pixels by the dialog's own font, so the expected size follows
        // the font instead of being a pixel count.
        MapDialogRect(dialog, &size);
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);

        // A list shows (and styles) its scroll bar only when its items overflow it.
        for (int i = 0; i < 30; ++i) {
            SendDlgItemMessageA(dialog, IDC_MESSAGE_COMBO, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>("item"));
        }
        // The first child in z-order, which follows the template's order. A combo box's edit field
        // is a child of the combo box, not of the dialog, so it does not turn up in this walk.
        HWND child = GetWindow(dialog, GW_CHILD);
        for (const Control& c : controls) {
            ASSERT_NE(child, nullptr) << "too few controls";
            SCOPED_TRACE(testing::Message() << "control " << c.id << " at " << c.x << "," << c.y);
            // A template stores ids in 16 bits, so -1 can read back as 65535; the cast to short
            // turns that into -1 again.
            EXPECT_EQ(static_cast<short>(GetDlgCtrlID(child)), c.id);
            wchar_t kind[64] = {};
            GetClassNameW(child, kind, 64);
            EXPECT_EQ(_wcsicmp(kind, c.kind), 0) << "class";
            if (c.text != nullptr) {
                EXPECT_EQ(WindowTextW(child), c.text);
            }
            const auto childStyle = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
            DWORD must = c.style | WS_CHILD | WS_VISIBLE;
            if (c.kind == std::wstring(L"ComboBox")) {
                // The scroll bar belongs to the dropped list, which the combo box makes.
                must &= ~static_cast<DWORD>(WS_VSCROLL);
                COMBOBOXINFO info = {};
                info.cbSize = sizeof info;
                ASSERT_TRUE(GetComboBoxInfo(child, &info));
                // The short lists of sizes and colours never overflow theirs.
                if (c.id == IDC_MESSAGE_COMBO || c.id == IDC_FONT_NAME) {
                    EXPECT_NE(GetWindowLongW(info.hwndList, GWL_STYLE) & WS_VSCROLL, 0);
                }
                // The kind is a number in the low two bits, not a set of flags: CBS_DROPDOWN is 2
                // and CBS_DROPDOWNLIST is 3. The test for required bits alone would accept a
                // drop-down list where a plain drop-down is expected, because 3 contains 2.
                EXPECT_EQ(childStyle & 0x03, c.style & 0x03) << "combo kind";
            } else {
                // The same holds for the low four bits of a button: a group box is 7 and an
                // automatic check box 3, so the required bits of a check box are all present in a
                // group box too.
                EXPECT_EQ(childStyle & 0x0F, c.style & 0x0F) << "kind " << std::hex << childStyle;
            }
            EXPECT_EQ(childStyle & must, must) << std::hex << childStyle;
            if (c.id == IDC_MESSAGE_COMBO) {
                EXPECT_EQ(childStyle & CBS_AUTOHSCROLL, 0u);
            }
            // Position and size are each converted from dialog units, as the template is.
            RECT origin = {c.x, c.y, c.x, c.y}, extent = {0, 0, c.w, c.h}, got;
            MapDialogRect(dialog, &origin);
            MapDialogRect(dialog, &extent);
            GetWindowRect(child, &got);
            // Treats the rectangle as two points and moves both from screen to dialog coordinates,
            // the ones the template positions are in.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
            EXPECT_EQ(got.left, origin.left);
            EXPECT_EQ(got.top, origin.top);
            EXPECT_EQ(got.right - got.left, extent.right);
            if (c.h != 0) {
                EXPECT_EQ(got.bottom - got.top, extent.bottom);
            }
            child = GetWindow(child, GW_HWNDNEXT);
        }
        EXPECT_EQ(child, nullptr) << "more controls than the template has";
        // The lists of the program's texts, in the user's language and in their order.
        EXPECT_EQ(Send(dialog, IDC_GLYPH_SIZE, CB_GETCOUNT), 8);
        EXPECT_EQ(ItemTextW(dialog, IDC_GLYPH_SIZE, 0), L"自动");
        EXPECT_EQ(ItemTextW(dialog, IDC_GLYPH_SIZE, 2), L"1.5");
        EXPECT_EQ(Send(dialog, IDC_RAIN_COLOUR, CB_GETCOUNT), 9);
        EXPECT_EQ(ItemTextW(dialog, IDC_RAIN_COLOUR, 0), L"绿色");
        // The last of the nine items opens the colour chooser; the custom colour test selects it
        // by this index.
        EXPECT_EQ(ItemTextW(dialog, IDC_RAIN_COLOUR, 8), L"自定义...");
        // Every control is visible; only Preview starts disabled in the template, and with
        // always-preview on it stays so.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_PREVIEW)));
        Click(dialog, IDCANCEL);
    });
}

TEST_F(Win32Dialog, OpensWithStoredMessagesSortedAndPreviewsTheFirst) {
    // Added out of order, and with one text in capitals, so the order below shows a sort that
    // ignores case. Sorting by character code would put HELLO first.
    AddStored("zeta");
    AddStored("HELLO");
    AddStored("beta");
    settings.AlwaysPreview = 0;
    settings.Randomize = 1;
    settings.FontBold = 0;
    settings.GlyphrainSpeed = 3;
    settings.Density = 45;
    settings.MessageSpeed = 300;
    settings.FontSize = 20;
    RunDialogWith([&](HWND dialog) {
        // A failed ASSERT returns from the script alone, not from the test. The dialog then stays
        // open until EndLeftOver ends it.
        ASSERT_EQ(Send(dialog, IDC_MESSAGE_COMBO, CB_GETCOUNT), 3);
        EXPECT_EQ(ItemText(dialog, IDC_MESSAGE_COMBO, 0), "beta");
        EXPECT_EQ(ItemText(dialog, IDC_MESSAGE_COMBO, 1), "HELLO");
        EXPECT_EQ(ItemText(dialog, IDC_MESSAGE_COMBO, 2), "zeta");
        EXPECT_EQ(WindowTextW(GetDlgItem(dialog, IDC_MESSAGE_COMBO)), L"beta");
        // Previewed at once although always-preview is off; the picture is the glyph mask.
        EXPECT_STREQ(messageCanvas.text, "beta");
        EXPECT_GT(SurfaceInk(), 0);
        HDC surface = win32::ToContext(platform::PreviewSurfaceContext());
        int mismatches = 0;
        for (int x = 0; x < cellGrid.maxColumns; ++x) {
            for (int y = 0; y < cellGrid.maxRows; ++y) {
                const bool white = GetPixel(surface, x, y) == RGB(255, 255, 255);
                mismatches += white != (messageCanvas.glyphMask[MessageCanvas::Cell(x, y)] == 1);
            }
        }
        EXPECT_EQ(mismatches, 0);
        // The fixture had set both to 0, so opening the dialog has filled them in with the full
        // grid.
        EXPECT_EQ(cellGrid.visibleColumns, cellGrid.maxColumns);
        EXPECT_EQ(cellGrid.visibleRows, cellGrid.maxRows);

        struct Bar {
            int id, minimum, maximum, ticks, position;
        };
        // The tick count includes both ends, so the spacing follows from it: 1 to 10 by 1, 5 to 50
        // by 5 and 50 to 500 by 50 give 10 ticks each, and 8 to 30 by 2 gives (30 - 8) / 2 + 1 =
        // 12.
        const Bar bars[] = {{IDC_RAIN_SPEED, 1, 10, 10, 3},
                            {IDC_DENSITY, 5, 50, 10, 45},
                            {IDC_MESSAGE_SPEED, 50, 500, 10, 300},
                            {IDC_FONT_SIZE, 8, 30, 12, 20}};
        for (const Bar& bar : bars) {
            EXPECT_EQ(Send(dialog, bar.id, TBM_GETRANGEMIN), bar.minimum) << bar.id;
            EXPECT_EQ(Send(dialog, bar.id, TBM_GETRANGEMAX), bar.maximum) << bar.id;
            EXPECT_EQ(Send(dialog, bar.id, TBM_GETNUMTICS), bar.ticks) << bar.id;
            EXPECT_EQ(Send(dialog, bar.id, TBM_GETPOS), bar.position) << bar.id;
        }
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_ALWAYS_PREVIEW), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RANDOMIZE), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_BOLD), BST_UNCHECKED);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_PREVIEW)));
        // Clicking always-preview twice returns the button to its first state.
        Click(dialog, IDC_ALWAYS_PREVIEW);
        // This check box takes effect in the settings at once, without waiting for OK as the
        // trackbars do.
        EXPECT_EQ(settings.AlwaysPreview, 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_PREVIEW)));
        Click(dialog, IDC_ALWAYS_PREVIEW);
        EXPECT_EQ(settings.AlwaysPreview, 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_PREVIEW)));
        Click(dialog, IDCANCEL);
    });
}

TEST_F(Win32Dialog, PreviewsFollowAlwaysPreview) {
    for (int always : {0, 1}) {
        SCOPED_TRACE(always ? "always preview on" : "always preview off");
        settings.AlwaysPreview = always;
        RunDialogWith([&](HWND dialog) {
            Pump();
            EXPECT_EQ(SurfaceInk(), 0);  // an empty list previews an all-black picture
            // Each of these previews only with always-preview on.
            const std::function<void()> triggers[] = {
                [&] { Notify(dialog, IDC_MESSAGE_COMBO, CBN_EDITCHANGE); },
                [&] {
                    // Setting the position from code sends no notification, so the scroll message
                    // that a dragged thumb would cause is sent by hand afterwards.
                    Send(dialog, IDC_FONT_SIZE, TBM_SETPOS, TRUE, 14);
                    SendMessageW(dialog, WM_HSCROLL, TB_THUMBTRACK,
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_FONT_SIZE)));
                },
                [&] { Click(dialog, IDC_BOLD); },
            };
            for (const auto& trigger : triggers) {
                // Each round starts by previewing an empty text. The picture is then black, so ink
                // found afterwards can only come from the trigger.
                SetEditText(dialog, "");
                PreviewCommand(dialog);
                ASSERT_EQ(SurfaceInk(), 0);
                SetEditText(dialog, "HELLO");
                trigger();
                // The handlers post the preview command, so it has to be dispatched before the
                // surface is read.
                Pump();
                EXPECT_EQ(SurfaceInk() > 0, always == 1);
            }
            // The other trackbars never preview.
            SetEditText(dialog, "");
            PreviewCommand(dialog);
            SetEditText(dialog, "HELLO");
            SendMessageW(dialog, WM_HSCROLL, TB_ENDTRACK,
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_DENSITY)));
            Pump();
            EXPECT_EQ(SurfaceInk(), 0);
            // Picking from a list previews either way, and so does the (posted) Preview command.
            Click(dialog, IDC_ADD);
            // Blanks the picture but leaves the added item in the list, so the ink expected next
            // must come from picking that item.
            SetEditText(dialog, "");
            PreviewCommand(dialog);
            Send(dialog, IDC_MESSAGE_COMBO, CB_SETCURSEL, 0);
            Notify(dialog, IDC_MESSAGE_COMBO, CBN_SELCHANGE);
            Pump();
            EXPECT_GT(SurfaceInk(), 0);
            Click(dialog, IDCANCEL);
        });
    }
}

TEST_F(Win32Dialog, PreviewUsesTheFontSizeTrackbarAndShowsTheChosenColourAndSize) {
    settings.AlwaysPreview = 0;
    RunDialogWith([&](HWND dialog) {
        SetEditText(dialog, "HI");
        // Both sizes are previewed without OK, so the difference in ink shows that the preview
        // reads the trackbar; settings.FontSize still has its default of 12.
        Send(dialog, IDC_FONT_SIZE, TBM_SETPOS, TRUE, 8);
        PreviewCommand(dialog);
        const int small = SurfaceInk();
        Send(dialog, IDC_FONT_SIZE, TBM_SETPOS, TRUE, 30);
        PreviewCommand(dialog);
        const int large = SurfaceInk();
        EXPECT_GT(large, small);
        EXPECT_GT(small, 0);
        EXPECT_EQ(settings.FontSize, 12);  // changes only on OK

        // The frame shows the surface centred, the message's cells in the rain's green on
        // black, and again after a repaint.
        HWND frame = GetDlgItem(dialog, IDC_PREVIEW_FRAME);
        RECT client;
        GetClientRect(frame, &client);
        // The picture's top left corner in the frame's client coordinates, used below to pair each
        // surface pixel with the frame pixel that shows it.
        const int ox = (client.right - cellGrid.maxColumns) / 2;
        const int oy = (client.bottom - cellGrid.maxRows) / 2;
        HDC surface = win32::ToContext(platform::PreviewSurfaceContext());
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "after the preview" : "after a repaint");
            if (pass == 1) {
                InvalidateRect(frame, nullptr, TRUE);
                // Makes the frame paint before the call returns, so the pixels read next are the
                // repainted ones.
                UpdateWindow(frame);
            }
            HDC shown = GetDC(frame);
            int mismatches = 0;
            for (int x = 0; x < cellGrid.maxColumns; ++x) {
                for (int y = 0; y < cellGrid.maxRows; ++y) {
                    const COLORREF want = GetPixel(surface, x, y) == RGB(255, 255, 255)
                                              ? RGB(0, 255, 0)
                                              : RGB(0, 0, 0);
                    mismatches += GetPixel(shown, ox + x, oy + y) != want;
                }
            }
            ReleaseDC(frame, shown);
            EXPECT_EQ(mismatches, 0);
        }

        // Red, at size 2: the grid of 28-pixel cells (36 x 28 on this 1024 x 768 screen),
        // each cell a block of about 2 x 2 pixels of the same picture.
        Send(dialog, IDC_RAIN_COLOUR, CB_SETCURSEL, 2);
        Notify(dialog, IDC_RAIN_COLOUR, CBN_SELCHANGE);
        Send(dialog, IDC_GLYPH_SIZE, CB_SETCURSEL, 3);
        Notify(dialog, IDC_GLYPH_SIZE, CBN_SELCHANGE);
        Pump();
        // These numbers hold for that screen size only. 1024 / 28 = 36.57 gives 36 columns, but
        // 768 / 28 = 27.43 gives 28 rows: a partial column is dropped, while a partial row counts.
        EXPECT_EQ(cellGrid.visibleColumns, 36);
        EXPECT_EQ(cellGrid.visibleRows, 28);
        int cells = 0;
        for (int x = 0; x < 36; ++x) {
            for (int y = 0; y < 28; ++y) {
                cells += GetPixel(surface, x, y) == RGB(255, 255, 255) ? 1 : 0;
            }
        }
        HDC shown = GetDC(frame);
        // Pixels that are neither the chosen red nor black are counted apart. Their number must be
        // 0, so stretching the picture may not blend colours at the cell edges.
        int red = 0, other = 0;
        for (int x = 0; x < cellGrid.maxColumns; ++x) {
            for (int y = 0; y < cellGrid.maxRows; ++y) {
                const COLORREF got = GetPixel(shown, ox + x, oy + y);
                red += got == RGB(255, 40, 40) ? 1 : 0;
                other += got != RGB(255, 40, 40) && got != RGB(0, 0, 0) ? 1 : 0;
            }
        }
        ReleaseDC(frame, shown);
        // Without this check an empty picture would pass, since 0 red pixels are near 0 cells. The
        // exact factor is 73 / 36 * 55 / 28, about 3.98, and the tolerance of cells * 4 / 5 allows
        // 20 percent round four.
        EXPECT_GT(cells, 0);
        EXPECT_EQ(other, 0);
        // Each cell stretched by 73 / 36 and 55 / 28: about four pixels each.
        EXPECT_NEAR(red, cells * 4, cells * 4 / 5) << cells << " cells";
        Click(dialog, IDCANCEL);
    });
}

// A key nobody may write: OK says so in a message owned by the dialog, which stays open; once
// the key may be written again, OK saves and ends it.
std::wstring failureText;
// DismissMessageBox fills this and failureText while the box is up; the test reads them after the
// box has gone.
HWND failureOwner = nullptr;

// A message box has the same window class as the configuration dialog, and both are open at once.
// The one without the message combo box is the message box.
BOOL CALLBACK FindMessageBox(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, IDC_MESSAGE_COMBO) == nullptr) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK DismissMessageBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMessageBox, reinterpret_cast<LPARAM>(&box));
    // The box is not up yet; the timer keeps running and tries again.
    if (box == nullptr) {
        return;
    }
    KillTimer(nullptr, id);
    failureOwner = GetWindow(box, GW_OWNER);
    // The usual id of a message box's text. Where no control has it, GetDlgItem gives null and the
    // text comes back empty, which leads to the search below.
    failureText = WindowTextW(GetDlgItem(box, 0xFFFF));
    if (failureText.empty()) {  // the text's control id differs between systems
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t kind[16] = {};
            GetClassNameW(child, kind, 16);
            if (_wcsicmp(kind, L"Static") == 0 && !WindowTextW(child).empty()) {
                failureText = WindowTextW(child);
            }
        }
    }
    // Presses OK by a posted command, so this callback has returned before the box handles it and
    // closes.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Lets the current user read the key but not write it, or write it again.
bool DenyWriting(bool deny) {
    HKEY key = nullptr;
    // Asks only for the rights to read and change the access list. The denied state still grants
    // these, so the second call can open the key and lift the denial. The key is created when it
    // does not exist yet.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsPath, 0, nullptr, 0, READ_CONTROL | WRITE_DAC,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    char buffer[256];
    ACL* acl = reinterpret_cast<ACL*>(buffer);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    SECURITY_DESCRIPTOR descriptor;
    // The chain stops at the first step that fails. The descriptor keeps a pointer to the access
    // list instead of a copy, so the buffer has to live until RegSetKeySecurity has returned.
    // Writing is denied simply by not being granted: an access list refuses what none of its
    // entries allows.
    const bool made =
        InitializeAcl(acl, sizeof buffer, ACL_REVISION) &&
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone) &&
        AddAccessAllowedAce(acl, ACL_REVISION, deny ? KEY_READ | WRITE_DAC : KEY_ALL_ACCESS,
                            everyone) &&
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
    // The identifier is freed on the failing paths too, since a step after its allocation may be
    // the one that failed.
    if (everyone != nullptr) {
        FreeSid(everyone);
    }
    RegCloseKey(key);
    return made;
}

TEST_F(Win32Dialog, OkThatCannotWriteTheKeySaysSoAndKeepsTheDialogOpen) {
    ASSERT_TRUE(DenyWriting(true));
    HKEY probe = nullptr;
    // Confirms that the denial works for this user before the dialog is judged by it. On the
    // expected refusal no handle is opened, so there is nothing to close.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsPath, 0, nullptr, 0, KEY_WRITE, nullptr,
                              &probe, nullptr),
              ERROR_ACCESS_DENIED)
        << "the system lets the key be written";
    failureText.clear();
    failureOwner = nullptr;
    bool stillOpen = false;
    RunDialogWith([&](HWND dialog) {
        Click(dialog, IDC_RANDOMIZE);
        // Started before the click because the click does not return while the box is open; the
        // box's own message loop is what dispatches this timer.
        const UINT_PTR dismiss = SetTimer(nullptr, 0, 50, DismissMessageBox);
        Click(dialog, IDOK);  // returns once the message has been dismissed
        // Stops the timer in case no box appeared; otherwise it would keep looking for one during
        // the second OK.
        KillTimer(nullptr, dismiss);
        EXPECT_EQ(failureOwner, dialog);
        stillOpen = IsWindowVisible(dialog) != FALSE;
        EXPECT_FALSE(RegistryHasValues());
        // Gives the right to write back while the same dialog is still open, so the next OK shows
        // that a failed save can be repeated.
        ASSERT_TRUE(DenyWriting(false));
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(stillOpen);
    // In English: the Windows tests run in the C.UTF-8 locale.
    EXPECT_EQ(failureText, L"The settings could not be saved.");
    EXPECT_TRUE(RegistryHasValues());
    // Resetting first means that the value checked next can only have come from the registry.
    ResetSettings();
    LoadSettings();
    EXPECT_EQ(settings.Randomize, 1);
}

// The system's colour chooser, found by its red, green and blue fields (the ids comdlg32 gives
// them), which the timer fills, then confirms or cancels.
constexpr int kRedField = 706, kGreenField = 707, kBlueField = 708;
// Set by the test and read by AnswerChooser; chooserSeen and chooserOwner carry the results the
// other way.
bool chooserConfirms = false;
bool chooserSeen = false;
HWND chooserOwner = nullptr;

BOOL CALLBACK FindChooser(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && GetDlgItem(window, kRedField) != nullptr) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK AnswerChooser(HWND, UINT, UINT_PTR id, DWORD) {
    HWND chooser = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindChooser, reinterpret_cast<LPARAM>(&chooser));
    if (chooser == nullptr) {
        return;
    }
    KillTimer(nullptr, id);
    chooserSeen = true;
    chooserOwner = GetWindow(chooser, GW_OWNER);
    if (chooserConfirms) {
        // Three different values, so that swapped channels would show. A colour value keeps red in
        // its lowest byte, so these fields become 0x00563412.
        SetDlgItemInt(chooser, kRedField, 0x12, FALSE);
        SetDlgItemInt(chooser, kGreenField, 0x34, FALSE);
        SetDlgItemInt(chooser, kBlueField, 0x56, FALSE);
    }
    PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(chooserConfirms ? IDOK : IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(chooser, chooserConfirms ? IDOK : IDCANCEL)));
}

TEST_F(Win32Dialog, CustomColourComesFromTheSystemsChooser) {
    // Red 0x28, green 0x78, blue 0xFF. This matches item 1 of the colour list, which the dialog
    // therefore selects when it opens.
    settings.RainColor = 0x00FF7828;  // blue
    // Cancelling comes first because it leaves the colour blue; after a confirmed round the next
    // dialog would no longer open on item 1.
    for (const bool confirms : {false, true}) {
        SCOPED_TRACE(confirms ? "confirmed" : "cancelled");
        chooserConfirms = confirms;
        chooserSeen = false;
        chooserOwner = nullptr;
        RunDialogWith([&](HWND dialog) {
            EXPECT_EQ(Send(dialog, IDC_RAIN_COLOUR, CB_GETCURSEL), 1);
            const UINT_PTR answer = SetTimer(nullptr, 0, 50, AnswerChooser);
            Send(dialog, IDC_RAIN_COLOUR, CB_SETCURSEL, 8);
            Notify(dialog, IDC_RAIN_COLOUR, CBN_SELCHANGE);  // returns once it has been answered
            KillTimer(nullptr, answer);
            EXPECT_TRUE(chooserSeen);
            EXPECT_EQ(chooserOwner, dialog);
            // Cancelled: back on blue; confirmed: the user's own item.
            EXPECT_EQ(Send(dialog, IDC_RAIN_COLOUR, CB_GETCURSEL), confirms ? 8 : 1);
            // OK is pressed after a cancelled chooser as well, so the check that follows covers
            // the stored colour and not just the list's selection.
            Click(dialog, IDOK);
        });
        EXPECT_EQ(settings.RainColor, confirms ? 0x00563412 : 0x00FF7828);
    }
}

TEST_F(Win32Dialog, AddClearPickAndOkStoreAndSave) {
    settings.AlwaysPreview = 0;
    RunDialogWith([&](HWND dialog) {
        SetEditText(dialog, "HELLO");
        Click(dialog, IDC_ADD);
        // Typed in a script the ANSI code page (1252) does not have.
        SetWindowTextW(GetDlgItem(dialog, IDC_MESSAGE_COMBO),
                       L"\u041F\u0440\u0438\u0432\u0435\u0442");
        Click(dialog, IDC_ADD);
        SetEditText(dialog, "apple");
        Click(dialog, IDC_ADD);
        EXPECT_EQ(WindowTextW(GetDlgItem(dialog, IDC_MESSAGE_COMBO)), L"apple");
        ASSERT_EQ(Send(dialog, IDC_MESSAGE_COMBO, CB_GETCOUNT), 3);
        EXPECT_EQ(ItemText(dialog, IDC_MESSAGE_COMBO, 0), "apple");
        // Clear removes the selected item and selects item 0.
        Send(dialog, IDC_MESSAGE_COMBO, CB_SETCURSEL, 1);
        // The sorted list is apple, HELLO and the Cyrillic text. Clearing item 1 removes HELLO and
        // leaves the two texts that expectStored looks for.
        EXPECT_EQ(ItemText(dialog, IDC_MESSAGE_COMBO, 1), "HELLO");
        Click(dialog, IDC_CLEAR);
        EXPECT_EQ(Send(dialog, IDC_MESSAGE_COMBO, CB_GETCOUNT), 2);
        EXPECT_EQ(Send(dialog, IDC_MESSAGE_COMBO, CB_GETCURSEL), 0);
        // With nothing selected Clear deletes nothing and still selects item 0.
        Send(dialog, IDC_MESSAGE_COMBO, CB_SETCURSEL, static_cast<WPARAM>(-1));
        Click(dialog, IDC_CLEAR);
        EXPECT_EQ(Send(dialog, IDC_MESSAGE_COMBO, CB_GETCOUNT), 2);
        EXPECT_EQ(Send(dialog, IDC_MESSAGE_COMBO, CB_GETCURSEL), 0);
        // The text left in the edit field is not stored unless added.
        SetEditText(dialog, "not added");

        const LRESULT face =
            SendDlgItemMessageA(dialog, IDC_FONT_NAME, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>("DejaVu Serif"));
        // The font has to be installed on the machine; without it the search gives CB_ERR, which
        // is -1, and the script stops here.
        ASSERT_GE(face, 0);
        Send(dialog, IDC_FONT_NAME, CB_SETCURSEL, face);
        Notify(dialog, IDC_FONT_NAME, CBN_SELCHANGE);
        // The face is stored as soon as it is picked, before OK.
        EXPECT_STREQ(settings.FontName, "DejaVu Serif");
        Click(dialog, IDC_BOLD);
        Click(dialog, IDC_RANDOMIZE);
        Send(dialog, IDC_RAIN_SPEED, TBM_SETPOS, TRUE, 10);
        Send(dialog, IDC_DENSITY, TBM_SETPOS, TRUE, 5);
        Send(dialog, IDC_MESSAGE_SPEED, TBM_SETPOS, TRUE, 500);
        Send(dialog, IDC_FONT_SIZE, TBM_SETPOS, TRUE, 8);
        EXPECT_EQ(settings.GlyphrainSpeed, 5);  // trackbars change their fields only on OK
        // Each click flips a default, so EveryMonitor ends at 0 and ShowClock at 1.
        Click(dialog, IDC_EVERY_MONITOR);
        Click(dialog, IDC_SHOW_CLOCK);
        Send(dialog, IDC_GLYPH_SIZE, CB_SETCURSEL, 2);  // 1.5
        Notify(dialog, IDC_GLYPH_SIZE, CBN_SELCHANGE);
        Send(dialog, IDC_RAIN_COLOUR, CB_SETCURSEL, 1);  // blue
        Notify(dialog, IDC_RAIN_COLOUR, CBN_SELCHANGE);
        EXPECT_EQ(settings.GlyphSize, 0);  // these change on OK too
        Click(dialog, IDOK);
    });
    // Run twice, on the settings as OK left them and again after they were loaded from the
    // registry, so both must agree in every field listed.
    auto expectStored = [] {
        EXPECT_EQ(settings.GlyphrainSpeed, 10);
        EXPECT_EQ(settings.Density, 5);
        EXPECT_EQ(settings.MessageSpeed, 500);
        EXPECT_EQ(settings.FontSize, 8);
        EXPECT_EQ(settings.FontBold, 0);
        EXPECT_EQ(settings.Randomize, 1);
        EXPECT_EQ(settings.AlwaysPreview, 0);
        EXPECT_STREQ(settings.FontName, "DejaVu Serif");
        EXPECT_EQ(settings.EveryMonitor, 0);
        EXPECT_EQ(settings.ShowClock, 1);
        // Item 2 of the list, shown as 1.5, is stored as 3, so the field holds neither the list's
        // index nor the number displayed.
        EXPECT_EQ(settings.GlyphSize, 3);
        EXPECT_EQ(settings.RainColor, 0x00FF7828);
        ASSERT_EQ(messageList.count, 2);
        EXPECT_STREQ(messageList.texts[0], "apple");
        // In memory the text is UTF-8: six Cyrillic letters of two bytes each.
        EXPECT_STREQ(messageList.texts[1], "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    };
    expectStored();
    ResetSettings();
    LoadSettings();
    {
        SCOPED_TRACE("loaded back from the registry");
        expectStored();
    }
    // The registry keeps it as UTF-16, as the system keeps every text value.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Brixo\\Glyphrain Screen Saver", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    wchar_t stored[64] = {};
    DWORD type = 0;
    // Counted in bytes, not characters. The call reads it as the buffer's capacity and overwrites
    // it with the length of the stored value.
    DWORD size = sizeof stored;
    ASSERT_EQ(
        RegQueryValueExW(key, L"Messages", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    // Each text ends in a null and one more null ends the list: 5 + 1 + 6 + 1 + 1 = 14 characters.
    // The length is given explicitly because the constructor would otherwise stop at the first
    // null.
    EXPECT_EQ(std::wstring(stored, size / sizeof(wchar_t)),
              std::wstring(L"apple\0\u041F\u0440\u0438\u0432\u0435\u0442\0\0", 14));
}

TEST_F(Win32Dialog, OkKeepsSixteenMessagesAndLeavesEmptyOnesOut) {
    settings.AlwaysPreview = 0;
    RunDialogWith([&](HWND dialog) {
        SetEditText(dialog, "");
        Click(dialog, IDC_ADD);  // an empty text sorts first
        // Adds m10 to m26. Together with the empty text and the long one the list has 19 items,
        // and OK keeps m10 to m25: the empty text is skipped without using up one of the 16
        // places, and m26 and the long text no longer fit.
        for (int i = 0; i < 17; ++i) {
            char text[8];
            wsprintfA(text, "m%d", 10 + i);
            SetEditText(dialog, text);
            Click(dialog, IDC_ADD);
        }
        SetEditText(dialog, std::string(100, 'w').c_str());
        Click(dialog, IDC_ADD);  // sorts last, past the cut
        EXPECT_EQ(Send(dialog, IDC_MESSAGE_COMBO, CB_GETCOUNT), 19);
        Click(dialog, IDOK);
    });
    ASSERT_EQ(messageList.count, 16);
    EXPECT_STREQ(messageList.texts[0], "m10");
    EXPECT_STREQ(messageList.texts[15], "m25");
}

TEST_F(Win32Dialog, LongTextsAreShortenedToTheirSlot) {
    settings.AlwaysPreview = 0;
    const std::string text(200, 'L');
    RunDialogWith([&](HWND dialog) {
        SetEditText(dialog, text.c_str());
        Click(dialog, IDC_ADD);
        EXPECT_EQ(ItemText(dialog, IDC_MESSAGE_COMBO, 0), text);  // the list keeps it whole
        Click(dialog, IDOK);
    });
    ASSERT_EQ(messageList.count, 1);
    // A slot holds 63 characters and the terminator.
    EXPECT_EQ(std::string(messageList.texts[0]), text.substr(0, 63));
}

TEST_F(Win32Dialog, CancelEscapeAndCloseBoxStoreNothing) {
    AddStored("kept");
    const std::function<void(HWND)> endings[] = {
        [](HWND dialog) { Click(dialog, IDCANCEL); },
        [](HWND dialog) {
            SetFocus(GetDlgItem(dialog, IDC_ADD));
            // Posted, because the modal loop turns Escape into a cancel while it takes messages
            // from the queue; a key message sent directly to the button would bypass that step.
            PostMessageW(GetDlgItem(dialog, IDC_ADD), WM_KEYDOWN, VK_ESCAPE, 0);
        },
        [](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
    };
    for (const auto& end : endings) {
        RunDialogWith([&](HWND dialog) {
            SetEditText(dialog, "new");
            Click(dialog, IDC_ADD);
            Send(dialog, IDC_RAIN_SPEED, TBM_SETPOS, TRUE, 9);
            Click(dialog, IDC_RANDOMIZE);
            end(dialog);
        });
        // 5 is the default, so the trackbar's 9 was dropped. The stored message is added once
        // before the loop, so it also has to survive all three endings.
        EXPECT_EQ(settings.GlyphrainSpeed, 5);
        ASSERT_EQ(messageList.count, 1);
        EXPECT_STREQ(messageList.texts[0], "kept");
        EXPECT_FALSE(RegistryHasValues());
        // Undoes what the click on the check box may have changed in the settings, so that every
        // ending starts from the same state.
        settings.Randomize = 0;
    }
}

TEST_F(Win32Dialog, FontNameSelectsTheFaceItBegins) {
    struct Case {
        const char* fontName;
        const char* selected;  // nullptr: no selection
    };
    // A stored name selects a face that begins with it, ignoring case, and an exact match comes
    // before longer names. The Liberation and DejaVu fonts must be installed for these cases.
    const Case cases[] = {
        {"Liberation Sans", "Liberation Sans"},  // exact, sorting before "Liberation Sans Narrow"
        {"liberation sans n", "Liberation Sans Narrow"},
        {"DejaVu Sans M", "DejaVu Sans Mono"},
        {"NoSuchFace", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontName);
        ResetSettings();
        std::strcpy(settings.FontName, c.fontName);
        RunDialogWith([&](HWND dialog) {
            // Shows that the list was filled, so that a missing selection means an unknown name
            // and not an empty list.
            EXPECT_GT(Send(dialog, IDC_FONT_NAME, CB_GETCOUNT), 1);
            const LRESULT selected = Send(dialog, IDC_FONT_NAME, CB_GETCURSEL);
            if (c.selected == nullptr) {
                EXPECT_EQ(selected, CB_ERR);
            } else {
                EXPECT_EQ(ItemText(dialog, IDC_FONT_NAME, selected), c.selected);
            }
            Click(dialog, IDOK);
        });
        EXPECT_STREQ(settings.FontName, c.fontName);  // kept until the user picks a face
    }
}

TEST_F(Win32Dialog, OwnerIsTheHostWindowOrTheForegroundWindow) {
    HWND host = CreateWindowExW(0, L"Static", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    // Window handles have 32 significant bits even in 64-bit programs, so the number still names
    // the same window.
    const auto hostNumber = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(host));
    RunDialogWith(
        [&](HWND dialog) {
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), host);
            Click(dialog, IDCANCEL);
        },
        hostNumber);
    DestroyWindow(host);
    // A number that names no window still shows the dialog, also one whose top bit is set.
    for (const std::uint32_t stray : {0x7654321u, 0xFFFF1234u}) {
        // RunDialogWith itself fails the test if no dialog appears, so the script only has to
        // close it. The second number would turn into a different handle if it were extended as a
        // signed value.
        RunDialogWith([](HWND dialog) { Click(dialog, IDCANCEL); }, stray);
    }
}

}  // namespace
