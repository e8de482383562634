// Windows backend of platform/config_ui.h: the configuration dialog (template 101) and its
// procedure. The decisions come from config/dialog_logic.h; this file only talks to controls.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "app/startup.h"
#include "config/dialog_logic.h"
#include "config/persistence.h"
#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "platform/config_ui.h"
#include "platform/preview.h"
#include "platform/win32/win32_handles.h"
#include "rain/cell_grid.h"

namespace {

// A list item is read whole or not at all; the system may report up to two bytes per
// character for a narrow read, so the buffer leaves room beyond the 255 an edit text can hold.
constexpr int kItemTextCapacity = 1024;

struct DialogState {
    char textBuffer[kEditTextCapacity];  // the message edit field, for Add and Preview
    char itemBuffer[kItemTextCapacity];  // one list item, for OK and the face pick
};

DialogState state;

LRESULT SendItem(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

// The dialog itself handles the posted command later, whether or not the button is enabled.
void PostPreviewCommand(HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PREVIEW, 0),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PREVIEW)));
}

// Reads item index of a combo box into itemBuffer; false when there is no such item or its text
// would not fit.
bool ReadListItem(HWND dialog, int comboId, LRESULT index) {
    if (index < 0) {
        return false;
    }
    const LRESULT length = SendItem(dialog, comboId, CB_GETLBTEXTLEN, index, 0);
    if (length < 0 || length >= kItemTextCapacity) {
        return false;
    }
    state.itemBuffer[0] = '\0';
    if (SendItem(dialog, comboId, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(state.itemBuffer)) <
        0) {
        return false;
    }
    state.itemBuffer[kItemTextCapacity - 1] = '\0';
    return true;
}

void ReadMessageText(HWND dialog) {
    GetWindowTextA(GetDlgItem(dialog, IDC_MESSAGE_COMBO), state.textBuffer, kEditTextCapacity);
}

int CALLBACK AddFontFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM combo) {
    char face[LF_FACESIZE + 1] = {};
    CopyMemory(face, font->lfFaceName, LF_FACESIZE);  // bounded even without a NUL
    SendMessageA(reinterpret_cast<HWND>(combo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
    return 1;
}

void FillFontList(HWND combo) {
    LOGFONTA wanted = {};
    wanted.lfCharSet = ANSI_CHARSET;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &wanted, AddFontFace, reinterpret_cast<LPARAM>(combo), 0);
    ReleaseDC(nullptr, screen);
}

void CopySurfaceCentred(HWND frame, HDC dest) {
    RECT client;
    GetClientRect(frame, &client);
    platform::CopyPreviewSurface(win32::FromContext(dest),
                                 CentredOffset(client.right - client.left, cellGrid.maxColumns),
                                 CentredOffset(client.bottom - client.top, cellGrid.maxRows));
}

void InitDialog(HWND dialog) {
    CreateTextCanvas();
    UseWholeGrid();
    for (std::int32_t i = 0; i < messageList.count; ++i) {
        SendItem(dialog, IDC_MESSAGE_COMBO, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(messageList.texts[i]));
    }
    SendItem(dialog, IDC_MESSAGE_COMBO, CB_SETCURSEL, 0, 0);
    PostPreviewCommand(dialog);  // the first preview runs whatever AlwaysPreview says
    const TrackbarSpec* bars = Trackbars();
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        SendItem(dialog, bars[i].id, TBM_SETRANGE, FALSE,
                 MAKELPARAM(bars[i].minimum, bars[i].maximum));
    }
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        if (bars[i].tickFrequency != 0) {
            SendItem(dialog, bars[i].id, TBM_SETTICFREQ, bars[i].tickFrequency, 0);
        }
    }
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        SendItem(dialog, bars[i].id, TBM_SETPOS, TRUE, settings.*bars[i].field);
    }
    CheckDlgButton(dialog, IDC_ALWAYS_PREVIEW, settings.AlwaysPreview);
    CheckDlgButton(dialog, IDC_RANDOMIZE, settings.Randomize);
    CheckDlgButton(dialog, IDC_BOLD, settings.FontBold);
    EnableWindow(GetDlgItem(dialog, IDC_PREVIEW), PreviewButtonEnabled(settings.AlwaysPreview));
    FillFontList(GetDlgItem(dialog, IDC_FONT_NAME));
    // A prefix search from item 1 round to item 0; -1 clears the selection.
    const LRESULT face = SendItem(dialog, IDC_FONT_NAME, CB_FINDSTRING, 0,
                                  reinterpret_cast<LPARAM>(settings.FontName));
    SendItem(dialog, IDC_FONT_NAME, CB_SETCURSEL, face, 0);
}

void SelectionChanged(HWND dialog) {
    const LRESULT index = SendItem(dialog, IDC_FONT_NAME, CB_GETCURSEL, 0, 0);
    if (ReadListItem(dialog, IDC_FONT_NAME, index)) {
        TakeFontName(state.itemBuffer);
    }
    PostPreviewCommand(dialog);
}

