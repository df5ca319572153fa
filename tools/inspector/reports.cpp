/*
 * Each report turns the image bytes into a ProgramImage with readProgramImage and writes one line
 * per item to the given stream; a read error is returned as it stands and nothing is written. The
 * dll, fixup and form reports also build a second table from the program (command names,
 * relocation groups with their fixup listing, or window layouts from the "form" section), and that
 * table must succeed before any line is written. verify skips the parsed program and hands the raw
 * bytes to checkProgram. The helpers in the anonymous namespace turn GBK text, type ids, unit
 * flags, colours and property variants into the words the form listing shows.
 */
#include "reports.h"

#include <cstdio>
#include <variant>

#include "image/fixups.h"
#include "image/gbk_text.h"
#include "image/image_bytes.h"
#include "image/program_image.h"
#include "image/program_check.h"
#include "image/window_layout_reader.h"

namespace inspector {
namespace {

using image::imageBytes::hex;

// GBK as UTF-8 for the terminal; bytes without a GBK reading are shown escaped.
std::string shown(const std::string& gbk) {
    // When the whole string converts, the UTF-8 text is returned; otherwise every byte is escaped
    // on its own, so valid GBK pairs next to one bad byte are escaped as well. For example, 0x41
    // 0xff gives "A\xff".
    if (auto utf8 = image::gbkToUtf8(gbk)) return *utf8;
    std::string escaped;
    for (unsigned char c : gbk) {
        // Room for "\xNN" and its terminator, the longest thing written.
        char b[8];
        std::snprintf(b, sizeof b, c < 0x80 && c >= 0x20 ? "%c" : "\\x%02x", c);
        escaped += b;
    }
    return escaped;
}

// Type ids not named here print "unknown kind"; listForms shows the hex id next to it, so no id is
// lost.
const char* kindName(std::uint32_t typeId) {
    switch (typeId) {
    case image::typeId::window: return "window";
    case image::typeId::editBox: return "edit box";
    case image::typeId::label: return "label";
    case image::typeId::button: return "button";
    case image::typeId::spinner: return "spinner";
    case image::typeId::timer: return "timer";
    case image::typeId::transparentLabel: return "transparent label";
    }
    return "unknown kind";
}

// Named bits are joined with "+", in this order: visible, disabled, tab-stop.
std::string flagText(std::uint32_t flags) {
    std::string text;
    auto add = [&](const char* word) { text += (text.empty() ? "" : "+") + std::string(word); };
    if (flags & image::unitFlag::visible) add("visible");
    if (flags & image::unitFlag::disabled) add("disabled");
    if (flags & image::unitFlag::tabStop) add("tab-stop");
    // Every bit above the low three is shown together as one hex number, so a flags value of 0x0c
    // gives the name of bit 0x4 followed by "+" and hex(0x8).
    if (flags & ~7u) add(hex(flags & ~7u).c_str());
    // A flags value of zero prints "none" instead of an empty field.
    return text.empty() ? "none" : text;
}

std::string fontText(const std::optional<image::FontBlock>& font) {
    if (!font) return "default font";
    return "font \"" + shown(font->face()) + "\" height " + std::to_string(font->height) + " weight " +
           std::to_string(font->weight);
}

// Only the library's defaultColour sentinel prints as "default"; every other value is shown in
// hex.
std::string colour(std::uint32_t c) { return c == image::defaultColour ? "default" : hex(c); }

std::string propertiesText(const image::PropertyBlock& block) {
    return std::visit(
        [](const auto& p) -> std::string {
            using P = std::decay_t<decltype(p)>;
            // One branch per alternative of PropertyBlock; the final else takes every alternative
            // not named, and each of those must have a `bytes` member, since only its size is
            // printed.
            if constexpr (std::is_same_v<P, std::monostate>)
                return "no properties (defaults)";
            else if constexpr (std::is_same_v<P, image::WindowProperties>)
                return "caption \"" + shown(p.caption) + "\", background " + colour(p.background);
            else if constexpr (std::is_same_v<P, image::LabelProperties>)
                return "text \"" + shown(p.text) + "\", " + fontText(p.font) + ", colour " + colour(p.textColour) +
                       " on " + colour(p.background);
            else if constexpr (std::is_same_v<P, image::EditBoxProperties>)
                return "text \"" + shown(p.text) + "\", " + fontText(p.font) + ", colour " + colour(p.textColour) +
                       " on " + colour(p.background);
            else if constexpr (std::is_same_v<P, image::ButtonProperties>)
                return "caption \"" + shown(p.caption) + "\", " + fontText(p.font);
            else if constexpr (std::is_same_v<P, image::TransparentLabelProperties>)
                return "caption \"" + shown(p.caption) + "\"";
            else if constexpr (std::is_same_v<P, image::TimerProperties>)
                return "interval " + std::to_string(p.interval) + " ms";
            else
                return "undecoded block of " + std::to_string(p.bytes.size()) + " bytes";
        },
        block);
}

std::expected<image::ProgramImage, std::string> read(std::span<const std::uint8_t> bytes) {
    return image::readProgramImage(bytes);
}

} // namespace

std::expected<void, std::string> listSections(std::span<const std::uint8_t> bytes, std::ostream& out) {
    auto program = read(bytes);
    if (!program) return std::unexpected(program.error());
    // A section with no stored data shows "stored" as 0 and its data offset as image::noOffset, so
    // its loaded size is the only size it has.
    for (const auto& s : program->sections)
        out << s.name << " header " << hex(s.headerOffset) << " flags " << hex(s.flags) << " loaded "
            << hex(s.loadedSize) << " stored " << hex(s.hasStoredData ? s.data.size() : 0) << " data "
            << hex(s.hasStoredData ? s.dataOffset : image::noOffset) << " fixups " << hex(s.fixups.size()) << '\n';
    return {};
}

std::expected<void, std::string> listLibraries(std::span<const std::uint8_t> bytes, std::ostream& out) {
    auto program = read(bytes);
    if (!program) return std::unexpected(program.error());
    // Libraries are numbered from 1; the DLL commands below are numbered from 0.
    int number = 1;
    for (const auto& l : program->libraries)
        out << number++ << ' ' << l.name << ' ' << l.major << '.' << l.minor << ' ' << l.identifier << " \""
            << shown(l.description) << "\"\n";
    return {};
}

std::expected<void, std::string> listDllCommands(std::span<const std::uint8_t> bytes, std::ostream& out) {
    auto program = read(bytes);
    if (!program) return std::unexpected(program.error());
    auto names = program->dllCommandNames();
    if (!names) return std::unexpected(names.error());
    for (std::size_t i = 0; i < names->size(); ++i)
        out << i << ' ' << (*names)[i].library << ' ' << (*names)[i].function << '\n';
    return {};
}

std::expected<void, std::string> listFixups(std::span<const std::uint8_t> bytes, std::ostream& out) {
    auto program = read(bytes);
    if (!program) return std::unexpected(program.error());
    auto groups = program->relocGroups();
    if (!groups) return std::unexpected(groups.error());
    auto listing = image::listFixups(*program, *groups);
    if (!listing) return std::unexpected(listing.error());
    // The names follow kind values 0 to 3 in that order.
    static const char* kinds[] = {"service-table", "const", "var", "code"};
    for (const auto& f : listing->fixups)
        out << f.section << ' ' << hex(f.offset) << " kind " << static_cast<int>(f.kind) << " ("
            << kinds[static_cast<int>(f.kind)] << ") value " << hex(f.value) << '\n';
    // The group is printed one-based, while its name is looked up zero-based: group 0 prints
    // "group 1 (identifier)".
    static const char* group[] = {"identifier", "dll-command", "unused", "type"};
    for (const auto& p : listing->relocPlaces)
        out << "@reloc1 group " << p.group + 1 << " (" << group[p.group] << ") code " << hex(p.codeOffset) << " value "
            << hex(p.value) << '\n';
    return {};
}

std::expected<void, std::string> listForms(std::span<const std::uint8_t> bytes, std::ostream& out) {
    auto program = read(bytes);
    if (!program) return std::unexpected(program.error());
    const auto* form = program->findSection("form");
    // A program image without a form section is an error for this command, so it exits 1.
    if (!form) return std::unexpected(std::string("the image has no form section"));
    auto windows = image::readWindowLayouts(form->data);
    // The layout error is prefixed with the section's data offset, so the message points into the
    // file and not just into the section.
    if (!windows) return std::unexpected("form section at " + hex(form->dataOffset) + ": " + windows.error());
    for (const auto& w : *windows) {
        out << "window " << hex(w.windowId) << '\n';
        for (const auto& u : w.units) {
            out << "  " << hex(u.unitId) << ' ' << kindName(u.typeId) << " (" << hex(u.typeId) << ") \""
                << shown(u.name) << "\" at " << u.left << ',' << u.top << ' ' << u.width << 'x' << u.height << ' '
                << flagText(u.flags);
            // Event bindings stay on the unit's line, each as event number, arrow and hex handler.
            for (const auto& b : u.bindings) out << " event " << b.event << "->" << hex(b.handler);
            out << "\n    " << propertiesText(u.properties) << '\n';
        }
    }
    return {};
}

std::expected<void, std::string> verify(std::span<const std::uint8_t> bytes) {
    // The runtime's loader runs this same check before it binds the routines to the executable.
    auto checked = image::checkProgram(bytes, 0);
    if (!checked) return std::unexpected(checked.error());
    return {};
}

} // namespace inspector
