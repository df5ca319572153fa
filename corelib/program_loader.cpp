#include "program_loader.h"

#include <cstdio>

#include "image/image_bytes.h"
#include "image/native_code.h"
#include "image/program_checks.h"
#include "image/window_layout_reader.h"

namespace corelib {
namespace {

using image::imageBytes::hex;

std::uint32_t low32(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

const std::vector<std::uint8_t>* loadedData(const image::LoadedSections& sections, const char* name) {
    auto it = sections.data.find(name);
    return it == sections.data.end() ? nullptr : &it->second;
}

const char* kindName(runtime::RoutineKind kind) {
    switch (kind) {
    case runtime::RoutineKind::plain: return "a routine without arguments";
    case runtime::RoutineKind::stepped: return "a routine taking a step";
    case runtime::RoutineKind::method: return "a method";
    }
    return "?";
}

std::expected<void, std::string> expectKind(const LoadedProgram& program, std::uint32_t offset,
                                            runtime::RoutineKind kind, const std::string& where) {
    auto routine = program.routineAt(offset);
    if (!routine) return std::unexpected(where + ": " + routine.error());
    if ((*routine)->kind != kind)
        return std::unexpected(where + ": code offset " + hex(offset) + " is " + kindName((*routine)->kind) +
                               ", not " + kindName(kind));
    return {};
}

} // namespace

std::expected<const runtime::CodeEntry*, std::string> LoadedProgram::routineAt(std::uint32_t codeOffset) const {
    const auto* section = image.findSection("code");
    if (!section) return std::unexpected(std::string("the image has no code section"));
    auto record = image::nativeCode::readRoutineRecord(section->data, codeOffset);
    if (!record) return std::unexpected(record.error());
    if (record->number >= routines.size())
        return std::unexpected("code offset " + hex(codeOffset) + ": routine " + std::to_string(record->number) +
                               " is not in the executable's table of " + std::to_string(routines.size()));
    const auto& entry = routines[record->number];
    if (entry.offset != codeOffset || static_cast<std::uint32_t>(entry.kind) != static_cast<std::uint32_t>(record->kind))
        return std::unexpected("code offset " + hex(codeOffset) + ": routine " + std::to_string(record->number) +
                               " of the executable is at " + hex(entry.offset) + "; image and executable disagree");
    return &entry;
}

std::vector<runtime::DllCommand> LoadedProgram::dllCommands() const {
    std::vector<runtime::DllCommand> commands;
    for (const auto& n : dllNames) commands.push_back({n.library.c_str(), n.function.c_str()});
    return commands;
}

std::expected<LoadedProgram, std::string> loadProgram(std::span<const std::uint8_t> bytes,
                                                      std::span<const runtime::CodeEntry> routines,
                                                      const void* serviceTable) {
    LoadedProgram program;
    program.routines = routines;
    auto read = image::readProgramImage(bytes);
    if (!read) return std::unexpected(read.error());
    program.image = std::move(*read);

    auto groups = program.image.relocGroups();
    if (!groups) return std::unexpected(groups.error());
    auto sections = image::loadSections(program.image, *groups);
    if (!sections) return std::unexpected(sections.error());
    program.sections = std::move(*sections);

    // The native build's code never runs from these copies; relocating them still proves every
    // place the image lists is sound, as a loader of compiled code would need it to be.
    image::FixupBases bases{low32(serviceTable), 0, 0, 0};
    if (const auto* d = loadedData(program.sections, "const")) bases.constData = low32(d->data());
    if (const auto* d = loadedData(program.sections, "var")) bases.varData = low32(d->data());
    if (const auto* d = loadedData(program.sections, "code")) bases.codeData = low32(d->data());
    if (auto fixed = image::applyFixups(program.image, *groups, program.sections, bases, {}); !fixed)
        return std::unexpected(fixed.error());

    if (program.image.libraries.empty() || program.image.libraries.front().name != "corelib")
        return std::unexpected(std::string("library list: the first library must be corelib"));

    const auto* form = program.image.findSection("form");
    if (!form) return std::unexpected(std::string("the image has no form section"));
    auto windows = image::readWindowLayouts(form->data);
    if (!windows) return std::unexpected("form section at " + hex(form->dataOffset) + ": " + windows.error());
    program.windows = std::move(*windows);

    auto names = program.image.dllCommandNames();
    if (!names) return std::unexpected(names.error());
    program.dllNames = std::move(*names);
    // Windows no screen can show, a DLL command that another's changed byte made a copy of.
    if (auto sound = image::checkProgramContent(program.image); !sound) return std::unexpected(sound.error());

    auto entry = program.image.entryCodeOffset();
    if (!entry) return std::unexpected(entry.error());
    program.entryOffset = *entry;
    if (auto ok = expectKind(program, program.entryOffset, runtime::RoutineKind::plain, "entry routine (0x3c)"); !ok)
        return std::unexpected(ok.error());

    const auto libraryCount = program.image.libraries.size();
    for (const auto& window : program.windows)
        for (const auto& unit : window.units) {
            const auto library = unit.typeId >> 16;
            const std::string where = "window " + hex(window.windowId) + ", unit " + hex(unit.unitId);
            if (library == 0 || library > libraryCount)
                return std::unexpected(where + ": type " + hex(unit.typeId) + " names library " +
                                       std::to_string(library) + " of " + std::to_string(libraryCount));
            const auto kind = unit.typeId == image::typeId::spinner ? runtime::RoutineKind::stepped
                                                                    : runtime::RoutineKind::plain;
            for (const auto& binding : unit.bindings)
                if (auto ok = expectKind(program, binding.handler, kind, where + " binding"); !ok)
                    return std::unexpected(ok.error());
        }

    // Every code position a section hands on as an address (the port class's method table, the
    // shut-down routine) must name a routine.
    for (const auto& section : program.image.sections)
        for (const auto entryWord : section.fixups) {
            if ((entryWord & 7) != static_cast<std::uint32_t>(image::FixupKind::codeData)) continue;
            const auto place = entryWord >> 3;
            // A place past the stored bytes lies in the zero-filled rest of the loaded section.
            const auto offset = image::imageBytes::fits(section.data.size(), place, 4)
                                    ? image::imageBytes::loadU32(section.data, place)
                                    : 0u;
            if (auto routine = program.routineAt(offset); !routine)
                return std::unexpected("section " + section.name + " at " + hex(place) + ": " + routine.error());
        }
    return program;
}

} // namespace corelib
