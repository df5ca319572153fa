// Small helpers for declaring window layouts in source: texts are written in UTF-8 here and
// stored as GBK, as the runtime and the image expect them.
#pragma once

#include <string>
#include <string_view>

#include "image/window_layout.h"

namespace ui {

// Declared texts are fixed in this program, so a text without a GBK form is a build defect.
std::string gbk(std::string_view utf8);

struct Geometry {
    std::int32_t left, top, width, height;
};

image::UnitRecord unit(std::uint32_t unitId, std::uint32_t typeId, std::string_view name, Geometry g,
                       std::uint32_t flags, image::PropertyBlock properties = {});

// The record with its kind's first event (number 0) bound to the routine at `handler`.
image::UnitRecord bound(image::UnitRecord record, std::uint32_t handler);

image::FontBlock digitFont(std::int32_t height);

} // namespace ui
