#include "controls.h"

#include <commctrl.h>

#include <cwchar>
#include <variant>

#include "digit_font.h"
#include "text_codec.h"

namespace corelib::win32 {
namespace {

// A property block of the wanted kind, or that kind's defaults when the record has none.
template <typename Properties> Properties propertiesOf(const image::UnitRecord& record) {
    if (const auto* p = std::get_if<Properties>(&record.properties)) return *p;
    return Properties{};
}

WNDPROC editProcedure = nullptr;

// A disabled edit draws its text grey whatever its parent answers to WM_CTLCOLORSTATIC; a
// disabled value box keeps its colours, so it draws itself as the parent says: background, then
// the text from the left edge, centred vertically.
LRESULT CALLBACK valueBoxProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT || IsWindowEnabled(edit))
        return CallWindowProcW(editProcedure, edit, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(edit, &paint);
    RECT client;
    GetClientRect(edit, &client);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(edit), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    const auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
    HGDIOBJ before = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text = controlText(edit);
    RECT inner = client;
    inner.left += 2; // the margin an enabled edit keeps
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (before) SelectObject(dc, before);
    EndPaint(edit, &paint);
    return 0;
}

DWORD commonStyle(const image::UnitRecord& record) {
    DWORD style = WS_CHILD;
    if (record.flags & image::unitFlag::visible) style |= WS_VISIBLE;
    if (record.flags & image::unitFlag::disabled) style |= WS_DISABLED;
    const bool takesTab = record.typeId == image::typeId::button || record.typeId == image::typeId::editBox;
    if (takesTab && (record.flags & image::unitFlag::tabStop) && !(record.flags & image::unitFlag::disabled))
        style |= WS_TABSTOP;
    return style;
}

HWND create(const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD extendedStyle,
            const image::UnitRecord& record, HWND parent, int id) {
    return CreateWindowExW(extendedStyle, windowClass, text.c_str(), style, record.left, record.top, record.width,
                           record.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void useFont(HWND control, HFONT font) { SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); }

} // namespace

ControlResources::~ControlResources() {
    for (HGDIOBJ object : owned) DeleteObject(object);
}

std::optional<COLORREF> colourFrom(std::uint32_t colourRef) {
    if (colourRef == image::defaultColour) return std::nullopt;
    return static_cast<COLORREF>(colourRef & 0xffffff);
}

HFONT fontFrom(const std::optional<image::FontBlock>& block, ControlResources& resources) {
    if (!block) return resources.defaultFont;
    LOGFONTW font{};
    font.lfHeight = block->height; // negative: character height; positive: cell height, as GDI reads it
    font.lfWidth = block->width;
    font.lfEscapement = block->escapement;
    font.lfOrientation = block->orientation;
    font.lfWeight = block->weight;
    font.lfItalic = block->italic;
    font.lfUnderline = block->underline;
    font.lfStrikeOut = block->strikeOut;
    font.lfCharSet = block->charSet;
    font.lfOutPrecision = block->outPrecision;
    font.lfClipPrecision = block->clipPrecision;
    font.lfQuality = block->quality;
    font.lfPitchAndFamily = block->pitchAndFamily;
    const std::wstring asked = wideFromGbk(block->face());
    const std::wstring face = installedFace(asked);
    // The stand-in's segments are straight strokes about a pixel wide at display sizes: smoothed,
    // a stroke that straddles two pixel columns draws as two grey ones.
    if (face != asked) font.lfQuality = NONANTIALIASED_QUALITY;
    wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&font);
    if (!made) return resources.defaultFont;
    resources.owned.push_back(made);
    return made;
}

BuiltControl createControlWindow(const image::UnitRecord& record, HWND parent, int id, ControlResources& resources) {
    BuiltControl built;
    const DWORD style = commonStyle(record);
    switch (record.typeId) {
    case image::typeId::label: {
        const auto p = propertiesOf<image::LabelProperties>(record);
        // Left edge, centred vertically: one- and two-digit numbers start at the same place.
        built.handle = create(L"STATIC", wideFromGbk(p.text), style | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0, record,
                              parent, id);
        if (built.handle) useFont(built.handle, fontFrom(p.font, resources));
        built.look.text = colourFrom(p.textColour).value_or(RGB(0, 0, 0));
        built.look.background = colourFrom(p.background);
        break;
    }
    case image::typeId::transparentLabel: {
        const auto p = propertiesOf<image::TransparentLabelProperties>(record);
        // Drawn from the left edge, the separators stay clear of the digit boxes they overlap.
        built.handle = create(L"STATIC", wideFromGbk(p.caption), style | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX,
                              WS_EX_TRANSPARENT, record, parent, id);
        if (built.handle) useFont(built.handle, resources.defaultFont);
        built.look.transparent = true;
        break;
    }
    case image::typeId::editBox: {
        const auto p = propertiesOf<image::EditBoxProperties>(record);
        built.handle = create(L"EDIT", wideFromGbk(p.text), style | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, record,
                              parent, id);
        if (!built.handle) break;
        useFont(built.handle, fontFrom(p.font, resources));
        built.look.text = colourFrom(p.textColour).value_or(GetSysColor(COLOR_WINDOWTEXT));
        built.look.background = colourFrom(p.background).value_or(GetSysColor(COLOR_WINDOW));
        auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(built.handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(valueBoxProcedure)));
        if (!editProcedure) editProcedure = previous;
        break;
    }
    case image::typeId::button: {
        const auto p = propertiesOf<image::ButtonProperties>(record);
        built.handle = create(L"BUTTON", wideFromGbk(p.caption), style | BS_PUSHBUTTON, 0, record, parent, id);
        if (built.handle) useFont(built.handle, fontFrom(p.font, resources));
        break;
    }
    case image::typeId::spinner: {
        // Unbuddied with a range of its own: an up-down tied to a disabled value box would ignore
        // clicks. The parent refuses every position change, so the position stays mid-range and
        // each press reports a step of exactly one.
        built.handle = create(UPDOWN_CLASSW, L"", style, 0, record, parent, id);
        if (!built.handle) break;
        // An up-down sizes itself to a narrow default on creation; the layout's box wins.
        SetWindowPos(built.handle, nullptr, record.left, record.top, record.width, record.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(built.handle, UDM_SETRANGE32, 0, 2);
        SendMessageW(built.handle, UDM_SETPOS32, 0, 1);
        UDACCEL step{0, 1};
        SendMessageW(built.handle, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
        break;
    }
    default: break;
    }
    return built;
}

std::wstring controlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return text;
}

void setControlText(HWND control, const std::wstring& text, bool transparent) {
    SetWindowTextW(control, text.c_str());
    if (!transparent) return;
    // Nothing of a transparent label paints its background: the parent repaints under it.
    RECT box;
    GetWindowRect(control, &box);
    HWND parent = GetParent(control);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
    RedrawWindow(parent, &box, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void initControlClasses() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

} // namespace corelib::win32
