// Typed wrappers over the runtime's service table. The application calls these; only they know
// the table's layout.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "owned.h"
#include "properties.h"
#include "service_table.h"
#include "values.h"

namespace runtime {

// Where the loader stores the table's address before the entry routine runs.
const ServiceTable*& serviceTableSlot();
const ServiceTable& services();

void* allocate(std::uint32_t size);
void release(void* block);

OwnedText readText(ControlRef control, Property property);
std::int32_t readInteger(ControlRef control, Property property);
void writeText(ControlRef control, Property property, const char* text);
void writeInteger(ControlRef control, Property property, std::int32_t value);

void loadStartWindow(std::uint32_t windowId);
void runMessageLoop();
[[noreturn]] void exitProgram(std::int32_t code);
void registerExitRoutine(Routine routine);
// Where a routine reports a runtime error: its identifier and the statement's position in it.
struct ErrorSite {
    std::uint32_t routine;
    std::uint32_t position;
};

// Calls DLL command `index` with the function's own arguments. A declaration that does not match
// the function ends the program with runtime error 6 at `site`.
std::uint32_t callDllCommand(std::uint32_t index, std::initializer_list<std::uintptr_t> args, ErrorSite site);

[[noreturn]] void reportRuntimeError(RuntimeError code, std::uint32_t routine, std::uint32_t position);

} // namespace runtime
