// Windows backend of platform/config_dialog.h: the configuration dialog (template 101), its
// procedure (a thin switch over config/config_mode.h) and its controls' input and output. On the
// NT family the texts of the lists and the edit field go through the wide messages, converted to
// and from the core's UTF-8, so that a message in any script is kept as it is.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <commdlg.h>

#include <cstring>
#include <memory>
#include <new>

#include "app/startup.h"
#include "config/config_mode.h"
#include "platform/config_dialog.h"
#include "platform/saver_host.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_wide.h"
#include "resources/resource.h"

namespace {

HWND Dialog(platform::Window dialog) { return win32::ToWindow(dialog); }

LRESULT SendItem(platform::Window dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendDlgItemMessageA(Dialog(dialog), id, message, wParam, lParam);
}

LRESULT SendItemWide(const win32::WideCalls& wide, platform::Window dialog, int id, UINT message,
                     WPARAM wParam, LPARAM lParam) {
    return wide.sendMessage(GetDlgItem(Dialog(dialog), id), message, wParam, lParam);
}

// The module's string textId in the user's language, as UTF-16 on the NT family (through the
// wide entry, looked up at run time) or as ANSI text on the 95/98 family; empty when missing.
constexpr int kTextCapacity = 256;

template <typename Entry>
Entry UserEntry(const char* name) {
    const HMODULE user = LoadLibraryA("USER32.DLL");  // loaded already: it stays
    const FARPROC found = user != nullptr ? GetProcAddress(user, name) : nullptr;
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(found));
}

bool LoadTextWide(std::int32_t textId, wchar_t (&out)[kTextCapacity]) {
    const auto load = UserEntry<decltype(&LoadStringW)>("LoadStringW");
    out[0] = L'\0';
    return load != nullptr && load(win32::To<HINSTANCE>(instanceHandle), static_cast<UINT>(textId),
                                   out, kTextCapacity) > 0;
}

bool LoadTextNarrow(std::int32_t textId, char (&out)[kTextCapacity]) {
    out[0] = '\0';
    return LoadStringA(win32::To<HINSTANCE>(instanceHandle), static_cast<UINT>(textId), out,
                       kTextCapacity) > 0;
}

int CALLBACK AddFontFaceWide(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM combo) {
    wchar_t face[LF_FACESIZE + 1] = {};
    CopyMemory(face, font->lfFaceName, sizeof font->lfFaceName);  // bounded even without a NUL
    win32::Wide()->sendMessage(reinterpret_cast<HWND>(combo), CB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(face));
    return 1;
}

int CALLBACK AddFontFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM combo) {
    char face[LF_FACESIZE + 1] = {};
    CopyMemory(face, font->lfFaceName, LF_FACESIZE);  // bounded even without a NUL
    SendMessageA(reinterpret_cast<HWND>(combo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
    return 1;
}

INT_PTR CALLBACK ConfigDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const platform::Window dialog = win32::FromWindow(hwnd);
    switch (message) {
    case WM_INITDIALOG:
        StartConfigDialog(dialog);
        return FALSE;  // no initial keyboard focus
    case WM_COMMAND:
        return ConfigDialogCommand(dialog, HIWORD(wParam), LOWORD(wParam));
    case WM_HSCROLL:
        ConfigDialogScrolled(dialog, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        return FALSE;
    case WM_CTLCOLORSTATIC:
        // The preview frame paints no background over the picture just drawn into it.
        if (PaintConfigPreview(dialog, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)),
                               win32::FromContext(reinterpret_cast<HDC>(wParam)))) {
            return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
        }
        return FALSE;
    case WM_CLOSE:
        CloseConfigDialog(dialog);
        return FALSE;
    case WM_DESTROY:
        StopConfigDialog(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

// A handle that names no window (a stray number on the command line) would keep the dialog from
// appearing at all; the foreground window owns it then, as when no handle is given.
HWND OwnerWindow(std::uint32_t hostWindow) {
    HWND host = win32::FromCommandLineWindow(hostWindow);
    return host != nullptr && IsWindow(host) ? host : GetForegroundWindow();
}

}  // namespace

namespace platform {

void ShowConfigDialog(std::uint32_t hostWindow) {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    // The wide entry keeps the template's texts whatever the ANSI code page is, as the wide
    // messages below keep the list and edit texts. The 95/98 family exports the wide entry only
    // as a stub that fails, so there the narrow one runs.
    const HINSTANCE module = win32::To<HINSTANCE>(instanceHandle);
    if ((GetVersion() & 0x80000000u) != 0) {
        DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_CONFIG), OwnerWindow(hostWindow),
                        ConfigDialogProc, 0);
    } else {
        DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_CONFIG), OwnerWindow(hostWindow),
                        ConfigDialogProc, 0);
    }
}

void EndConfigDialog(Window dialog) { EndDialog(Dialog(dialog), 0); }

void PostPreviewCommand(Window dialog) {
    PostMessageA(Dialog(dialog), WM_COMMAND, MAKEWPARAM(IDC_PREVIEW, 0),
                 reinterpret_cast<LPARAM>(GetDlgItem(Dialog(dialog), IDC_PREVIEW)));
}

