// The settings text rules: what the reader finds, which bytes it refuses, and how the editor changes
// one entry while every other byte stays.
#include "platform/settings_text.h"

#include "support/case_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::findSetting;

// One row of the lookup table. A `value` of `std::nullopt` means the reader must find no entry,
// which is a different result from finding an entry whose value is the empty string.
struct FindCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> value;
};
// GoogleTest prints a parameter with this when it reports a failure, so a failing row shows its
// case name rather than its raw text bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class Reading : public ::testing::TestWithParam<FindCase> {};

// The whole optional is compared, so "absent" and "present but empty" cannot pass for each other.
// Streaming `c.text` shows the input when the check fails.
TEST_P(Reading, FindsTheEntryTheRulesName) {
    const auto& c = GetParam();
    EXPECT_EQ(findSetting(c.text, c.section, c.key), c.value) << c.text;
}

// The table covers these rules. Sections and keys match without regard to case, and blanks around
// names and values are trimmed. CR LF ends a line, and a line whose first non-blank byte is `;` or
// `#` is a comment, but a `;` later in the line stays in the value. The first match wins, even
// across repeated sections. The value runs from the first `=`. Entries before any header, or after
// an unclosed `[Ports` header, belong to no section.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reading,
    ::testing::Values(
        FindCase{"plain", "[Ports]\nCOM3=/dev/ttyUSB0\n", "Ports", "COM3", "/dev/ttyUSB0"},
        FindCase{"byte_order_mark_before_first_section", "\xEF\xBB\xBF[Ports]\nCOM3=/dev/ttyUSB0\n", "Ports", "COM3",
                 "/dev/ttyUSB0"},
        FindCase{"byte_order_mark_only_at_the_start", "[A]\nx=1\n\xEF\xBB\xBF[Ports]\nCOM3=/dev/a\n", "Ports", "COM3",
                 std::nullopt},
        FindCase{"lower_case_section_and_key", "[ports]\ncom3=/dev/ttyUSB0\n", "Ports", "COM3", "/dev/ttyUSB0"},
        FindCase{"mixed_case_lookup", "[PORTS]\nCoM3=/dev/a\n", "ports", "com3", "/dev/a"},
        FindCase{"blanks_around_everything", "  [ Ports ]  \n\t COM3 \t=\t /dev/a \t\n", "Ports", "COM3", "/dev/a"},
        FindCase{"crlf_line_ends", "[Ports]\r\nCOM3=/dev/a\r\nCOM4=/dev/b\r\n", "Ports", "COM3", "/dev/a"},
        FindCase{"semicolon_comment_line", "[Ports]\n;COM3=/dev/a\nCOM3=/dev/b\n", "Ports", "COM3", "/dev/b"},
        FindCase{"hash_comment_line", "[Ports]\n  # COM3=/dev/a\n", "Ports", "COM3", std::nullopt},
        FindCase{"inline_semicolon_is_part_of_the_value", "[Ports]\nCOM3=/dev/pts/0 ; the scoreboard\n", "Ports",
                 "COM3", "/dev/pts/0 ; the scoreboard"},
        FindCase{"first_of_duplicate_keys_wins", "[Ports]\nCOM3=/dev/a\ncom3=/dev/b\n", "Ports", "COM3", "/dev/a"},
        FindCase{"repeated_section_is_searched_too", "[Ports]\nCOM1=/x\n[Keys]\nF1=a\n[Ports]\nCOM3=/dev/c\n", "Ports",
                 "COM3", "/dev/c"},
        FindCase{"same_key_in_another_section", "[Other]\nCOM3=/dev/wrong\n[Ports]\nCOM4=/x\n", "Ports", "COM3",
                 std::nullopt},
        FindCase{"unclosed_header_ends_the_section", "[Ports]\nCOM1=/x\n[Ports\nCOM3=/dev/a\n", "Ports", "COM3",
                 std::nullopt},
        FindCase{"entry_before_any_section", "COM3=/dev/a\n[Ports]\n", "Ports", "COM3", std::nullopt},
        FindCase{"empty_value", "[Ports]\nCOM3=\n", "Ports", "COM3", ""},
        FindCase{"value_with_equals_sign", "[Install]\nPath=/opt/a=b\n", "Install", "Path", "/opt/a=b"},
        FindCase{"last_line_without_line_end", "[Install]\nPath=/opt/k", "Install", "Path", "/opt/k"},
        FindCase{"line_without_equals_is_ignored", "[Ports]\nCOM3\nCOM3=/dev/a\n", "Ports", "COM3", "/dev/a"}),
    testing_support::byName);

