/*
 * Builds zero-padded working copies of a program image's sections and binds them. loadSections
 * copies each section into a map keyed by name and pads it to its loaded size, then runs
 * checkPlaces so every fixup entry and @reloc1 place is known to lie inside a copy. applyFixups
 * repeats those checks before its first write, adds a kind-specific base at each fixup place, then
 * passes each reloc place in the code copy through its group's translation. listFixups loads the
 * same copies and reports every place with its value before binding. A fixup entry keeps its byte
 * offset in its upper 29 bits and its kind in its low three.
 */
#include "image/fixups.h"

#include "image/image_bytes.h"

#include <algorithm>

namespace image {

using imageBytes::fits;
using imageBytes::hex;
using imageBytes::loadU32;
using imageBytes::storeU32;

namespace {

// Indexed by the 0-based reloc group in messages; index 2 is also the slot that applyFixups leaves
// without a translation.
constexpr const char* groupNames[4] = {"identifier", "DLL-command", "unused", "type"};

// Fixup entries are 4-byte words that follow the section header, so fixup 3 sits 12 bytes past the
// header's end; the sum is taken in 64 bits so a large index cannot wrap.
std::string fixupWhere(const Section& section, std::size_t index, std::uint32_t entry) {
    return "section " + section.name + " fixup " + std::to_string(index) + " (entry " + hex(entry) + ", header at " +
           hex(std::uint64_t(section.headerOffset) + sectionHeaderSize + 4 * std::uint64_t(index)) + ")";
}

// Every check applyFixups needs, against the loaded copies as they are now.
std::expected<void, std::string> checkPlaces(const ProgramImage& image, const RelocGroups& groups,
                                             const LoadedSections& loaded) {
    for (const Section& section : image.sections) {
        const auto found = loaded.data.find(section.name);
        // Sizes are checked against the padded copy, not the stored data, so a place in the
        // zero-filled tail is accepted.
        if (found == loaded.data.end()) return std::unexpected("section " + section.name + " has no loaded copy");
        const std::size_t size = found->second.size();
        for (std::size_t i = 0; i < section.fixups.size(); ++i) {
            const std::uint32_t entry = section.fixups[i];
            // Only kinds 0-3 name a FixupKind: entry 0x45 has kind 5 and is rejected.
            if ((entry & 7) > 3)
                return std::unexpected(fixupWhere(section, i, entry) + ": kind " + std::to_string(entry & 7) +
                                       " is not one of 0-3");
            // Entry 0x83 gives place 0x10 and kind 3, so bytes 0x10-0x13 must lie inside the copy.
            if (!fits(size, entry >> 3, 4))
                return std::unexpected(fixupWhere(section, i, entry) + ": place " + hex(entry >> 3) +
                                       " + 4 passes the loaded size " + hex(size));
        }
    }

    // A missing code section is an error only when some group actually holds a place, which is why
    // the test sits inside the loop.
    const auto code = loaded.data.find("code");
    for (std::size_t g = 0; g < groups.groups.size(); ++g) {
        const auto& group = groups.groups[g];
        for (std::size_t i = 0; i < group.size(); ++i) {
            const std::string where = "@reloc1 " + std::string(groupNames[g]) + " group " + std::to_string(g + 1) +
                                      " place " + std::to_string(i) + " at code offset " + hex(group[i]);
            if (code == loaded.data.end()) return std::unexpected(where + ": the image has no code section");
            if (!fits(code->second.size(), group[i], 4))
                return std::unexpected(where + ": passes the loaded code size " + hex(code->second.size()));
        }
    }
    return {};
}

// The trailing return covers a value outside the enum; checkPlaces rejects those kinds before
// applyFixups calls this.
std::uint32_t baseOf(FixupKind kind, const FixupBases& bases) {
    switch (kind) {
    case FixupKind::serviceTable: return bases.serviceTable;
    case FixupKind::constData: return bases.constData;
    case FixupKind::varData: return bases.varData;
    case FixupKind::codeData: return bases.codeData;
    }
    return 0;
}

} // namespace

std::expected<LoadedSections, std::string> loadSections(const ProgramImage& image, const RelocGroups& groups) {
    LoadedSections loaded;
    std::uint64_t total = 0;
    for (const Section& section : image.sections) {
        total += section.loadedSize;
        // The running total is checked before this section's copy is made, so a forged loaded size
        // fails before any large allocation.
        if (total > maxLoadedBytes)
            return std::unexpected("section header at " + hex(section.headerOffset) + ": " + section.name +
                                   " loaded size " + hex(section.loadedSize) + " takes the loaded sections past " +
                                   hex(maxLoadedBytes) + " bytes");
        // Resizing to the loaded size would silently cut off the extra stored bytes, so a stored
        // size above the loaded size is refused.
        if (section.data.size() > section.loadedSize)
            return std::unexpected("section header at " + hex(section.headerOffset) + ": " + section.name +
                                   " stored size " + hex(section.data.size()) + " exceeds its loaded size " +
                                   hex(section.loadedSize));
        // Sections are found by name, so two of one name would make the binding ambiguous.
        auto [slot, added] = loaded.data.try_emplace(section.name, section.data);
        if (!added)
            return std::unexpected("section header at " + hex(section.headerOffset) + ": a second section named " +
                                   section.name);
        // Bytes past the stored data become zero.
        slot->second.resize(section.loadedSize, 0);
    }
    // On failure the partly checked map is dropped and nothing is returned to the caller.
    if (auto checked = checkPlaces(image, groups, loaded); !checked) return std::unexpected(checked.error());
    return loaded;
}

std::expected<void, std::string> applyFixups(const ProgramImage& image, const RelocGroups& groups,
                                             LoadedSections& loaded, const FixupBases& bases,
                                             const Translations& translations) {
    // Every check runs before the first store, so an error returns with loaded exactly as it was
    // passed in.
    if (auto checked = checkPlaces(image, groups, loaded); !checked) return std::unexpected(checked.error());

    for (const Section& section : image.sections) {
        // at() finds a copy here, because checkPlaces has just confirmed one exists for every
        // section.
        auto& data = loaded.data.at(section.name);
        for (std::uint32_t entry : section.fixups) {
            const std::size_t place = entry >> 3;
            const std::uint32_t base = baseOf(static_cast<FixupKind>(entry & 7), bases);
            // The addition wraps modulo 2^32: stored 0x10 with base 0x4000 becomes 0x4010. Two
            // entries naming one place each add their base.
            storeU32(data, place, loadU32(data, place) + base);
        }
    }

    // Slots follow group order; group index 2 has no translation, so it is null.
    const std::function<std::uint32_t(std::uint32_t)>* hooks[4] = {&translations.identifier, &translations.dllCommand,
                                                                   nullptr, &translations.typeTag};
    // Returning here, before the lookup of "code", lets an image with no code section bind when no
    // group has a place.
    if (std::ranges::none_of(groups.groups, [](const auto& group) { return !group.empty(); })) return {};
    auto& code = loaded.data.at("code");
    for (std::size_t g = 0; g < groups.groups.size(); ++g) {
        // An empty std::function leaves its group's places as they are.
        if (hooks[g] == nullptr || !*hooks[g]) continue;
        for (std::uint32_t place : groups.groups[g]) storeU32(code, place, (*hooks[g])(loadU32(code, place)));
    }
    return {};
}

// The values come from freshly loaded copies, so they are the stored words (or zero padding)
// before any base is added.
std::expected<FixupListing, std::string> listFixups(const ProgramImage& image, const RelocGroups& groups) {
    auto loaded = loadSections(image, groups);
    if (!loaded) return std::unexpected(loaded.error());
    FixupListing listing;
    for (const Section& section : image.sections) {
        const auto& data = loaded->data.at(section.name);
        for (std::size_t i = 0; i < section.fixups.size(); ++i) {
            const std::uint32_t entry = section.fixups[i];
            listing.fixups.push_back(
                {section.name, i, entry >> 3, static_cast<FixupKind>(entry & 7), loadU32(data, entry >> 3)});
        }
    }
    // Places were checked against the code copy by loadSections, so the lookup and reads stay
    // inside it.
    for (std::size_t g = 0; g < groups.groups.size(); ++g)
        for (std::uint32_t place : groups.groups[g])
            listing.relocPlaces.push_back({g, place, loadU32(loaded->data.at("code"), place)});
    return listing;
}

} // namespace image
