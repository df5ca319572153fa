/*
 * Checks the parts of a program image that a sound format does not cover: window geometry and
 * DLL-command names. checkProgramContent runs on an image that has already been read. It reads the
 * form section's window layouts, with the offset of each unit's geometry, and checks those. It
 * then reads the DLL-command names from the image and checks them for duplicates, stopping at the
 * first error from either step.
 */
#include "program_checks.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "image_bytes.h"

namespace image {
namespace {

using imageBytes::hex;

// One geometry value with its offset in the form data and its inclusive allowed range.
struct Field {
    const char* name;
    std::int32_t value;
    std::size_t offset;
    std::int32_t low, high;
};

// The library as the platform looks it up.
std::string libraryKey(std::string name) {
    // Lowers through unsigned char so that bytes above 0x7F do not reach std::tolower as negative
    // values.
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only a name longer than four characters loses its ".dll", so "Shell32.Dll" matches "shell32"
    // but ".dll" is kept.
    if (name.size() > 4 && name.ends_with(".dll")) name.resize(name.size() - 4);
    return name;
}

} // namespace

std::expected<void, std::string> checkWindowGeometry(std::span<const Window> windows, const GeometryOffsets& geometryAt) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Window& w = windows[i];
        for (std::size_t k = 0; k < w.units.size(); ++k) {
            const UnitRecord& u = w.units[k];
            const bool window = k == 0;
            // Offset 0 stands in for any unit the reader gave no offsets for, and is used only in
            // the message.
            const std::size_t at = i < geometryAt.size() && k < geometryAt[i].size() ? geometryAt[i][k] : 0;
            // Unit 0 is the window, which needs at least 1 pixel each way; controls may be 0.
            const std::int32_t smallest = window ? 1 : 0;
            const Field fields[] = {{"left", u.left, at, -farthestPosition, farthestPosition},
                                    {"top", u.top, at + 4, -farthestPosition, farthestPosition},
                                    {"width", u.width, at + 8, smallest, largestSize},
                                    {"height", u.height, at + 12, smallest, largestSize}};
            for (const auto& f : fields) {
                // Bounds are inclusive; the first field outside them ends the whole check.
                if (f.value >= f.low && f.value <= f.high) continue;
                return std::unexpected("window " + std::to_string(i) + " (id " + hex(w.windowId) + "): unit record " +
                                       std::to_string(k) + " (unit " + hex(u.unitId) + "): " + f.name + " " +
                                       std::to_string(f.value) + " at " + hex(f.offset) + ": " +
                                       (window ? "a window's " : "a control's ") + f.name + " lies within " +
                                       std::to_string(f.low) + " to " + std::to_string(f.high));
            }
        }
    }
    return {};
}

std::expected<void, std::string> checkDllCommands(std::span<const DllCommandNames> names) {
    std::map<std::pair<std::string, std::string>, std::size_t> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The map keeps the first index for each key, so a repeat reports both its own index and
        // the one it repeats.
        const auto [it, added] = seen.try_emplace({libraryKey(names[i].library), names[i].function}, i);
        if (!added)
            return std::unexpected("DLL-command table: DLL command " + std::to_string(i) + " (library name offset at " +
                                   hex(fixedHeaderSize + 4 * i) + ", function name offset at " +
                                   hex(fixedHeaderSize + 4 * (names.size() + i)) + ") declares \"" +
                                   names[i].function + "\" of \"" + names[i].library + "\" again, as DLL command " +
                                   std::to_string(it->second) + " does");
    }
    return {};
}

// The form section is required even when it would hold no windows.
std::expected<void, std::string> checkProgramContent(const ProgramImage& image) {
    const auto* form = image.findSection("form");
    if (!form) return std::unexpected(std::string("the image has no form section"));
    GeometryOffsets geometryAt;
    auto windows = readWindowLayouts(form->data, &geometryAt);
    // Reader errors get the form section's image offset as a prefix. The geometry errors below get
    // it too, in front of offsets within the form data.
    if (!windows) return std::unexpected("form section at " + hex(form->dataOffset) + ": " + windows.error());
    if (auto ok = checkWindowGeometry(*windows, geometryAt); !ok)
        return std::unexpected("form section at " + hex(form->dataOffset) + ": " + ok.error());
    auto names = image.dllCommandNames();
    if (!names) return std::unexpected(names.error());
    // Returns checkDllCommands' result directly, which is success when the table is empty.
    return checkDllCommands(*names);
}

} // namespace image