void EnableControl(Window dialog, std::int32_t controlId, bool enabled) {
    EnableWindow(GetDlgItem(Dialog(dialog), controlId), enabled ? TRUE : FALSE);
}

void SetTrackbarRange(Window dialog, std::int32_t controlId, std::int32_t minimum,
                      std::int32_t maximum) {
    SendItem(dialog, controlId, TBM_SETRANGE, FALSE, MAKELPARAM(minimum, maximum));
}

void SetTrackbarTicks(Window dialog, std::int32_t controlId, std::int32_t frequency) {
    SendItem(dialog, controlId, TBM_SETTICFREQ, frequency, 0);
}

void SetTrackbarPosition(Window dialog, std::int32_t controlId, std::int32_t position) {
    SendItem(dialog, controlId, TBM_SETPOS, TRUE, position);
}

std::int32_t TrackbarPosition(Window dialog, std::int32_t controlId) {
    return static_cast<std::int32_t>(SendItem(dialog, controlId, TBM_GETPOS, 0, 0));
}

void SetCheckBox(Window dialog, std::int32_t controlId, bool checked) {
    CheckDlgButton(Dialog(dialog), controlId, checked ? BST_CHECKED : BST_UNCHECKED);
}

std::uint32_t CheckBoxState(Window dialog, std::int32_t controlId) {
    return IsDlgButtonChecked(Dialog(dialog), controlId);
}

