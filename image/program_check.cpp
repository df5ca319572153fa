/*
 * Checks a whole program image before it is run and gathers what later steps need into a
 * CheckedProgram. checkProgram reads the image and parses its reloc groups. It loads the sections
 * and relocates those copies against the given service-table address and their own addresses. It
 * then checks the library list, window geometry, the DLL-command table and the entry offset. Last,
 * routineUses lists every code offset the image names, and each one must have a routine record of
 * the required kind. The order matters: routineUses reads program.windows and program.entryOffset,
 * so both are filled before it runs. Each step stops at its first error.
 */
#include "program_check.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "image_bytes.h"
#include "native_code.h"
#include "window_layout_reader.h"

namespace image {
namespace {

using imageBytes::hex;

// One geometry value awaiting its range check: its value, its offset in the form data, and
// inclusive bounds low to high.
struct Field {
    const char* name;
    std::int32_t value;
    std::size_t offset;
    std::int32_t low, high;
};

// The library as the platform looks it up.
std::string libraryKey(std::string name) {
    // Each char goes through unsigned char, because std::tolower is undefined for negative values
    // other than EOF.
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The suffix is matched after lowering, so "User32.DLL" and "user32" both become "user32". A
    // bare ".dll" is kept as it is, because the size must exceed 4.
    if (name.size() > 4 && name.ends_with(".dll")) name.resize(name.size() - 4);
    return name;
}

} // namespace

std::expected<void, std::string> checkWindowGeometry(std::span<const Window> windows,
                                                     const GeometryOffsets& geometryAt) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Window& w = windows[i];
        for (std::size_t k = 0; k < w.units.size(); ++k) {
            const UnitRecord& u = w.units[k];
            const bool window = k == 0;
            // Falls back to offset 0 when the reader gave no offset for this unit, which only
            // affects the offset the message names.
            const std::size_t at = i < geometryAt.size() && k < geometryAt[i].size() ? geometryAt[i][k] : 0;
            // Unit record 0 is the window itself and needs a width and height of at least 1. A
            // control may be 0 wide or high.
            const std::int32_t smallest = window ? 1 : 0;
            const Field fields[] = {{"left", u.left, at, -farthestPosition, farthestPosition},
                                    {"top", u.top, at + 4, -farthestPosition, farthestPosition},
                                    {"width", u.width, at + 8, smallest, largestSize},
                                    {"height", u.height, at + 12, smallest, largestSize}};
            for (const auto& f : fields) {
                // The bounds are inclusive, so left -32768 and width 16384 pass. Only the first
                // field out of range is reported.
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
    // Keyed by the platform form of the library name and the exact function name. The value is the
    // index of the first declaration.
    std::map<std::pair<std::string, std::string>, std::size_t> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // try_emplace never overwrites, so on a duplicate it->second is the earlier command. For
        // example, "Kernel32.dll"/"Sleep" at 0 and "KERNEL32"/"Sleep" at 3 fail at command 3,
        // naming command 0.
        const auto [it, added] = seen.try_emplace({libraryKey(names[i].library), names[i].function}, i);
        if (!added)
            return std::unexpected("DLL-command table: DLL command " + std::to_string(i) + " (library name offset at " +
                                   hex(fixedHeaderSize + 4 * i) + ", function name offset at " +
                                   hex(fixedHeaderSize + 4 * (names.size() + i)) + ") declares \"" + names[i].function +
                                   "\" of \"" + names[i].library + "\" again, as DLL command " +
                                   std::to_string(it->second) + " does");
    }
    return {};
}

namespace {

// Only the low 32 bits of the copy's address are kept as a fixup base.
std::uint32_t low32(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Null when no loaded copy of that section exists, which leaves the matching base at 0.
const std::vector<std::uint8_t>* loadedData(const LoadedSections& sections, const char* name) {
    auto it = sections.data.find(name);
    return it == sections.data.end() ? nullptr : &it->second;
}

// Every routine the image names: the entry, each binding (a spinner's takes a step), and each code
// position a section hands on as an address.
std::expected<std::vector<RoutineUse>, std::string> routineUses(const CheckedProgram& program) {
    // The entry is always the first use and must take no arguments.
    std::vector<RoutineUse> uses{{program.entryOffset, runtime::RoutineKind::plain, "entry routine (0x3c)"}};
    const auto libraryCount = program.image.libraries.size();
    for (const auto& window : program.windows)
        for (const auto& unit : window.units) {
            // The high 16 bits of a type id are a 1-based index into the library list: type
            // 0x00020005 needs at least two libraries.
            const auto library = unit.typeId >> 16;
            const std::string where = "window " + hex(window.windowId) + ", unit " + hex(unit.unitId);
            if (library == 0 || library > libraryCount)
                return std::unexpected(where + ": type " + hex(unit.typeId) + " names library " +
                                       std::to_string(library) + " of " + std::to_string(libraryCount));
            // Every binding of a spinner must take a step; bindings of all other types take no
            // arguments.
            const auto kind =
                unit.typeId == typeId::spinner ? runtime::RoutineKind::stepped : runtime::RoutineKind::plain;
            for (const auto& binding : unit.bindings) uses.push_back({binding.handler, kind, where + " binding"});
        }
    for (const auto& section : program.image.sections)
        for (const auto entryWord : section.fixups) {
            // The low three bits of a fixup word are its kind and the rest is its place. Only
            // places that hold a code address count as routine uses.
            if ((entryWord & 7) != static_cast<std::uint32_t>(FixupKind::codeData)) continue;
            const auto place = entryWord >> 3;
            // A place past the stored bytes lies in the zero-filled rest of the loaded section.
            const auto offset =
                imageBytes::fits(section.data.size(), place, 4) ? imageBytes::loadU32(section.data, place) : 0u;
            // No kind is required here; checkProgram still requires a record of some kind at the
            // offset, even when a missing word made it 0.
            uses.push_back({offset, std::nullopt, "section " + section.name + " at " + hex(place)});
        }
    return uses;
}

} // namespace

const char* routineKindName(runtime::RoutineKind kind) {
    switch (kind) {
    case runtime::RoutineKind::plain: return "a routine without arguments";
    case runtime::RoutineKind::stepped: return "a routine taking a step";
    case runtime::RoutineKind::method: return "a method";
    }
    // Reached only for a value outside the three named kinds.
    return "?";
}

std::expected<CheckedProgram, std::string> checkProgram(std::span<const std::uint8_t> bytes,
                                                        std::uint32_t serviceTable) {
    CheckedProgram program;
    auto read = readProgramImage(bytes);
    if (!read) return std::unexpected(read.error());
    program.image = std::move(*read);

    // The groups are parsed once and passed to both loadSections and applyFixups, which both
    // depend on them.
    auto groups = program.image.relocGroups();
    if (!groups) return std::unexpected(groups.error());
    auto sections = loadSections(program.image, *groups);
    if (!sections) return std::unexpected(sections.error());
    program.sections = std::move(*sections);

    // Native code never runs from these copies; relocating them still proves every place the
    // image lists is sound, as a loader of compiled code would need it to be.
    FixupBases bases{serviceTable, 0, 0, 0};
    // A section without a loaded copy keeps base 0, so fixups against it still get a defined
    // value.
    if (const auto* d = loadedData(program.sections, "const")) bases.constData = low32(d->data());
    if (const auto* d = loadedData(program.sections, "var")) bases.varData = low32(d->data());
    if (const auto* d = loadedData(program.sections, "code")) bases.codeData = low32(d->data());
    if (auto fixed = applyFixups(program.image, *groups, program.sections, bases, {}); !fixed)
        return std::unexpected(fixed.error());

    // The list must be non-empty, and its first record's name must be exactly "corelib", with case
    // significant.
    if (program.image.libraries.empty() || program.image.libraries.front().name != "corelib")
        return std::unexpected(std::string("library list: the first library must be corelib"));

    const auto* form = program.image.findSection("form");
    if (!form) return std::unexpected(std::string("the image has no form section"));
    GeometryOffsets geometryAt;
    // geometryAt receives each unit's field offsets, so checkWindowGeometry can name where a bad
    // value lies.
    auto windows = readWindowLayouts(form->data, &geometryAt);
    if (!windows) return std::unexpected("form section at " + hex(form->dataOffset) + ": " + windows.error());
    // Windows no screen can show, a DLL command that another's changed byte made a copy of.
    if (auto ok = checkWindowGeometry(*windows, geometryAt); !ok)
        return std::unexpected("form section at " + hex(form->dataOffset) + ": " + ok.error());
    program.windows = std::move(*windows);

    auto names = program.image.dllCommandNames();
    if (!names) return std::unexpected(names.error());
    if (auto ok = checkDllCommands(*names); !ok) return std::unexpected(ok.error());
    program.dllNames = std::move(*names);

    // The entry offset is made relative to the code data. routineUses below reads it from program,
    // so it is stored first.
    auto entry = program.image.entryCodeOffset();
    if (!entry) return std::unexpected(entry.error());
    program.entryOffset = *entry;

    auto uses = routineUses(program);
    if (!uses) return std::unexpected(uses.error());
    // Records are read from the code section's stored bytes. An offset past them fails the
    // record's bounds check, even though the loaded section may be longer.
    const auto* code = program.image.findSection("code");
    if (!code) return std::unexpected(std::string("the image has no code section"));
    for (const auto& use : *uses) {
        auto record = nativeCode::readRoutineRecord(code->data, use.codeOffset);
        if (!record) return std::unexpected(use.where + ": " + record.error());
        // A use with no kind skips only the kind comparison; its record must still exist and be
        // well formed.
        if (use.kind && record->kind != *use.kind)
            return std::unexpected(use.where + ": code offset " + hex(use.codeOffset) + " is " +
                                   routineKindName(record->kind) + ", not " + routineKindName(*use.kind));
    }
    program.routineUses = std::move(*uses);
    return program;
}

} // namespace image
