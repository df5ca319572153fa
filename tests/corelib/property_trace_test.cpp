/*
 * Checks that a property trace puts two ids, a property number and the shown text on one quoted
 * line. Each case first turns its GBK bytes into the text a window would show, as the session does
 * before it writes the trace.
 */
#include <gtest/gtest.h>

#include "corelib/property_trace.h"
#include "corelib/qt/text_codec.h"
#include "ui/layout_builder.h"

namespace corelib {
namespace {

struct TraceCase {
    const char* name;
    std::string gbk;
    const char* line;
};

class PropertyTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(PropertyTrace, showsIdsNumberAndTextOnOneLine) {
    // As the session writes it: the text the window shows.
    const std::string shown = textFromGbk(GetParam().gbk).toStdString();
    EXPECT_EQ(propertyTraceLine(0x52010001, 0x16010002, 8, shown), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PropertyTrace,
    ::testing::Values(TraceCase{"digits", "45", R"(property 0x52010001/0x16010002 8 = "45")"},
                      TraceCase{"empty", "", R"(property 0x52010001/0x16010002 8 = "")"},
                      TraceCase{"chinese", ui::gbk("设置"), R"(property 0x52010001/0x16010002 8 = "设置")"},
                      TraceCase{"quoteAndBackslash", "a\"b\\c", R"(property 0x52010001/0x16010002 8 = "a\"b\\c")"},
                      TraceCase{"lineBreak", "1\r\n2", R"(property 0x52010001/0x16010002 8 = "1\x0D\x0A2")"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corelib