void AddListItem(Window dialog, std::int32_t controlId, const char* text) {
    if (const win32::WideCalls* wide = win32::Wide()) {
        const win32::WideText units(text);
        if (units.Made()) {
            SendItemWide(*wide, dialog, controlId, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(units.Units()));
        }
        return;
    }
    SendItem(dialog, controlId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void AddTextItem(Window dialog, std::int32_t controlId, std::int32_t textId) {
    if (const win32::WideCalls* wide = win32::Wide()) {
        wchar_t text[kTextCapacity];
        if (LoadTextWide(textId, text)) {
            SendItemWide(*wide, dialog, controlId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        return;
    }
    char text[kTextCapacity];
    if (LoadTextNarrow(textId, text)) {
        SendItem(dialog, controlId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

bool ChooseColour(Window dialog, std::int32_t* colour) {
    // comdlg32 is loaded for the chooser only, so that the saver imports nothing beyond the
    // system's core libraries; every Windows has it.
    const HMODULE library = LoadLibraryA("COMDLG32.DLL");
    const FARPROC found = library != nullptr ? GetProcAddress(library, "ChooseColorA") : nullptr;
    const auto choose =
        reinterpret_cast<decltype(&ChooseColorA)>(reinterpret_cast<void (*)()>(found));
    // The chooser's own sixteen colours, kept while the dialog runs.
    static COLORREF custom[16] = {};
    CHOOSECOLORA chooser = {};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = Dialog(dialog);
    chooser.rgbResult = static_cast<COLORREF>(*colour) & 0x00FFFFFF;
    chooser.lpCustColors = custom;
    chooser.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    const bool chosen = choose != nullptr && choose(&chooser) != FALSE;
    if (chosen) {
        *colour = static_cast<std::int32_t>(chooser.rgbResult & 0x00FFFFFF);
    }
    if (library != nullptr) {
        FreeLibrary(library);
    }
    return chosen;
}

void ShowFailure(Window dialog, std::int32_t textId) {
    constexpr UINT kKind = MB_OK | MB_ICONERROR;
    const auto box = UserEntry<decltype(&MessageBoxW)>("MessageBoxW");
    wchar_t wideText[kTextCapacity];
    wchar_t wideCaption[kTextCapacity];
    if (win32::Wide() != nullptr && box != nullptr && LoadTextWide(textId, wideText)) {
        LoadTextWide(IDS_DESCRIPTION, wideCaption);
        box(Dialog(dialog), wideText, wideCaption, kKind);
        return;
    }
    char text[kTextCapacity];
    char caption[kTextCapacity];
    LoadTextNarrow(textId, text);
    LoadTextNarrow(IDS_DESCRIPTION, caption);
    MessageBoxA(Dialog(dialog), text, caption, kKind);
}

std::int32_t DialogDisplayDpi(Window dialog) { return DisplayDpi(dialog); }

void DeleteListItem(Window dialog, std::int32_t controlId, std::int32_t index) {
    SendItem(dialog, controlId, CB_DELETESTRING, index, 0);
}

void SelectListItem(Window dialog, std::int32_t controlId, std::int32_t index) {
    SendItem(dialog, controlId, CB_SETCURSEL, index, 0);
}

std::int32_t SelectedListItem(Window dialog, std::int32_t controlId) {
    return static_cast<std::int32_t>(SendItem(dialog, controlId, CB_GETCURSEL, 0, 0));
}

std::int32_t ListItemCount(Window dialog, std::int32_t controlId) {
    return static_cast<std::int32_t>(SendItem(dialog, controlId, CB_GETCOUNT, 0, 0));
}

bool ReadListItem(Window dialog, std::int32_t controlId, std::int32_t index, char* out,
                  std::int32_t capacity) {
    if (const win32::WideCalls* wide = win32::Wide()) {
        const LRESULT units = SendItemWide(*wide, dialog, controlId, CB_GETLBTEXTLEN, index, 0);
        if (capacity <= 0 || units < 0) {
            return false;
        }
        std::unique_ptr<wchar_t[]> item(new (std::nothrow) wchar_t[units + 1]);
        if (item == nullptr) {
            return false;
        }
        item[0] = L'\0';
        const LRESULT got = SendItemWide(*wide, dialog, controlId, CB_GETLBTEXT, index,
                                         reinterpret_cast<LPARAM>(item.get()));
        if (got < 0 || got > units) {
            return false;
        }
        const std::size_t bytes =
            win32::NarrowFromWide(item.get(), static_cast<std::size_t>(got), nullptr);
        if (bytes >= static_cast<std::size_t>(capacity)) {
            return false;
        }
        win32::NarrowFromWide(item.get(), static_cast<std::size_t>(got), out);
        out[bytes] = '\0';
        return true;
    }
    const LRESULT length = SendItem(dialog, controlId, CB_GETLBTEXTLEN, index, 0);
    if (capacity <= 0 || length < 0 || length >= capacity) {
        return false;
    }
    out[0] = '\0';
    if (SendItem(dialog, controlId, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(out)) < 0) {
        return false;
    }
    out[capacity - 1] = '\0';
    return true;
}

std::int32_t FindListItemPrefix(Window dialog, std::int32_t controlId, const char* prefix) {
    if (const win32::WideCalls* wide = win32::Wide()) {
        const win32::WideText units(prefix);
        return units.Made() ? static_cast<std::int32_t>(
                                  SendItemWide(*wide, dialog, controlId, CB_FINDSTRING, 0,
                                               reinterpret_cast<LPARAM>(units.Units())))
                            : CB_ERR;
    }
    return static_cast<std::int32_t>(
        SendItem(dialog, controlId, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(prefix)));
}

void ReadEditText(Window dialog, std::int32_t controlId, char* out, std::int32_t capacity) {
    if (const win32::WideCalls* wide = win32::Wide()) {
        if (capacity <= 0) {
            return;
        }
        out[0] = '\0';
        HWND field = GetDlgItem(Dialog(dialog), controlId);
        const int units = wide->windowTextLength(field);
        std::unique_ptr<wchar_t[]> typed(new (std::nothrow) wchar_t[units > 0 ? units + 1 : 1]);
        if (units <= 0 || typed == nullptr) {
            return;
        }
        const int got = wide->windowText(field, typed.get(), units + 1);
        const win32::NarrowText text(typed.get(), static_cast<std::size_t>(got > 0 ? got : 0));
        if (!text.Made()) {
            return;
        }
        // Cut on a whole character, so that no half of one is left at the end.
        std::size_t kept = 0;
        while (kept < text.Length()) {
            const std::size_t n = win32::NarrowCharBytes(text.Bytes() + kept, text.Length() - kept);
            if (kept + n > static_cast<std::size_t>(capacity) - 1) {
                break;
            }
            kept += n;
        }
        std::memcpy(out, text.Bytes(), kept);
        out[kept] = '\0';
        return;
    }
    GetWindowTextA(GetDlgItem(Dialog(dialog), controlId), out, capacity);
}

void FillFontList(Window dialog, std::int32_t controlId) {
    if (const win32::WideCalls* wide = win32::Wide()) {
        LOGFONTW wanted = {};
        wanted.lfCharSet = ANSI_CHARSET;
        HDC screen = GetDC(nullptr);
        wide->enumFontFamilies(screen, &wanted, AddFontFaceWide,
                               reinterpret_cast<LPARAM>(GetDlgItem(Dialog(dialog), controlId)), 0);
        ReleaseDC(nullptr, screen);
        return;
    }
    LOGFONTA wanted = {};
    wanted.lfCharSet = ANSI_CHARSET;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &wanted, AddFontFace,
                        reinterpret_cast<LPARAM>(GetDlgItem(Dialog(dialog), controlId)), 0);
    ReleaseDC(nullptr, screen);
}

Size PreviewFrameSize(Window dialog) {
    RECT client;
    GetClientRect(GetDlgItem(Dialog(dialog), IDC_PREVIEW_FRAME), &client);
    return {client.right - client.left, client.bottom - client.top};
}

DrawContext AcquirePreviewFrameContext(Window dialog) {
    return win32::FromContext(GetDC(GetDlgItem(Dialog(dialog), IDC_PREVIEW_FRAME)));
}

void ReleasePreviewFrameContext(Window dialog, DrawContext context) {
    ReleaseDC(GetDlgItem(Dialog(dialog), IDC_PREVIEW_FRAME), win32::ToContext(context));
}

}  // namespace platform
