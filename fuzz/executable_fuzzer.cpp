// Finding the program image in an executable over arbitrary bytes: an ELF or PE file whose tables
// point anywhere gives an error with a message or a part of the input, never a read outside it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/finding.h"
#include "tools/inspector/image_source.h"

using fuzzing::requireHolds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto found = inspector::findImage(file);
    if (!found) {
        requireHolds(!found.error().empty(), "findImage errors carry a message");
        return 0;
    }
    requireHolds(found->empty() || (found->data() >= data && found->data() + found->size() <= data + size),
                 "the image found lies inside the file");
    return 0;
}
