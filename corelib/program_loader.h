// Loading a program image: read and check the container, copy and fix up its sections, decode
// its windows and DLL commands, and resolve every routine it names through the code section's
// routine records to the executable's routine table. Nothing here knows windows on the screen.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "image/fixups.h"
#include "image/program_image.h"
#include "image/window_layout.h"
#include "runtime/program.h"

namespace corelib {

struct LoadedProgram {
    image::ProgramImage image;
    image::LoadedSections sections; // fixed-up copies
    std::vector<image::Window> windows;
    std::vector<image::DllCommandNames> dllNames;
    std::uint32_t entryOffset = 0; // code offset of the entry routine
    std::span<const runtime::CodeEntry> routines;

    // Views of dllNames, valid while this program lives unchanged.
    std::vector<runtime::DllCommand> dllCommands() const;

    // The routine a code offset names; an error says why not.
    std::expected<const runtime::CodeEntry*, std::string> routineAt(std::uint32_t codeOffset) const;
};

// `serviceTable` is the address the service-table fixups add. Every error names where in the
// image it was found.
std::expected<LoadedProgram, std::string> loadProgram(std::span<const std::uint8_t> image,
                                                      std::span<const runtime::CodeEntry> routines,
                                                      const void* serviceTable);

} // namespace corelib
