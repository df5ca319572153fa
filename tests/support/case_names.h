// Names for parameterised cases, made from what a case holds, so that test names read as what
// they test and stay the same from build to build.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testing_support {

// Letters and digits stay; a minus sign reads "minus", a byte above 0x7F "x" and its hex digits,
// a null text "null", an empty one "empty"; every other run of characters becomes one underscore.
inline std::string identifier(std::string_view text) {
    if (text.empty()) return "empty";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            out += static_cast<char>(c);
        else if (c == '-')
            out += "minus";
        else if (c > 0x7F)
            out += std::string("x") + "0123456789ABCDEF"[c >> 4] + "0123456789ABCDEF"[c & 15];
        else if (out.empty() || out.back() != '_')
            out += '_';
    }
    if (out.back() == '_') out.pop_back();
    if (!out.empty() && out.front() == '_') out.erase(0, 1);
    return out.empty() ? "blank" : out;
}

inline std::string identifier(const char* text) { return text ? identifier(std::string_view(text)) : "null"; }

// A name generator for INSTANTIATE_TEST_SUITE_P from a function of the case.
template <typename Describe> auto namedBy(Describe describe) {
    return [describe](const auto& info) { return describe(info.param); };
}

// The same, led by the case's index, for tables whose cases may describe alike ("//./COM3" and
// "\\\\.\\COM3").
template <typename Describe> auto indexedBy(Describe describe) {
    return [describe](const auto& info) { return std::to_string(info.index) + "_" + describe(info.param); };
}

// For cases that carry a `name` member.
inline constexpr auto byName = [](const auto& info) { return std::string(info.param.name); };

} // namespace testing_support