// The names of a section's entries, as the key table needs them to tell an entry it cannot use.
TEST(Reading, ListsTheKeysOfEveryEntryOfTheSection) {
    // This text holds a lower-case header, a comment, a line with no `=`, an entry of another
    // section, and an unclosed `[Keys` header whose `Lost` entry must not be listed. It ends with
    // a padded ` [ Keys ] ` header with CR LF line ends, whose ` Gamerest ` key must come back
    // trimmed.
    const std::string text = "[keys]\nGameReset=G\n; Settings=F6\nnot an entry\n[Ports]\nCOM3=/dev/a\n"
                             "[Keys\nLost=1\n[ Keys ]\r\n Gamerest = F7 \r\nGameReset=H\n";
    // Keys come back in file order, trimmed but keeping their spelling. Both sections named Keys
    // are listed, and duplicates are kept: `GameReset` appears twice, unlike `findSetting`, which
    // stops at the first match.
    EXPECT_EQ(platform::settingKeys(text, "Keys"), (std::vector<std::string>{"GameReset", "Gamerest", "GameReset"}));
    // A section that does not exist yields an empty list, not an error.
    EXPECT_EQ(platform::settingKeys(text, "Install"), std::vector<std::string>{});
}

// A raw byte string and whether the settings reader should take it as text.
struct TextCase {
    const char* name;
    std::string bytes;
    bool accepted;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class Acceptance : public ::testing::TestWithParam<TextCase> {};

// The checker and the parser must agree on every input. On failure the refusal message is printed.
TEST_P(Acceptance, OnlyTextWithinTheLimitIsRead) {
    const auto& c = GetParam();
    const auto problem = platform::settingsTextProblem(c.bytes);
    EXPECT_EQ(!problem.has_value(), c.accepted) << problem.value_or("");
    EXPECT_EQ(platform::settingsFromBytes(c.bytes).has_value(), c.accepted);
}

// The accepted rows are empty input, CR LF with tabs, multi-byte UTF-8 after a byte order mark,
// and exactly `settingsSizeLimit` bytes. The refused rows are one byte more than the limit, NUL,
// escape, DEL, and a CR not followed by LF, including a CR as the final byte. The NUL row gives
// its length explicitly because the literal would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, Acceptance,
    ::testing::Values(TextCase{"empty", "", true}, TextCase{"crlf_and_tabs", "[A]\r\n\tx=1\r\n", true},
                      TextCase{"utf8_and_bom", "\xEF\xBB\xBF[Keys]\nF1=\xE6\x8C\x89\xE9\x92\xAE\n", true},
                      TextCase{"exactly_the_limit", std::string(platform::settingsSizeLimit, 'x'), true},
                      TextCase{"one_byte_past_the_limit", std::string(platform::settingsSizeLimit + 1, 'x'), false},
                      TextCase{"nul_byte", std::string("[A]\nx=1\0\n", 9), false},
                      TextCase{"escape_byte", "[A]\nx=\x1b[31m\n", false},
                      TextCase{"lone_carriage_return", "[A]\rx=1\n", false},
                      TextCase{"carriage_return_at_the_end", "[A]\nx=1\r", false},
                      TextCase{"delete_byte", "[A]\nx=\x7f\n", false}),
    testing_support::byName);

// Offsets count from zero: `"[A]\nx=1"` takes offsets 0 to 6, so the NUL sits at 7. The length 8
// is passed so that the NUL is kept in the string.
TEST(Acceptance, TheRefusalNamesTheOffset) {
    EXPECT_EQ(platform::settingsTextProblem(std::string("[A]\nx=1\0", 8)), "not text: a NUL byte at offset 7");
}

