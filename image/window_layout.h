// The decoded window-layout data: windows, their unit records and the property block of each
// kind. Texts are GBK bytes as stored; codes whose meaning the program does not use are kept as
// read so that a layout can be written back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace image {

inline constexpr std::uint32_t defaultColour = 0xff000000; // the default colour of its place

// Type ids: library number << 16 | kind number.
namespace typeId {
inline constexpr std::uint32_t window = 0x10001;
inline constexpr std::uint32_t editBox = 0x10005;
inline constexpr std::uint32_t label = 0x1000a;
inline constexpr std::uint32_t button = 0x1000b;
inline constexpr std::uint32_t spinner = 0x1001e;
inline constexpr std::uint32_t timer = 0x10020;
inline constexpr std::uint32_t transparentLabel = 0x20005;
} // namespace typeId

namespace unitFlag {
inline constexpr std::uint32_t visible = 1;
inline constexpr std::uint32_t disabled = 2;
inline constexpr std::uint32_t tabStop = 4;
} // namespace unitFlag

// A LOGFONTA as stored after its 32-bit length word (60).
struct FontBlock {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 400;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 3;
    std::uint8_t clipPrecision = 2;
    std::uint8_t quality = 1;
    std::uint8_t pitchAndFamily = 2;
    std::array<std::uint8_t, 32> faceName{}; // ends at its first NUL; the rest is not significant

    std::string face() const;
    static std::array<std::uint8_t, 32> faceFrom(std::string_view name);
    friend bool operator==(const FontBlock&, const FontBlock&) = default;
};

struct WindowProperties { // version 6
    std::uint32_t styleCode1 = 2;
    std::uint32_t styleCode2 = 1;
    std::uint32_t background = defaultColour;
    std::array<std::uint32_t, 19> styleCodes3to21{0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1};
    std::string caption;
    std::uint32_t trailer = 0;
    friend bool operator==(const WindowProperties&, const WindowProperties&) = default;
};

struct LabelProperties { // version 2
    std::array<std::uint32_t, 3> codes1{0, 8, 0};
    std::array<std::uint32_t, 3> colours1{0x808080, 0xffffff, 0x808080};
    std::uint32_t code2 = 0;
    std::uint32_t background = defaultColour;
    std::array<std::uint32_t, 2> codes3{1, 0};
    std::array<std::uint32_t, 3> colours2{0x808080, 0xffffff, 0x808080};
    std::array<std::uint32_t, 3> codes4{1, 1, 0};
    std::optional<FontBlock> font;
    std::uint32_t textColour = 0;
    std::string text;
    std::array<std::uint32_t, 2> trailer{0, 0};
    friend bool operator==(const LabelProperties&, const LabelProperties&) = default;
};

struct EditBoxProperties { // version 2
    std::uint32_t code1 = 1;
    std::uint32_t textColour = 0;
    std::uint32_t background = 0xffffff;
    std::array<std::uint32_t, 6> codes2{1, 0, 0, 0, 1, 0};
    std::uint16_t passwordChar = '*';
    std::array<std::uint32_t, 6> codes3{0, 0, 0, 100, 0, 0};
    std::optional<FontBlock> font;
    std::string text;
    std::array<std::uint32_t, 2> trailer{0, 0};
    friend bool operator==(const EditBoxProperties&, const EditBoxProperties&) = default;
};

struct ButtonProperties { // version 1
    std::array<std::uint32_t, 4> codes{0, 1, 1, 0};
    std::optional<FontBlock> font; // absent: font block length 0, the default font
    std::string caption;
    friend bool operator==(const ButtonProperties&, const ButtonProperties&) = default;
};

struct TransparentLabelProperties { // version 1
    std::array<std::uint32_t, 6> codes{0, 0, 0, 1, 0, 0};
    std::string caption;
    friend bool operator==(const TransparentLabelProperties&, const TransparentLabelProperties&) = default;
};

struct TimerProperties { // version 1
    std::uint32_t interval = 0;
    friend bool operator==(const TimerProperties&, const TimerProperties&) = default;
};

// A block of a version this program does not decode, carried over as it stands.
struct RawProperties {
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const RawProperties&, const RawProperties&) = default;
};

// monostate: the record ends after its reserved run; every property has its default.
using PropertyBlock = std::variant<std::monostate, WindowProperties, LabelProperties, EditBoxProperties,
                                   ButtonProperties, TransparentLabelProperties, TimerProperties, RawProperties>;

struct Binding {
    std::uint32_t event = 0;
    std::uint32_t handler = 0; // code offset
    friend bool operator==(const Binding&, const Binding&) = default;
};

// The reserved runs of a unit record, in record order. They are zero in every layout this program
// writes; whatever else a layout holds there is kept so that it is written back unchanged.
struct UnitReserved {
    std::array<std::uint8_t, 20> afterTypeId{};
    std::uint32_t afterRemark = 0;
    std::array<std::uint32_t, 2> afterGeometry{};
    std::uint32_t afterTag = 0;
    std::array<std::uint8_t, 20> afterBindings{};
    friend bool operator==(const UnitReserved&, const UnitReserved&) = default;
};

struct UnitRecord {
    std::uint32_t unitId = 0;
    std::uint32_t typeId = 0;
    std::string name; // GBK
    std::string remark;
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> list;
    std::vector<std::uint8_t> block{0, 0, 0, 0};
    std::string tag;
    std::uint32_t flags = 0;
    std::uint32_t tabIndex = 0;
    std::vector<Binding> bindings;
    PropertyBlock properties;
    UnitReserved reserved;
    friend bool operator==(const UnitRecord&, const UnitRecord&) = default;
};

struct Window {
    std::uint32_t windowId = 0;
    std::uint32_t secondValue = 0;
    std::array<std::uint32_t, 4> headerWords{};
    std::vector<UnitRecord> units; // units[0] is the window's own record
    friend bool operator==(const Window&, const Window&) = default;

    const UnitRecord& self() const { return units.front(); }
    const UnitRecord* find(std::uint32_t unitId) const;
};

const Window* findWindow(const std::vector<Window>& windows, std::uint32_t windowId);

} // namespace image
