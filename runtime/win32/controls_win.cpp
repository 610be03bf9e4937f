// Controls by number: made from a row of a dialog's table, read and set,
// and the date and time picker in timestamps.
#include "runtime/win32/rt.h"

#include <commctrl.h>
#include <string.h>

#include "assets/assets.h"
#include "base/convert.h"
#include "base/scale.h"

static struct {
    HWND controls[ControlCount];
    int32_t controlWindow[ControlCount];
    int32_t controlKind[ControlCount];
    int32_t defaultControl[WindowCount];   // the window's default push button, -1 = none
    int32_t textBackground[ControlCount];  // 1 = the text lies on a band of one colour
    COLORREF textColour[ControlCount];
    HBRUSH textBrush[ControlCount];
    HFONT font;                        // the system's message face at the layout's size
    struct {
        int32_t dpi;
        HFONT font;
    } scaledFonts[4];                  // the same face at other scales, made when first needed
    ControlRow rows[ControlCount];     // as the table laid them out, at 96 dpi
    int32_t image[ControlCount];       // the image a picture control shows, -1 = none
    HBITMAP scaledPicture[ControlCount];   // our copy of it at its window's scale, 0 = none
    int32_t pictureLater[ControlCount];    // flag: that copy is made once its window is shown
} C;

void RtStartControls() {
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_DATE_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    for (int32_t i = 0; i < WindowCount; i++)
        C.defaultControl[i] = -1;
    for (int32_t c = 0; c < ControlCount; c++)
        C.image[c] = -1;
    // The layout is in fixed pixels, so the face follows the system while
    // the size stays the one the dialogs were laid out for.
    NONCLIENTMETRICSA ncm;
    memset(&ncm, 0, sizeof ncm);
    ncm.cbSize = sizeof ncm;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
        ncm.lfMessageFont.lfHeight = -11;
        ncm.lfMessageFont.lfWidth = 0;
        C.font = CreateFontIndirectA(&ncm.lfMessageFont);
    }
}

void RtStopControls() {
    for (int32_t c = 0; c < ControlCount; c++)
        if (C.textBrush[c] != 0) {
            DeleteObject(C.textBrush[c]);
            C.textBrush[c] = 0;
            C.textBackground[c] = 0;
        }
    if (C.font != 0) {
        DeleteObject(C.font);
        C.font = 0;
    }
    for (auto& f : C.scaledFonts)
        if (f.font != 0) {
            DeleteObject(f.font);
            f.font = 0;
        }
}

// The message face at a scale: the layout's 11 pixels at 96 dpi.
static HFONT FontAt(int32_t dpi) {
    if (dpi == BaseDpi || dpi <= 0)
        return C.font;
    for (auto& f : C.scaledFonts)
        if (f.dpi == dpi && f.font != 0)
            return f.font;
    NONCLIENTMETRICSA ncm;
    memset(&ncm, 0, sizeof ncm);
    ncm.cbSize = sizeof ncm;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
        return C.font;
    ncm.lfMessageFont.lfHeight = -ScaleBy(11, dpi);
    ncm.lfMessageFont.lfWidth = 0;
    HFONT font = CreateFontIndirectA(&ncm.lfMessageFont);
    for (auto& f : C.scaledFonts)
        if (f.font == 0) {
            f.dpi = dpi;
            f.font = font;
            return font;
        }
    // Four scales at once are more displays than anyone has: the oldest
    // goes, once no control of an open window uses it (the next relayout
    // gives those the new one).
    DeleteObject(C.scaledFonts[0].font);
    memmove(&C.scaledFonts[0], &C.scaledFonts[1], sizeof C.scaledFonts - sizeof C.scaledFonts[0]);
    C.scaledFonts[3].dpi = dpi;
    C.scaledFonts[3].font = font;
    return font;
}

