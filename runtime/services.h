// Typed wrappers over the runtime's service table. The application calls these; only they know
// the table's layout.
#pragma once

#include <cstdint>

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
[[noreturn]] void reportRuntimeError(RuntimeError code, std::uint32_t routine, std::uint32_t position);

} // namespace runtime
