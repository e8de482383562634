// Reads the configuration dialog's texts back for the end-to-end language tests.
//
//   dialog_texts read
//     waits for the dialog another process shows, prints its caption and each control's id,
//     class and text (UTF-8, one tab-separated line each), then cancels it;
//   dialog_texts measure SCR LANGUAGE
//     makes dialog 101 of that language (a hexadecimal language id) from the saver file SCR in
//     this process, in the font the template names, and prints for each control with a text the
//     room its text has and the room the text needs, in pixels at this display's dots per inch;
//     likewise for each item of the glyph-size and colour lists, from the string table of that
//     language, against the room of the list's selection field.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "../../resources/resource.h"

namespace {

std::string Utf8(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::wstring Text(HWND window) {
    wchar_t text[512] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 5000,
                        &length);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

int Read() {
    HWND dialog = nullptr;
    for (int i = 0; i < 300 && dialog == nullptr; ++i) {
        HWND found = FindWindowW(L"#32770", nullptr);
        if (found != nullptr && IsWindowVisible(found)) {
            dialog = found;
        } else {
            Sleep(100);
        }
    }
    if (dialog == nullptr) {
        std::fputs("no dialog appeared\n", stderr);
        return 1;
    }
    std::printf("caption\t%s\n", Utf8(Text(dialog)).c_str());
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        std::printf("%d\t%s\t%s\n", static_cast<short>(GetDlgCtrlID(child)),
                    Utf8(ClassOf(child)).c_str(), Utf8(Text(child)).c_str());
    }
    std::fflush(stdout);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
}

INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

SIZE Needed(HDC context, const std::wstring& text, int width, bool wraps) {
    RECT box = {0, 0, width, 0};
    DrawTextW(context, text.c_str(), -1, &box,
              DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE) | DT_LEFT);
    return {box.right, box.bottom};
}

// String id of the module in that language, from its block of sixteen; empty when missing.
std::wstring StringOf(HMODULE module, UINT id, LANGID language) {
    HRSRC found =
        FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(id / 16 + 1), language);
    const auto* at = found != nullptr
                         ? static_cast<const WCHAR*>(LockResource(LoadResource(module, found)))
                         : nullptr;
    if (at == nullptr) {
        return L"";
    }
    for (UINT i = 0; i < id % 16; ++i) {
        at += 1 + *at;
    }
    return std::wstring(at + 1, *at);
}

struct ListTexts {
    int control;
    UINT first, last;
};

constexpr ListTexts kLists[] = {
    {IDC_GLYPH_SIZE, IDS_GLYPH_SIZE_AUTOMATIC, IDS_GLYPH_SIZE_4},
    {IDC_RAIN_COLOUR, IDS_RAIN_GREEN, IDS_RAIN_CUSTOM},
};

// Each item against the selection field's room, less a margin of two pixels each side.
void MeasureItems(HWND dialog, HMODULE module, LANGID language, HFONT font) {
    for (const ListTexts& list : kLists) {
        HWND combo = GetDlgItem(dialog, list.control);
        COMBOBOXINFO info = {};
        info.cbSize = sizeof info;
        if (combo == nullptr || !GetComboBoxInfo(combo, &info)) {
            std::printf("%d\titem\t(no list)\t1\t1\t0\t0\n", list.control);
            continue;
        }
        const int roomWidth = info.rcItem.right - info.rcItem.left - 4;
        const int roomHeight = info.rcItem.bottom - info.rcItem.top;
        HDC context = GetDC(combo);
        HGDIOBJ previous = SelectObject(context, font);
        for (UINT id = list.first; id <= list.last; ++id) {
            const std::wstring text = StringOf(module, id, language);
            const SIZE needed = Needed(context, text, roomWidth, false);
            std::printf("%d\titem\t%s\t%ld\t%ld\t%d\t%d\n", list.control, Utf8(text).c_str(),
                        needed.cx, needed.cy, roomWidth, roomHeight);
        }
        SelectObject(context, previous);
        ReleaseDC(combo, context);
    }
}

int Measure(const wchar_t* scr, LANGID language) {
    // Real pixels, as the saver's manifest asks for; the dialog units follow the font.
    using Awareness = BOOL(WINAPI*)(HANDLE);
    const auto aware = reinterpret_cast<Awareness>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (aware == nullptr || !aware(reinterpret_cast<HANDLE>(-4))) {
        SetProcessDPIAware();
    }
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    HMODULE module = LoadLibraryExW(scr, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = module != nullptr ? FindResourceExW(module, MAKEINTRESOURCEW(5),
                                                      MAKEINTRESOURCEW(101), language)
                                    : nullptr;
    if (found == nullptr) {
        std::fprintf(stderr, "no dialog 101 of language %04x\n", language);
        return 1;
    }
    const auto* resource =
        static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)));
    HWND dialog = resource != nullptr ? CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                                   resource, nullptr, Quiet, 0)
                                      : nullptr;
    if (dialog == nullptr) {
        std::fputs("the dialog was not made\n", stderr);
        return 1;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring text = Text(child);
        if (text.empty()) {
            continue;
        }
        const std::wstring kind = ClassOf(child);
        const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        RECT client;
        GetClientRect(child, &client);
        HDC context = GetDC(child);
        HGDIOBJ previous = SelectObject(context, font);
        int roomWidth = client.right, roomHeight = client.bottom;
        bool wraps = false;
        const wchar_t* what = L"label";
        if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            const DWORD type = style & BS_TYPEMASK;
            if (type == BS_GROUPBOX) {
                what = L"group";
                roomWidth -= 2 * 7;  // the label sits 7 pixels in from each side of the frame
            } else if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
                what = L"check";
                // The box, 12 pixels at 96 dpi and one more, then half a digit's width.
                INT digit = 0;
                GetCharWidth32W(context, L'0', L'0', &digit);
                roomWidth -= MulDiv(12, dpi, 96) + 1 + digit / 2;
                wraps = (style & BS_MULTILINE) != 0;
            } else {
                what = L"button";
                // The raised edge and the focus rectangle inside it, on each side.
                roomWidth -= 2 * (2 * GetSystemMetrics(SM_CXEDGE));
                roomHeight -= 2 * (2 * GetSystemMetrics(SM_CYEDGE));
            }
        } else {
            wraps = (style & SS_TYPEMASK) == SS_LEFT;
        }
        const SIZE needed = Needed(context, text, roomWidth, wraps);
        std::printf("%d\t%s\t%s\t%ld\t%ld\t%d\t%d\n", static_cast<short>(GetDlgCtrlID(child)),
                    Utf8(what).c_str(), Utf8(text).c_str(), needed.cx, needed.cy, roomWidth,
                    roomHeight);
        SelectObject(context, previous);
        ReleaseDC(child, context);
    }
    MeasureItems(dialog, module, language, font);
    HDC context = GetDC(dialog);
    HGDIOBJ previous = SelectObject(context, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(context, LF_FACESIZE, face);
    std::printf("font\t%s\t%d\n", Utf8(face).c_str(), dpi);
    SelectObject(context, previous);
    ReleaseDC(dialog, context);
    DestroyWindow(dialog);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wcscmp(argv[1], L"read") == 0) {
        return Read();
    }
    if (argc == 4 && std::wcscmp(argv[1], L"measure") == 0) {
        return Measure(argv[2], static_cast<LANGID>(std::wcstoul(argv[3], nullptr, 16)));
    }
    std::fputs("usage: dialog_texts read | dialog_texts measure SCR LANGUAGE\n", stderr);
    return 2;
}