static void SetFont(HWND control, int32_t dpi, BOOL redraw) {
    HFONT font = FontAt(dpi);
    SendMessageA(control, WM_SETFONT, (WPARAM)(font ? font : GetStockObject(DEFAULT_GUI_FONT)), redraw);
}

static ControlRow RowAt(const ControlRow& row, int32_t dpi) {
    ControlRow r = row;
    r.x = ScaleBy(row.x, dpi);
    r.y = ScaleBy(row.y, dpi);
    r.w = ScaleBy(row.w, dpi);
    r.h = ScaleBy(row.h, dpi);
    return r;
}

HWND RtControl(int32_t number) { return RtByNumber(C.controls, number); }

int32_t RtControlNumber(HWND control) { return RtNumberOf(C.controls, control); }

int32_t RtDefaultControl(int32_t window) {
    return window >= 0 && window < WindowCount ? C.defaultControl[window] : -1;
}

HBRUSH RtTextBrush(int32_t control, HDC dc) {
    if (control < 0 || control >= ControlCount || C.textBackground[control] != 1)
        return 0;
    SetBkColor(dc, C.textColour[control]);
    return C.textBrush[control];
}

// The current common controls keep a copy of a 32-bit picture with alpha
// and hand it back when the picture changes or is taken away; it is theirs
// to make and ours to release. One of our own images is never a copy.
static void ReleasePictureCopy(HANDLE old) {
    if (old != 0 && !RtIsOurImage(old))
        DeleteObject(old);
}

static bool IsPictureKind(int32_t kind) {
    return kind == ControlPicture || kind == ControlPictureFramed;
}