void ShowPreview(HWND dialog) {
    UseWholeGrid();
    const auto pointSize =
        static_cast<std::int32_t>(SendItem(dialog, IDC_FONT_SIZE, TBM_GETPOS, 0, 0));
    ReadMessageText(dialog);
    messageCanvas.ClearGlyphMask();
    messageCanvas.RasterizeMessage(state.textBuffer, pointSize);
    HWND frame = GetDlgItem(dialog, IDC_PREVIEW_FRAME);
    HDC dc = GetDC(frame);
    messageCanvas.DrawMaskPreview(platform::PreviewSurfaceContext());
    CopySurfaceCentred(frame, dc);
    ReleaseDC(frame, dc);
}

void AddMessage(HWND dialog) {
    ReadMessageText(dialog);
    SendItem(dialog, IDC_MESSAGE_COMBO, CB_ADDSTRING, 0,
             reinterpret_cast<LPARAM>(state.textBuffer));
    PostPreviewCommand(dialog);
}

void ClearMessage(HWND dialog) {
    const LRESULT selected = SendItem(dialog, IDC_MESSAGE_COMBO, CB_GETCURSEL, 0, 0);
    if (selected >= 0) {
        SendItem(dialog, IDC_MESSAGE_COMBO, CB_DELETESTRING, selected, 0);
    }
    SendItem(dialog, IDC_MESSAGE_COMBO, CB_SETCURSEL, 0, 0);
    PostPreviewCommand(dialog);
}

void ConfirmDialog(HWND dialog) {
    const LRESULT count = SendItem(dialog, IDC_MESSAGE_COMBO, CB_GETCOUNT, 0, 0);
    BeginMessageList();
    for (LRESULT i = 0; i < count; ++i) {
        if (ReadListItem(dialog, IDC_MESSAGE_COMBO, i) && !AppendMessage(state.itemBuffer)) {
            break;  // sixteen texts kept; the rest are dropped
        }
    }
    std::int32_t positions[kTrackbarCount];
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        positions[i] =
            static_cast<std::int32_t>(SendItem(dialog, Trackbars()[i].id, TBM_GETPOS, 0, 0));
    }
    StoreTrackbarPositions(positions);
    SaveSettings();
    EndDialog(dialog, 0);
}

std::int32_t CheckState(HWND dialog, int id) {
    return FlagFromCheck(IsDlgButtonChecked(dialog, id));
}

INT_PTR Command(HWND dialog, WPARAM wParam) {
    const DialogCommand command =
        DecodeCommand(HIWORD(wParam), LOWORD(wParam), settings.AlwaysPreview);
    switch (command) {
    case DialogCommand::SelectionChanged:
        SelectionChanged(dialog);
        break;
    case DialogCommand::Preview:
        ShowPreview(dialog);
        break;
    case DialogCommand::Add:
        AddMessage(dialog);
        break;
    case DialogCommand::Clear:
        ClearMessage(dialog);
        break;
    case DialogCommand::Ok:
        ConfirmDialog(dialog);
        break;
    case DialogCommand::Cancel:
        EndDialog(dialog, 0);
        break;
    case DialogCommand::AlwaysPreviewClicked:
        settings.AlwaysPreview = CheckState(dialog, IDC_ALWAYS_PREVIEW);
        EnableWindow(GetDlgItem(dialog, IDC_PREVIEW), PreviewButtonEnabled(settings.AlwaysPreview));
        break;
    case DialogCommand::RandomizeClicked:
        settings.Randomize = CheckState(dialog, IDC_RANDOMIZE);
        break;
    case DialogCommand::BoldClicked:
        settings.FontBold = CheckState(dialog, IDC_BOLD);
        if (settings.AlwaysPreview != 0) {
            PostPreviewCommand(dialog);
        }
        break;
    case DialogCommand::None:
        break;
    }
    return CommandResult(command);
}

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        return FALSE;  // no initial keyboard focus
    case WM_COMMAND:
        return Command(dialog, wParam);
    case WM_HSCROLL:
        if (ScrollPreviews(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), settings.AlwaysPreview)) {
            PostPreviewCommand(dialog);
        }
        return FALSE;
    case WM_CTLCOLORSTATIC: {
        HWND control = reinterpret_cast<HWND>(lParam);
        if (control != GetDlgItem(dialog, IDC_PREVIEW_FRAME)) {
            return FALSE;
        }
        // Redraw the picture and let the frame paint no background over it.
        CopySurfaceCentred(control, reinterpret_cast<HDC>(wParam));
        return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    }
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return FALSE;
    case WM_DESTROY:
        ReleaseTextCanvas();
        return FALSE;
    default:
        return FALSE;
    }
}

// A handle that names no window (a stray number on the command line) would keep the dialog from
// appearing at all; the foreground window owns it then, as when no handle is given.
HWND OwnerWindow(std::uint32_t hostWindow) {
    HWND host = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(hostWindow));
    return host != nullptr && IsWindow(host) ? host : GetForegroundWindow();
}

}  // namespace

namespace platform {

std::int32_t RunConfigDialog(std::uint32_t hostWindow) {
    CreatePreviewSurface(cellGrid.maxColumns, cellGrid.maxRows);
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    // The wide entry keeps the template's Chinese texts whatever the ANSI code page is; the
    // narrow messages above still exchange the list and edit texts in that code page.
    DialogBoxParamW(win32::To<HINSTANCE>(instanceHandle), MAKEINTRESOURCEW(IDD_CONFIG),
                    OwnerWindow(hostWindow), ConfigDialogProc, 0);
    ReleasePreviewSurface();
    return 0;
}

}  // namespace platform