// Selects which editor a row calls: `withSetting` or `withoutSetting`.
enum class Op { set, remove };

// `after` holds the exact expected bytes. `value` is ignored for `Op::remove` rows.
struct EditCase {
    const char* name;
    std::string before;
    Op op;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class Editing : public ::testing::TestWithParam<EditCase> {};

// Each row checks the exact output bytes and also reads the edited text back, so an edit cannot
// leave text that the reader interprets differently. `withSetting` returns a result that can carry
// an error, while `withoutSetting` returns plain text.
TEST_P(Editing, ChangesOnlyTheEntryAskedFor) {
    const auto& c = GetParam();
    if (c.op == Op::set) {
        const auto after = platform::withSetting(c.before, c.section, c.key, c.value);
        // Asserting first stops the test before `*after` is dereferenced on an error result.
        ASSERT_TRUE(after.has_value()) << after.error();
        EXPECT_EQ(*after, c.after);
        EXPECT_EQ(findSetting(*after, c.section, c.key), c.value);
    } else {
        const auto after = platform::withoutSetting(c.before, c.section, c.key);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(findSetting(after, c.section, c.key), std::nullopt);
    }
}

// This file mixes comment lines, blank lines, spaces around `=` and an entry no code asks for, so
// each edit shows that all of these bytes survive.
const std::string richFile = "; settings\n"
                             "[Install]\n"
                             "Path=/opt/korvane\n"
                             "\n"
                             "[Ports]\n"
                             "# the scoreboard\n"
                             "COM1 = /dev/ttyUSB0\n"
                             "Unknown=keep me\n"
                             "\n"
                             "[Keys]\n"
                             "F1=x\n";

// The table covers these rules. A new key goes after the section's last entry, ahead of the blank
// line, or straight after the header if there are no entries. A replacement keeps the key's
// spelling, the spacing before the value and the trailing blanks. A missing section is appended
// after one blank line, with CR LF used in a CR LF file. Only the first duplicate is changed. A
// removal deletes every matching line, with its line end, in each same-named section.
INSTANTIATE_TEST_SUITE_P(
    Cases, Editing,
    ::testing::Values(
        EditCase{"missing_file_gets_the_section", "", Op::set, "Ports", "COM3", "/dev/pts/4",
                 "[Ports]\nCOM3=/dev/pts/4\n"},
        EditCase{"new_key_goes_after_the_sections_last_entry", richFile, Op::set, "Ports", "COM3", "/dev/pts/4",
                 "; settings\n[Install]\nPath=/opt/korvane\n\n[Ports]\n# the scoreboard\nCOM1 = /dev/ttyUSB0\n"
                 "Unknown=keep me\nCOM3=/dev/pts/4\n\n[Keys]\nF1=x\n"},
        EditCase{"value_replaced_in_place_keeping_its_spacing", richFile, Op::set, "ports", "com1", "/dev/pts/4",
                 "; settings\n[Install]\nPath=/opt/korvane\n\n[Ports]\n# the scoreboard\nCOM1 = /dev/pts/4\n"
                 "Unknown=keep me\n\n[Keys]\nF1=x\n"},
        EditCase{"missing_section_appended_after_a_blank_line", "[Keys]\nF1=x\n", Op::set, "Ports", "COM3", "/dev/a",
                 "[Keys]\nF1=x\n\n[Ports]\nCOM3=/dev/a\n"},
        EditCase{"file_without_final_line_end", "[Keys]\nF1=x", Op::set, "Ports", "COM3", "/dev/a",
                 "[Keys]\nF1=x\n\n[Ports]\nCOM3=/dev/a\n"},
        EditCase{"entry_added_to_a_last_line_without_end", "[Ports]\nCOM1=/x", Op::set, "Ports", "COM3", "/dev/a",
                 "[Ports]\nCOM1=/x\nCOM3=/dev/a"},
        EditCase{"crlf_file_gets_crlf_lines", "[Keys]\r\nF1=x\r\n", Op::set, "Ports", "COM3", "/dev/a",
                 "[Keys]\r\nF1=x\r\n\r\n[Ports]\r\nCOM3=/dev/a\r\n"},
        EditCase{"crlf_kept_when_replacing", "[Ports]\r\nCOM3=/old  \r\n", Op::set, "Ports", "COM3", "/new",
                 "[Ports]\r\nCOM3=/new  \r\n"},
        EditCase{"byte_order_mark_kept", "\xEF\xBB\xBF[ports]\nCOM3=/old\n", Op::set, "Ports", "COM3", "/new",
                 "\xEF\xBB\xBF[ports]\nCOM3=/new\n"},
        EditCase{"empty_value_filled", "[Ports]\nCOM3 =\n", Op::set, "Ports", "COM3", "/new", "[Ports]\nCOM3 =/new\n"},
        EditCase{"first_duplicate_changed_the_rest_kept", "[Ports]\nCOM3=/a\n[Ports]\nCOM3=/b\n", Op::set, "Ports",
                 "COM3", "/new", "[Ports]\nCOM3=/new\n[Ports]\nCOM3=/b\n"},
        EditCase{"comments_that_look_like_the_key_untouched", "[Ports]\n;COM3=/a\n#COM3=/b\n", Op::set, "Ports", "COM3",
                 "/c", "[Ports]\nCOM3=/c\n;COM3=/a\n#COM3=/b\n"},
        EditCase{"same_key_of_another_section_untouched", "[Other]\nCOM3=/a\n", Op::set, "Ports", "COM3", "/c",
                 "[Other]\nCOM3=/a\n\n[Ports]\nCOM3=/c\n"},
        EditCase{"remove_one_entry", richFile, Op::remove, "Ports", "COM1", "",
                 "; settings\n[Install]\nPath=/opt/korvane\n\n[Ports]\n# the scoreboard\nUnknown=keep me\n\n"
                 "[Keys]\nF1=x\n"},
        EditCase{"remove_every_duplicate", "[Ports]\nCOM3=/a\r\nx=1\n[Ports]\ncom3=/b", Op::remove, "Ports", "COM3", "",
                 "[Ports]\nx=1\n[Ports]\n"},
        EditCase{"remove_absent_key_changes_nothing", richFile, Op::remove, "Ports", "COM9", "", richFile},
        EditCase{"remove_keeps_the_mark", "\xEF\xBB\xBF[Ports]\nCOM3=/a\n", Op::remove, "Ports", "COM3", "",
                 "\xEF\xBB\xBF[Ports]\n"}),
    testing_support::byName);

// Every row is applied to the same valid text, so any refusal comes from the section, key or value
// alone.
struct RefusedCase {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedEdits : public ::testing::TestWithParam<RefusedCase> {};

// Refused inputs are those whose written form would read back differently. Line breaks split the
// entry, edge blanks are trimmed away, `=` moves the split point, a leading `;` makes a comment,
// `]` closes the header early, and empty names can never be found. The test only requires a
// non-empty message.
TEST_P(RefusedEdits, WhatCannotBeReadBackIsNotWritten) {
    const auto& c = GetParam();
    const auto after = platform::withSetting("[Ports]\nCOM3=/a\n", c.section, c.key, c.value);
    ASSERT_FALSE(after.has_value());
    EXPECT_FALSE(after.error().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedEdits,
                         ::testing::Values(RefusedCase{"value_with_line_feed", "Ports", "COM3", "/a\nCOM4=/b"},
                                           RefusedCase{"value_with_carriage_return", "Ports", "COM3", "/a\r"},
                                           RefusedCase{"value_with_leading_blank", "Ports", "COM3", " /a"},
                                           RefusedCase{"value_with_trailing_blank", "Ports", "COM3", "/a "},
                                           RefusedCase{"key_with_equals", "Ports", "COM3=x", "/a"},
                                           RefusedCase{"key_starting_a_comment", "Ports", ";COM3", "/a"},
                                           RefusedCase{"empty_key", "Ports", "", "/a"},
                                           RefusedCase{"section_with_bracket", "Po]rts", "COM3", "/a"},
                                           RefusedCase{"empty_section", "", "COM3", "/a"}),
                         testing_support::byName);

} // namespace