// Hands a picture control a bitmap (0: none) and lets go of what it showed
// before: a copy the common controls made, or ours at the window's scale.
static void ShowPicture(int32_t control, HBITMAP bitmap) {
    HANDLE old = (HANDLE)SendMessageA(C.controls[control], STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
    HBITMAP ours = C.scaledPicture[control];
    if (old != ours)
        ReleasePictureCopy(old);
    if (ours != 0 && ours != bitmap)
        DeleteObject(ours);
    C.scaledPicture[control] = 0;
}

void RtForgetControls(int32_t window) {
    if (window >= 0 && window < WindowCount)
        C.defaultControl[window] = -1;
    for (int32_t c = 0; c < ControlCount; c++)
        if (C.controls[c] != 0 && C.controlWindow[c] == window) {
            if (IsPictureKind(C.controlKind[c]))
                ShowPicture(c, 0);
            C.controls[c] = 0;
            C.image[c] = -1;
            C.pictureLater[c] = 0;
        }
}

static bool IsStaticKind(int32_t kind) {
    return kind == ControlText || kind == ControlTextCentred || kind == ControlPicture ||
           kind == ControlPictureFramed;
}

// Labels and pictures may reach under the control beside them, and a text
// may lie on a picture. Every control clips its siblings, so the stacking
// decides what shows: the working controls on top in the order they were
// made (which keeps the tab order), then the labels and pictures, each new
// one above the older ones.
static void StackControl(int32_t window, HWND control) {
    HWND above = HWND_TOP;   // below the lowest working control, or on top
    for (HWND w = GetWindow(RtWindow(window), GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
        int32_t n = RtControlNumber(w);
        if (w != control && n >= 0 && !IsStaticKind(C.controlKind[n]))
            above = w;
    }
    SetWindowPos(control, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

WindowRef SysCreateControl(int32_t window, const ControlRow& laidOut) {
    HWND parent = RtWindow(window);
    if (parent == 0 || laidOut.number < 0 || laidOut.number >= ControlCount)
        return 0;
    int32_t dpi = RtLayoutDpi(window);
    ControlRow row = RowAt(laidOut, dpi);
    const char* cls = "STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    const char* text = row.text ? row.text : "";
    switch (row.kind) {
    case ControlText: style |= SS_LEFTNOWORDWRAP; break;   // one line, never wrapped out of sight
    case ControlTextCentred: style |= SS_CENTER; break;
    case ControlPicture: style |= SS_BITMAP | SS_NOTIFY; text = ""; break;
    case ControlPictureFramed:
        // A sunken edge of two pixels on every side.
        style |= SS_BITMAP | SS_NOTIFY;
        exStyle = WS_EX_CLIENTEDGE;
        text = "";
        break;
    case ControlPush: cls = "BUTTON"; style |= WS_TABSTOP | BS_PUSHBUTTON; break;
    case ControlDefaultPush: cls = "BUTTON"; style |= WS_TABSTOP | BS_DEFPUSHBUTTON; break;
    case ControlToggle: cls = "BUTTON"; style |= WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE; break;
    case ControlDropList: cls = WC_COMBOBOXA; style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST; break;
    case ControlDigits:
        cls = "EDIT";
        style |= WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case ControlCheck: cls = "BUTTON"; style |= WS_TABSTOP | BS_AUTOCHECKBOX; break;
    case ControlDatePicker:
        cls = DATETIMEPICK_CLASSA;
        style |= WS_TABSTOP | DTS_SHORTDATEFORMAT;
        exStyle = WS_EX_CLIENTEDGE;
        text = "";
        break;
    }
    HWND c = CreateWindowExA(exStyle, cls, row.kind == ControlDropList ? "" : text, style, row.x,
                             row.y, row.w, row.h, parent, (HMENU)(INT_PTR)row.number, RtInstance(), 0);
    if (c == 0)
        return 0;
    SetFont(c, dpi, FALSE);
    if (row.kind == ControlDefaultPush)
        C.defaultControl[window] = row.number;
    if (row.kind == ControlDropList) {
        for (const char* p = text; *p;) {
            const char* e = strchr(p, '\n');
            std::string item = e ? std::string(p, e) : std::string(p);
            SendMessageA(c, CB_ADDSTRING, 0, (LPARAM)item.c_str());
            p = e ? e + 1 : p + item.size();
        }
    }
    C.controls[row.number] = c;
    C.controlWindow[row.number] = window;
    C.controlKind[row.number] = row.kind;
    C.rows[row.number] = laidOut;
    C.image[row.number] = -1;
    StackControl(window, c);
    return (WindowRef)c;
}

WindowRef SysControlHandle(int32_t control) { return (WindowRef)RtControl(control); }

std::string SysControlText(int32_t number) {
    HWND c = RtControl(number);
    if (c == 0)
        return std::string();
    int32_t n = GetWindowTextLengthA(c);
    std::string text((size_t)n + 1, '\0');
    n = GetWindowTextA(c, &text[0], n + 1);
    text.resize(n > 0 ? (size_t)n : 0);
    return text;
}

void SysSetControlText(int32_t number, const char* text) {
    if (HWND c = RtControl(number))
        SetWindowTextA(c, text);
}

int32_t SysChecked(int32_t number) {
    HWND c = RtControl(number);
    return c != 0 && SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void SysSetChecked(int32_t number, int32_t checked) {
    if (HWND c = RtControl(number))
        SendMessageA(c, BM_SETCHECK, checked == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
}

int32_t SysListSelection(int32_t number) {
    HWND c = RtControl(number);
    if (c == 0)
        return -1;
    LRESULT i = SendMessageA(c, CB_GETCURSEL, 0, 0);
    return i == CB_ERR ? -1 : (int32_t)i;
}

void SysSetListSelection(int32_t number, int32_t index) {
    if (HWND c = RtControl(number))
        SendMessageA(c, CB_SETCURSEL, (WPARAM)index, 0);
}

// The About banner is drawn twice, at its own size and at twice it. Above
// 100 % its copy is made from the larger drawing, so that it is only ever
// shrunk (at 200 % it is shown as drawn) and stays sharp; at 100 % the
// banner itself is shown.
static HBITMAP LargerDrawing(int32_t image, int32_t dpi) {
    if (image != AboutImage || dpi <= BaseDpi)
        return 0;
    Blob larger = AboutBitmapData(PictureSet2x);
    return RtBitmapFromFile(larger.data, larger.size);
}

// An image as large as its window's scale asks. The About banner scales
// smoothly; every other picture (the palette, the swatch) by whole pixels,
// so that a colour pointed at on the screen is exactly one of the picture's.
static HBITMAP PictureAtScale(int32_t image, int32_t dpi) {
    BITMAP bm;
    HANDLE img = RtImage(image);
    if (img == 0 || !GetObjectA(img, sizeof bm, &bm) || bm.bmBitsPixel == 0)
        return 0;
    int32_t w = bm.bmWidth, h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    BITMAPINFO dib;
    memset(&dib, 0, sizeof dib);
    dib.bmiHeader.biSize = sizeof dib.bmiHeader;
    dib.bmiHeader.biWidth = ScaleBy(w, dpi);
    dib.bmiHeader.biHeight = ScaleBy(h, dpi);
    dib.bmiHeader.biPlanes = 1;
    dib.bmiHeader.biBitCount = 32;
    dib.bmiHeader.biCompression = BI_RGB;
    void* bits = 0;
    HBITMAP copy = CreateDIBSection(0, &dib, DIB_RGB_COLORS, &bits, 0, 0);
    HBITMAP larger = LargerDrawing(image, dpi);
    HDC from = 0;
    HGDIOBJ fromBefore = 0;
    if (larger != 0 && GetObjectA(larger, sizeof bm, &bm)) {
        w = bm.bmWidth;
        h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
        from = CreateCompatibleDC(0);
        if (from != 0)
            fromBefore = SelectObject(from, larger);
    } else {
        from = (HDC)SysStartDrawing(image);
    }
    HDC to = copy != 0 ? CreateCompatibleDC(0) : 0;
    if (copy == 0 || from == 0 || to == 0) {
        if (to != 0)
            DeleteDC(to);
        if (copy != 0)
            DeleteObject(copy);
        copy = 0;
    } else {
        HGDIOBJ before = SelectObject(to, copy);
        if (w == dib.bmiHeader.biWidth && h == dib.bmiHeader.biHeight) {
            BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY);
        } else {
            SetStretchBltMode(to, image == AboutImage ? HALFTONE : COLORONCOLOR);
            SetBrushOrgEx(to, 0, 0, 0);
            StretchBlt(to, 0, 0, dib.bmiHeader.biWidth, dib.bmiHeader.biHeight, from, 0, 0, w, h, SRCCOPY);
        }
        SelectObject(to, before);
        DeleteDC(to);
    }
    if (larger != 0) {
        if (from != 0) {
            SelectObject(from, fromBefore);
            DeleteDC(from);
        }
        DeleteObject(larger);
    } else {
        SysStopDrawing(image);
    }
    return copy;
}

// A picture control shows the image at its window's scale, through a copy
// of ours where that scale is not 100 %. now: the copy is made at once.
// Otherwise, while its window is hidden, the control shows the picture
// itself at the size the copy will have, and the copy is made as the window
// is shown: her About window is made at start-up and lives hidden, and at
// 200 % its banner's copy is 0.7 MB of her memory (measured) that most
// users never look at.
static void SetPicture(int32_t control, int32_t image, bool now) {
    HWND c = RtControl(control);
    HANDLE img = RtImage(image);
    if (c == 0 || img == 0)
        return;
    int32_t dpi = RtLayoutDpi(C.controlWindow[control]);
    bool later = dpi != BaseDpi && !now && !IsWindowVisible(GetAncestor(c, GA_ROOT));
    HBITMAP scaled = dpi != BaseDpi && !later ? PictureAtScale(image, dpi) : 0;
    ShowPicture(control, scaled != 0 ? scaled : (HBITMAP)img);
    C.scaledPicture[control] = scaled;
    C.pictureLater[control] = later ? 1 : 0;
    C.image[control] = image;
    if (scaled != 0)
        img = scaled;
    // A picture control takes the picture's size plus its border, however
    // large it was asked to be.
    BITMAP bm;
    if (GetObjectA(img, sizeof bm, &bm)) {
        int32_t w = bm.bmWidth, h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
        if (later) {
            w = ScaleBy(w, dpi);
            h = ScaleBy(h, dpi);
        }
        RECT r = {0, 0, w, h};
        AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrA(c, GWL_STYLE), FALSE,
                           (DWORD)GetWindowLongPtrA(c, GWL_EXSTYLE));
        SetWindowPos(c, 0, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(c, 0, TRUE);
}

void SysSetPicture(int32_t control, int32_t image) { SetPicture(control, image, false); }

void RtShowingControls(int32_t window) {
    for (int32_t c = 0; c < ControlCount; c++)
        if (C.controls[c] != 0 && C.controlWindow[c] == window && C.pictureLater[c] == 1)
            SetPicture(c, C.image[c], true);
}

void SysSetTextBackground(int32_t control, int32_t colour) {
    if (control < 0 || control >= ControlCount)
        return;
    if (C.textBrush[control] != 0)
        DeleteObject(C.textBrush[control]);
    C.textBackground[control] = 1;
    C.textColour[control] = (COLORREF)colour & 0x00FFFFFF;
    C.textBrush[control] = CreateSolidBrush(C.textColour[control]);
    if (HWND c = RtControl(control))
        InvalidateRect(c, 0, TRUE);
}

// --- the date and time picker -------------------------------------------

static SYSTEMTIME SystemTimeOf(int64_t timestamp) {
    DateFields f = SplitTimestamp(timestamp);
    SYSTEMTIME t = {};
    t.wYear = (WORD)f.year;
    t.wMonth = (WORD)f.month;
    t.wDay = (WORD)f.day;
    t.wHour = (WORD)f.hour;
    t.wMinute = (WORD)f.minute;
    t.wSecond = (WORD)f.second;
    // 1970-01-01 was a Thursday.
    int64_t days = timestamp >= 0 ? timestamp / 86400 : -((-timestamp + 86399) / 86400);
    t.wDayOfWeek = (WORD)(((days + 4) % 7 + 7) % 7);
    return t;
}

void SysSetPickerFormat(int32_t control, const char* format) {
    if (HWND c = RtControl(control))
        SendMessageA(c, DTM_SETFORMATA, 0, (LPARAM)format);
}

void SysSetPickerRange(int32_t control, int64_t first, int64_t last) {
    SYSTEMTIME range[2] = {SystemTimeOf(first), SystemTimeOf(last)};
    if (HWND c = RtControl(control))
        SendMessageA(c, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, (LPARAM)range);
}

void SysSetPickerTime(int32_t control, int64_t timestamp) {
    SYSTEMTIME t = SystemTimeOf(timestamp);
    t.wSecond = 0;
    t.wMilliseconds = 0;
    if (HWND c = RtControl(control))
        SendMessageA(c, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&t);
}

int64_t SysPickerTime(int32_t control) {
    SYSTEMTIME t = {};
    HWND c = RtControl(control);
    if (c == 0 || SendMessageA(c, DTM_GETSYSTEMTIME, 0, (LPARAM)&t) != GDT_VALID)
        return 0;
    DateFields f = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, 0};
    return JoinTimestamp(f);
}

void RtRelayoutControls(int32_t window, int32_t dpi) {
    for (int32_t c = 0; c < ControlCount; c++) {
        if (C.controls[c] == 0 || C.controlWindow[c] != window)
            continue;
        ControlRow row = RowAt(C.rows[c], dpi);
        SetWindowPos(C.controls[c], 0, row.x, row.y, row.w, row.h, SWP_NOZORDER | SWP_NOACTIVATE);
        SetFont(C.controls[c], dpi, TRUE);
        if (C.image[c] >= 0)
            SysSetPicture(c, C.image[c]);
    }
}
