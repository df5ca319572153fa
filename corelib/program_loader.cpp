/*
 * Builds a LoadedProgram from image bytes. checkProgram validates the container given the low 32
 * bits of the service table's address, and its parts are moved into the program. Each routine use
 * the image reports is then resolved with routineAt, and the first failure aborts the load with
 * the use's location prefixed. routineAt reads the routine record at a code offset and requires
 * the executable's entry with that number to sit at the same offset with the same kind.
 * dllCommands gives one view per DLL name.
 */
#include "program_loader.h"

#include "image/image_bytes.h"
#include "image/native_code.h"
#include "image/program_check.h"

namespace corelib {

using image::imageBytes::hex;

std::expected<const runtime::CodeEntry*, std::string> LoadedProgram::routineAt(std::uint32_t codeOffset) const {
    // The section is looked up on every call; an image without one fails every lookup.
    const auto* section = image.findSection("code");
    if (!section) return std::unexpected(std::string("the image has no code section"));
    auto record = image::nativeCode::readRoutineRecord(section->data, codeOffset);
    if (!record) return std::unexpected(record.error());
    // The record's number must index the executable's table.
    if (record->number >= routines.size())
        return std::unexpected("code offset " + hex(codeOffset) + ": routine " + std::to_string(record->number) +
                               " is not in the executable's table of " + std::to_string(routines.size()));
    const auto& entry = routines[record->number];
    // Both the offset and the kind must agree, or the image and executable are taken to belong to
    // different builds of the table.
    if (entry.offset != codeOffset || entry.kind != record->kind)
        return std::unexpected("code offset " + hex(codeOffset) + ": routine " + std::to_string(record->number) +
                               " of the executable is at " + hex(entry.offset) + "; image and executable disagree");
    return &entry;
}

std::vector<runtime::DllCommand> LoadedProgram::dllCommands() const {
    std::vector<runtime::DllCommand> commands;
    // The pointers point into dllNames' own strings, one command per name, in order.
    for (const auto& n : dllNames) commands.push_back({n.library.c_str(), n.function.c_str()});
    return commands;
}

std::expected<LoadedProgram, std::string> loadProgram(std::span<const std::uint8_t> bytes,
                                                      std::span<const runtime::CodeEntry> routines,
                                                      const void* serviceTable) {
    auto checked =
        image::checkProgram(bytes, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(serviceTable)));
    if (!checked) return std::unexpected(checked.error());
    LoadedProgram program;
    // The span refers to the caller's table, which must outlive the program.
    program.routines = routines;
    program.image = std::move(checked->image);
    program.sections = std::move(checked->sections);
    program.windows = std::move(checked->windows);
    program.dllNames = std::move(checked->dllNames);
    program.entryOffset = checked->entryOffset;
    // The image has a record of the right kind behind every routine it names; each record must
    // also name the executable's routine at that offset.
    for (const auto& use : checked->routineUses)
        if (auto routine = program.routineAt(use.codeOffset); !routine)
            return std::unexpected(use.where + ": " + routine.error());
    return program;
}

} // namespace corelib
