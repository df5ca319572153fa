/*
 * Helpers for the window-layout model: they convert a font's fixed 32-byte face-name field to and
 * from a string, and look up a unit within a window, or a window within a list, by id using a
 * linear search.
 */
#include "window_layout.h"

#include <algorithm>
#include <cstring>

namespace image {

std::string FontBlock::face() const {
    // Stops at the first NUL, or takes all 32 bytes if there is none.
    auto end = std::find(faceName.begin(), faceName.end(), std::uint8_t{0});
    return std::string(faceName.begin(), end);
}

std::array<std::uint8_t, 32> FontBlock::faceFrom(std::string_view name) {
    std::array<std::uint8_t, 32> out{};
    // Copies at most 31 bytes, so the result always ends in NUL and longer names are cut.
    std::memcpy(out.data(), name.data(), std::min<std::size_t>(name.size(), out.size() - 1));
    return out;
}

const UnitRecord* Window::find(std::uint32_t unitId) const {
    for (const auto& u : units)
        if (u.unitId == unitId) return &u;
    return nullptr;
}

const Window* findWindow(const std::vector<Window>& windows, std::uint32_t windowId) {
    for (const auto& w : windows)
        if (w.windowId == windowId) return &w;
    return nullptr;
}

} // namespace image
