// The program-image reader over arbitrary bytes: it must give a model or an error, never touch
// memory outside the input, and whatever it accepts must survive a write and a second read.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/finding.h"
#include "image/native_code.h"
#include "image/program_image.h"
#include "image/program_image_writer.h"

using fuzzing::requireHolds;

namespace {

// Sections, fixups and data in a read image come from the input, and each section takes at most
// about three times the input when written apart (header, data, trailing). Below this size the
// writer can therefore never run out of 32-bit offsets and must accept every model read.
constexpr std::size_t alwaysWritableSize = 1 << 20;

void exerciseQueries(const image::ProgramImage& program) {
    if (auto groups = program.relocGroups(); !groups)
        requireHolds(!groups.error().empty(), "relocGroups errors carry a message");
    if (auto names = program.dllCommandNames(); names)
        requireHolds(names->size() == program.dllCommands.size(), "one name pair per DLL command");
    else
        requireHolds(!names.error().empty(), "dllCommandNames errors carry a message");

    auto entry = program.entryCodeOffset();
    if (!entry) {
        requireHolds(!entry.error().empty(), "entryCodeOffset errors carry a message");
        return;
    }
    const image::Section* code = program.findSection("code");
    requireHolds(code != nullptr && *entry < code->data.size(), "the entry lies inside the code data");
    (void)image::nativeCode::readRoutineRecord(code->data, *entry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto program = image::readProgramImage(bytes);
    if (!program) {
        requireHolds(!program.error().empty(), "reader errors carry a message");
        return 0;
    }
    exerciseQueries(*program);

    auto written = image::writeProgramImage(*program);
    if (!written) {
        requireHolds(size >= alwaysWritableSize, "a model read from a small image can be written");
        return 0;
    }
    image::ProgramImage expected = *program;
    requireHolds(image::assignLayout(expected).has_value(), "assignLayout agrees with the writer");

    auto reread = image::readProgramImage(*written);
    requireHolds(reread.has_value(), "a written image reads back");
    requireHolds(*reread == expected, "a written image reads back as the model, at its new offsets");

    auto rewritten = image::writeProgramImage(*reread);
    requireHolds(rewritten.has_value() && *rewritten == *written, "rewriting a read-back image gives the same bytes");
    return 0;
}
