#include "image_source.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "image/image_bytes.h"

namespace inspector {
namespace {

template <typename T>
bool load(std::span<const std::uint8_t> bytes, std::uint64_t offset, T& value) {
    if (offset > bytes.size() || sizeof(T) > bytes.size() - offset) return false;
    std::memcpy(&value, bytes.data() + offset, sizeof(T)); // ELF fields are little-endian on this host
    return true;
}

using image::imageBytes::hex;

} // namespace

std::expected<std::span<const std::uint8_t>, std::string> findImage(std::span<const std::uint8_t> file) {
    static constexpr std::uint8_t elfMagic[4] = {0x7f, 'E', 'L', 'F'};
    if (file.size() < 4 || std::memcmp(file.data(), elfMagic, 4) != 0) return file;
    if (file.size() < 0x40 || file[4] != 2 || file[5] != 1)
        return std::unexpected(std::string("ELF header: only 64-bit little-endian executables are read"));

    std::uint64_t sectionTable = 0;
    std::uint16_t entrySize = 0, count = 0, namesIndex = 0;
    load(file, 0x28, sectionTable);
    load(file, 0x3A, entrySize);
    load(file, 0x3C, count);
    load(file, 0x3E, namesIndex);
    if (entrySize < 0x40) return std::unexpected("ELF header at 0x3a: section entry size " + hex(entrySize) + " too small");
    auto sectionField = [&](std::uint16_t index, std::uint64_t field, auto& value) -> bool {
        return load(file, sectionTable + std::uint64_t{index} * entrySize + field, value);
    };
    std::uint64_t namesOffset = 0, namesSize = 0;
    if (namesIndex >= count || !sectionField(namesIndex, 0x18, namesOffset) || !sectionField(namesIndex, 0x20, namesSize) ||
        namesOffset > file.size() || namesSize > file.size() - namesOffset)
        return std::unexpected("ELF section names (section " + std::to_string(namesIndex) + ") lie outside the file");
    const std::string_view names(reinterpret_cast<const char*>(file.data() + namesOffset), namesSize);

    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint32_t nameAt = 0;
        std::uint64_t offset = 0, size = 0;
        if (!sectionField(i, 0, nameAt) || !sectionField(i, 0x18, offset) || !sectionField(i, 0x20, size))
            return std::unexpected("ELF section header " + std::to_string(i) + " at " +
                                   hex(sectionTable + std::uint64_t{i} * entrySize) + " lies outside the file");
        if (nameAt >= names.size()) continue;
        const auto name = names.substr(nameAt, names.find('\0', nameAt) - nameAt);
        if (name != imageSectionName) continue;
        if (offset > file.size() || size > file.size() - offset)
            return std::unexpected("ELF section " + std::string(name) + " at " + hex(offset) + " runs past the file");
        return file.subspan(offset, size);
    }
    return std::unexpected(std::string("the executable carries no ") + imageSectionName + " section");
}

} // namespace inspector
