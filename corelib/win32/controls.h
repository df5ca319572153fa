// Win32 child windows for the layout's visual control kinds: STATIC labels, transparent STATIC
// labels, EDIT boxes, BUTTONs and up-down spinners, with their fonts, colours, placement and
// flags.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/window_layout.h"

namespace corelib::win32 {

// How a control is painted where the control leaves it to its parent (WM_CTLCOLOR*).
struct ControlLook {
    COLORREF text = RGB(0, 0, 0);
    std::optional<COLORREF> background; // none: the window face shows through
    bool transparent = false;           // text only, over whatever lies beneath
};

// GDI objects a window's controls use, freed with the window.
struct ControlResources {
    HFONT defaultFont = nullptr; // shared, owned by the caller
    std::vector<HGDIOBJ> owned;
    ControlResources() = default;
    ControlResources(const ControlResources&) = delete;
    ControlResources& operator=(const ControlResources&) = delete;
    ControlResources(ControlResources&& other) noexcept
        : defaultFont(other.defaultFont), owned(std::move(other.owned)) {}
    ~ControlResources();
};

struct BuiltControl {
    HWND handle = nullptr;
    ControlLook look;
};

// The child window for a visual control, placed and flagged as stored, with `id` as its
// control id; an empty handle for any other kind or when the system refused it.
BuiltControl createControlWindow(const image::UnitRecord& record, HWND parent, int id, ControlResources& resources);

// A font for a stored font block; the default font when there is none.
HFONT fontFrom(const std::optional<image::FontBlock>& block, ControlResources& resources);

// 0x00BBGGRR is a COLORREF already; the default colour has none.
std::optional<COLORREF> colourFrom(std::uint32_t colourRef);

// The text a control shows, and a new one; a transparent label's old text is wiped from its
// parent too.
std::wstring controlText(HWND control);
void setControlText(HWND control, const std::wstring& text, bool transparent);

// Window classes and common controls this file needs; call once before building.
void initControlClasses();

} // namespace corelib::win32
