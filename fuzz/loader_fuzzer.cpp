// The runtime's program loader over arbitrary bytes, with the executable's real routine table and
// the platform's DLL functions. An image the runtime would start must have every routine it names
// resolve to a routine of the right kind, every DLL command resolve to a function, and every place
// it patches inside the loaded copies.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/routine_table.h"
#include "corelib/dll_command_table.h"
#include "corelib/program_loader.h"
#include "fuzz/finding.h"
#include "image/image_bytes.h"

using fuzzing::requireHolds;

namespace {

// The routines themselves never run here; the loader matches offsets and kinds only.
std::vector<runtime::CodeEntry> executableRoutines() {
    std::vector<runtime::CodeEntry> routines;
    for (const auto& declared : app::routinePlaces)
        routines.push_back({declared.offset, declared.kind, nullptr, nullptr});
    return routines;
}

const std::vector<runtime::CodeEntry> routines = executableRoutines();
const int serviceTable = 0;

bool resolvesAs(const corelib::LoadedProgram& program, std::uint32_t offset, runtime::RoutineKind kind) {
    auto routine = program.routineAt(offset);
    if (!routine) return false;
    const auto* entry = *routine;
    return entry >= routines.data() && entry < routines.data() + routines.size() && entry->offset == offset &&
           entry->kind == kind;
}

void checkAccepted(const corelib::LoadedProgram& program) {
    requireHolds(resolvesAs(program, program.entryOffset, runtime::RoutineKind::plain),
                 "the entry of an accepted image is a plain routine");

    for (const auto& window : program.windows)
        for (const auto& unit : window.units) {
            const auto library = unit.typeId >> 16;
            requireHolds(library >= 1 && library <= program.image.libraries.size(),
                         "every unit's type names a listed library");
            const auto kind =
                unit.typeId == image::typeId::spinner ? runtime::RoutineKind::stepped : runtime::RoutineKind::plain;
            for (const auto& binding : unit.bindings)
                requireHolds(resolvesAs(program, binding.handler, kind), "every binding names a routine of its kind");
        }

    // Every place a fixup patches lies inside its section's loaded copy; a code address stored
    // there names a routine.
    for (const auto& section : program.image.sections) {
        const auto loaded = program.sections.data.find(section.name);
        requireHolds(loaded != program.sections.data.end(), "every section has a loaded copy");
        requireHolds(loaded->second.size() >= section.data.size(), "a loaded copy holds all stored bytes");
        for (const auto word : section.fixups) {
            const auto place = word >> 3;
            requireHolds(image::imageBytes::fits(loaded->second.size(), place, 4),
                         "a fixup place lies inside its copy");
            if ((word & 7) != static_cast<std::uint32_t>(image::FixupKind::codeData)) continue;
            const auto offset = image::imageBytes::fits(section.data.size(), place, 4)
                                    ? image::imageBytes::loadU32(section.data, place)
                                    : 0u;
            auto routine = program.routineAt(offset);
            requireHolds(routine.has_value(), "a code address in an accepted image names a routine");
        }
    }

    std::uint64_t loadedBytes = 0;
    for (const auto& [name, data] : program.sections.data) loadedBytes += data.size();
    requireHolds(loadedBytes <= image::maxLoadedBytes, "the loaded sections stay within the memory bound");
    requireHolds(program.dllNames.size() == program.image.dllCommands.size(), "one name pair per DLL command");
    requireHolds(program.image.libraries.front().name == "corelib", "the first library is corelib");

    const auto commands = program.dllCommands();
    auto table = corelib::DllCommandTable::resolve(commands);
    if (!table) {
        requireHolds(!table.error().empty(), "DLL resolution errors carry a message");
        return;
    }
    requireHolds(table->size() == commands.size(), "every DLL command has a function");
    // A call with a mismatched argument count runs nothing, so no device is touched here.
    const std::uintptr_t args[16] = {};
    for (std::uint32_t i = 0; i < table->size(); ++i) {
        std::int32_t stackChange = 0;
        std::uint32_t result = 7;
        requireHolds(table->call(i, 16, args, stackChange, result), "a declared command can be called");
        requireHolds(stackChange != 0 && result == 0, "a mismatched call runs nothing and returns 0");
    }
    std::int32_t stackChange = 1;
    std::uint32_t result = 7;
    requireHolds(!table->call(static_cast<std::uint32_t>(table->size()), 0, args, stackChange, result) &&
                     stackChange == 0 && result == 0,
                 "an undeclared command index is refused");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto program = corelib::loadProgram(bytes, routines, &serviceTable);
    if (!program) {
        requireHolds(!program.error().empty(), "loader errors carry a message");
        return 0;
    }
    checkAccepted(*program);
    return 0;
}
