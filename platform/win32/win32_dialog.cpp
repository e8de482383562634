// Windows backend of platform/config_dialog.h: the configuration dialog (template 101), its
// procedure (a thin switch over config/config_mode.h) and its controls' input and output.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "app/startup.h"
#include "config/config_mode.h"
#include "platform/config_dialog.h"
#include "platform/win32/win32_handles.h"
#include "resources/resource.h"

namespace {

HWND Dialog(platform::Window dialog) { return win32::ToWindow(dialog); }

LRESULT SendItem(platform::Window dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendDlgItemMessageA(Dialog(dialog), id, message, wParam, lParam);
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
    // The wide entry keeps the template's Chinese texts whatever the ANSI code page is; the
    // narrow messages below still exchange the list and edit texts in that code page. The 95/98
    // family exports the wide entry only as a stub that fails, so there the narrow one runs.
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
    SendItem(dialog, controlId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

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
    return static_cast<std::int32_t>(
        SendItem(dialog, controlId, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(prefix)));
}

void ReadEditText(Window dialog, std::int32_t controlId, char* out, std::int32_t capacity) {
    GetWindowTextA(GetDlgItem(Dialog(dialog), controlId), out, capacity);
}

void FillFontList(Window dialog, std::int32_t controlId) {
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
