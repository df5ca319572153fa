// The window-layout blocks as stored, each described once as its fields in stored order (see
// field_io.h); the reader and the writer both run these descriptions.
#pragma once

#include <cstdint>

#include "field_io.h"
#include "window_layout.h"

namespace image {

namespace layoutFields {
// The one font block length this program knows.
inline constexpr std::uint32_t fontBlockLength = 60;

// The (kind, version) of each property block this program decodes; the version word comes first.
template <class Properties> struct BlockKind;
// Lets the reader and writer get, from the struct type alone, the type id and version word that go
// with that block.
template <> struct BlockKind<WindowProperties> { static constexpr std::uint32_t type = typeId::window, version = 6; };
template <> struct BlockKind<LabelProperties> { static constexpr std::uint32_t type = typeId::label, version = 2; };
template <> struct BlockKind<EditBoxProperties> { static constexpr std::uint32_t type = typeId::editBox, version = 2; };
template <> struct BlockKind<ButtonProperties> { static constexpr std::uint32_t type = typeId::button, version = 1; };
template <> struct BlockKind<TransparentLabelProperties> {
    static constexpr std::uint32_t type = typeId::transparentLabel, version = 1;
};
template <> struct BlockKind<TimerProperties> { static constexpr std::uint32_t type = typeId::timer, version = 1; };

// Calls visit(Properties{}) for each decoded kind in turn until one returns true.
template <class Visit> bool anyDecodedKind(Visit&& visit) {
    // Short-circuits, so the kinds are tried in this order and none after a true result is
    // visited; the result is false when none matches.
    return visit(WindowProperties{}) || visit(LabelProperties{}) || visit(EditBoxProperties{}) ||
           visit(ButtonProperties{}) || visit(TransparentLabelProperties{}) || visit(TimerProperties{});
}
} // namespace layoutFields

// Follows the LOGFONTA layout: five 32-bit ints, eight bytes and a 32-byte face name, 20 + 8 + 32
// = 60 bytes.
template <class Io, model<FontBlock> F> constexpr void fields(Io& io, F& f) {
    io.i32("font height", f.height);
    io.i32("font width", f.width);
    io.i32("font escapement", f.escapement);
    io.i32("font orientation", f.orientation);
    io.i32("font weight", f.weight);
    io.u8("font italic", f.italic);
    io.u8("font underline", f.underline);
    io.u8("font strike-out", f.strikeOut);
    io.u8("font character set", f.charSet);
    io.u8("font output precision", f.outPrecision);
    io.u8("font clip precision", f.clipPrecision);
    io.u8("font quality", f.quality);
    io.u8("font pitch and family", f.pitchAndFamily);
    io.bytes("font face name", f.faceName);
}
// Resizing or adding a field breaks the build here rather than misreading stored fonts.
static_assert(storedSize<FontBlock>() == layoutFields::fontBlockLength);

template <class Io, model<WindowProperties> P> void fields(Io& io, P& p) {
    io.u32("style code 1", p.styleCode1);
    io.u32("style code 2", p.styleCode2);
    io.u32("background colour", p.background);
    // Style codes 3 through 21 are handled as one run of 19 words.
    io.u32s("style code", p.styleCodes3to21);
    io.text("caption", p.caption);
    io.u32("trailer", p.trailer);
}

template <class Io, model<LabelProperties> P> void fields(Io& io, P& p) {
    io.u32s("code", p.codes1);
    io.u32s("colour", p.colours1);
    io.u32("code", p.code2);
    io.u32("background colour", p.background);
    io.u32s("code", p.codes3);
    io.u32s("colour", p.colours2);
    io.u32s("code", p.codes4);
    // The font comes after a length word; an absent font stores length 0, a present one stores the
    // 60-byte block.
    io.optionalBlock("font block length", layoutFields::fontBlockLength, p.font);
    io.u32("text colour", p.textColour);
    io.text("text", p.text);
    io.u32s("trailer", p.trailer);
}

template <class Io, model<EditBoxProperties> P> void fields(Io& io, P& p) {
    io.u32("code", p.code1);
    io.u32("text colour", p.textColour);
    io.u32("background colour", p.background);
    io.u32s("code", p.codes2);
    // This is a 16-bit field, so dropping it would shift every later field of the block by 2
    // bytes.
    io.u16("password character", p.passwordChar);
    io.u32s("code", p.codes3);
    io.optionalBlock("font block length", layoutFields::fontBlockLength, p.font);
    io.text("text", p.text);
    io.u32s("trailer", p.trailer);
}

template <class Io, model<ButtonProperties> P> void fields(Io& io, P& p) {
    io.u32s("code", p.codes);
    io.optionalBlock("font block length", layoutFields::fontBlockLength, p.font);
    io.text("caption", p.caption);
}

template <class Io, model<TransparentLabelProperties> P> void fields(Io& io, P& p) {
    io.u32s("code", p.codes);
    io.text("caption", p.caption);
}

// A timer block holds only its interval word.
template <class Io, model<TimerProperties> P> void fields(Io& io, P& p) { io.u32("interval", p.interval); }

template <class Io, model<Binding> B> constexpr void fields(Io& io, B& b) {
    io.u32("binding event", b.event);
    io.u32("binding handler offset", b.handler);
}

// A unit record after its size word, up to its property block.
template <class Io, model<UnitRecord> U> void fields(Io& io, U& u) {
    io.u32("type id", u.typeId);
    io.bytes("reserved run after the type id", u.reserved.afterTypeId);
    // Name, remark and tag are handled with cString, while the property blocks handle their texts
    // with text.
    io.cString("name", u.name);
    io.cString("remark", u.remark);
    io.u32("reserved word after the remark", u.reserved.afterRemark);
    io.i32("left", u.left);
    io.i32("top", u.top);
    io.i32("width", u.width);
    io.i32("height", u.height);
    io.u32s("reserved word after the geometry", u.reserved.afterGeometry);
    // List and block each carry their own length ahead of their bytes; block defaults to four zero
    // bytes.
    io.lengthAndBytes("list", u.list);
    io.lengthAndBytes("block", u.block);
    io.cString("tag", u.tag);
    io.u32("reserved word after the tag", u.reserved.afterTag);
    io.u32("flags", u.flags);
    io.u32("tab index", u.tabIndex);
    // A count comes first, then that many 8-byte event and handler pairs.
    io.counted("binding count", "bindings", storedSize<Binding>(), u.bindings);
    // This run closes the part of the record that comes before the property block, which these
    // fields leave out.
    io.bytes("reserved run after the bindings", u.reserved.afterBindings);
}

} // namespace image
