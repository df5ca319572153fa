// The fixup walker over whatever image the reader accepts: loading, listing and applying must stay
// inside the loaded copies, and applying must do exactly what the listing says it will.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/finding.h"
#include "image/fixups.h"
#include "image/image_bytes.h"
#include "image/program_image.h"

using fuzzing::requireHolds;

namespace {

// Bases near 2^32 and odd, so every addition carries and wraps.
constexpr std::array<image::FixupBases, 2> wrappingBases{{
    {0xfffffffd, 0xffffff01, 0x80000001, 0xfffffff1},
    {0xffffffff, 0x00000001, 0xfffe0003, 0x7fffffff},
}};

// Negation is modulo 2^32, so adding the negated base undoes adding the base: 0xfffffffd negates
// to 3.
image::FixupBases negated(const image::FixupBases& b) {
    return {0u - b.serviceTable, 0u - b.constData, 0u - b.varData, 0u - b.codeData};
}

// The kind is the fixup entry's low three bits, indexed in the order serviceTable, constData,
// varData, codeData.
std::uint32_t baseOfKind(std::uint32_t kind, const image::FixupBases& b) {
    const std::uint32_t byKind[4] = {b.serviceTable, b.constData, b.varData, b.codeData};
    return byKind[kind];
}

// The input's first 16 bytes are the header's reserved run, which the reader copies without looking.
image::FixupBases basesFromInput(std::span<const std::uint8_t> bytes) {
    using image::imageBytes::loadU32;
    // Reads the four bases at offsets 0, 4, 8 and 12 of the input.
    return {loadU32(bytes, 0), loadU32(bytes, 4), loadU32(bytes, 8), loadU32(bytes, 12)};
}

// Overlapping places make one addition's carry feed the next, so undoing is only exact without them.
bool placesOverlap(const image::ProgramImage& program) {
    // A place is the entry shifted right by three; two places less than four bytes apart share
    // bytes, as 8 and 10 do.
    for (const image::Section& section : program.sections) {
        std::vector<std::uint32_t> places;
        for (std::uint32_t entry : section.fixups) places.push_back(entry >> 3);
        // After sorting, checking neighbours is enough, and a repeated place gives a difference of
        // 0, which counts as overlap.
        std::ranges::sort(places);
        for (std::size_t i = 1; i < places.size(); ++i)
            if (places[i] - places[i - 1] < 4) return true;
    }
    return false;
}

void checkListing(const image::ProgramImage& program, const image::RelocGroups& groups,
                  const image::LoadedSections& loaded) {
    // The listing must match loading exactly: one entry per fixup, one per reloc place, and each
    // value equal to the loaded word at its offset.
    auto listing = image::listFixups(program, groups);
    requireHolds(listing.has_value(), "listing succeeds where loading did");
    std::size_t fixupCount = 0, placeCount = 0;
    for (const image::Section& section : program.sections) fixupCount += section.fixups.size();
    for (const auto& group : groups.groups) placeCount += group.size();
    requireHolds(listing->fixups.size() == fixupCount, "the listing has every fixup");
    requireHolds(listing->relocPlaces.size() == placeCount, "the listing has every reloc place");
    for (const image::DecodedFixup& fixup : listing->fixups)
        requireHolds(image::imageBytes::loadU32(loaded.data.at(fixup.section), fixup.offset) == fixup.value,
                     "a listed fixup shows the loaded value at its place");
}

void checkApplying(const image::ProgramImage& program, const image::RelocGroups& groups,
                   const image::LoadedSections& loaded, const image::FixupBases& bases) {
    // Zero bases and no translations leave every byte as loaded.
    image::LoadedSections unchanged = loaded;
    // Empty bases and empty translations.
    requireHolds(image::applyFixups(program, groups, unchanged, {}, {}).has_value(),
                 "applying checked copies succeeds");
    requireHolds(unchanged.data == loaded.data, "zero bases change nothing");

    // Each translation sees each place of its group once.
    std::array<std::size_t, 3> calls{};
    // Each translation counts its calls and changes the value, so the counts show how often it
    // ran.
    const image::Translations counting{
        [&](std::uint32_t v) {
            ++calls[0];
            return v ^ 0x5a5a5a5a;
        },
        [&](std::uint32_t v) {
            ++calls[1];
            return ~v;
        },
        [&](std::uint32_t v) {
            ++calls[2];
            return v + 0x10001;
        },
    };
    image::LoadedSections fixed = loaded;
    requireHolds(image::applyFixups(program, groups, fixed, bases, counting).has_value(),
                 "applying checked copies succeeds");
    // The counts are checked against groups 0, 1 and 3, in that order.
    requireHolds(calls[0] == groups.groups[0].size() && calls[1] == groups.groups[1].size() &&
                     calls[2] == groups.groups[3].size(),
                 "each translation runs once per place of its group");

    // With overlapping places one addition changes bytes of the next place, so the exact checks
    // below would not hold.
    if (placesOverlap(program)) return;
    // Apart from each other, every place simply gains the base of its kind.
    image::LoadedSections exact = loaded;
    requireHolds(image::applyFixups(program, groups, exact, bases, {}).has_value(), "applying checked copies succeeds");
    for (const image::Section& section : program.sections)
        for (std::uint32_t entry : section.fixups) {
            using image::imageBytes::loadU32;
            const std::uint32_t before = loadU32(loaded.data.at(section.name), entry >> 3);
            const std::uint32_t after = loadU32(exact.data.at(section.name), entry >> 3);
            // Wraps modulo 2^32: a loaded 5 plus base 0xfffffffd gives 2.
            requireHolds(after == before + baseOfKind(entry & 7, bases), "a place gains the base of its kind");
        }

    image::LoadedSections roundTrip = loaded;
    requireHolds(image::applyFixups(program, groups, roundTrip, bases, {}).has_value() &&
                     image::applyFixups(program, groups, roundTrip, negated(bases), {}).has_value(),
                 "applying checked copies succeeds");
    // Applying the bases and then their negations must restore every loaded byte.
    requireHolds(roundTrip.data == loaded.data, "adding the negated bases undoes the fixups");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto program = image::readProgramImage(bytes);
    // A rejected image leaves nothing to load or apply.
    if (!program) return 0;
    image::RelocGroups groups;
    // If the reloc groups cannot be read, loading is still tried with no groups.
    if (auto read = program->relocGroups(); read) groups = std::move(*read);

    auto loaded = image::loadSections(*program, groups);
    if (!loaded) {
        requireHolds(!loaded.error().empty(), "loading errors carry a message");
        // Loading and listing must fail on the same images.
        requireHolds(!image::listFixups(*program, groups).has_value(), "listing fails where loading does");
        return 0;
    }
    std::uint64_t total = 0;
    for (const auto& [name, copy] : loaded->data) total += copy.size();
    // The bound holds for the sum over all sections, not for each one.
    requireHolds(total <= image::maxLoadedBytes, "loaded copies stay within the bound");

    checkListing(*program, groups, *loaded);
    // Bases come from the input's reserved run and then from both wrapping sets, so carries and
    // wrap-around are always exercised.
    checkApplying(*program, groups, *loaded, basesFromInput(bytes));
    for (const image::FixupBases& bases : wrappingBases) checkApplying(*program, groups, *loaded, bases);
    return 0;
}
