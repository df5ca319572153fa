// The operating-system functions the program declares, by DLL-command number, and the identifiers
// its serial routines report runtime errors under.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/program.h"

namespace serial {

namespace dll {
inline constexpr std::uint32_t createFile = 0;
inline constexpr std::uint32_t setCommTimeouts = 1;
inline constexpr std::uint32_t getCommState = 2;
inline constexpr std::uint32_t setCommState = 3;
inline constexpr std::uint32_t writeFile = 4;
inline constexpr std::uint32_t readFile = 5;
inline constexpr std::uint32_t purgeComm = 6;
inline constexpr std::uint32_t closeHandle = 7;
} // namespace dll

// The program's DLL-command table, with each library name spelt as its declaration spells it.
std::span<const runtime::DllCommand> dllCommandTable();

namespace routineId {
inline constexpr std::uint32_t open = 0x0402A136;
inline constexpr std::uint32_t configure = 0x0402A137;
inline constexpr std::uint32_t write = 0x0402A138;
inline constexpr std::uint32_t read = 0x0402A139;
inline constexpr std::uint32_t close = 0x0402A13A;
inline constexpr std::uint32_t readAtLeast = 0x0402A13C;
} // namespace routineId

} // namespace serial
