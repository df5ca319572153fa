/*
 * Exposes the embedded image bytes, which lie between korvaneImageStart and korvaneImageEnd, and a
 * Program built once on first call that joins them with routineTable, the service-table slot and
 * the UI key actions.
 */
#include "embedded_program.h"

#include "routine_table.h"
#include "runtime/services.h"
#include "ui/key_actions.h"

namespace app {

extern "C" const std::uint8_t korvaneImageStart[];
extern "C" const std::uint8_t korvaneImageEnd[];

std::span<const std::uint8_t> embeddedImage() {
    return {korvaneImageStart, static_cast<std::size_t>(korvaneImageEnd - korvaneImageStart)};
}

const runtime::Program& program() {
    static const runtime::Program image{
        .magic = runtime::programMagic,
        .serviceTableSlot = &runtime::serviceTableSlot(),
        .image = embeddedImage(),
        .routines = routineTable,
        .keyActions = ui::keyActions(),
    };
    return image;
}

} // namespace app
