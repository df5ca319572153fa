/*
 * Tests the text and caption properties of main-window controls. Bytes written through
 * system.write are GBK: they show decoded in the QLabel, QLineEdit or QPushButton at once, and
 * read back as the same bytes. Text the user types reads back as GBK, with '?' for characters GBK
 * lacks. Bytes that are not valid GBK show as U+FFFD but still read back unchanged.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "window_test_support.h"
#include "runtime/properties.h"

namespace corelib {
namespace {

using namespace testing_support;
namespace m = ui::mainWindow;
// Numeric ids of the text and caption properties, passed to system.write and system.read.
constexpr std::uint32_t text = runtime::number(runtime::Property::text);
constexpr std::uint32_t caption = runtime::number(runtime::Property::caption);

// Each UTF-8 literal is converted to GBK with ui::gbk and written. The widget's shown text must
// equal the UTF-8 original, and the property must read back the very same bytes.
TEST_F(MainWindowTest, writtenTextShowsAtOnceAndReadsBack) {
    struct Case {
        runtime::ControlRef control;
        std::uint32_t property;
        const char* utf8;
    };
    const Case cases[] = {{m::节分, text, "12"},
                          {m::标签1, text, "串口已打开"},
                          {m::透明标签2, text, "-"},
                          {m::编辑框1, text, "COM3"},
                          {m::按钮5, caption, "停止"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const std::string bytes = ui::gbk(c.utf8);
        ASSERT_TRUE(system.write(c.control.windowId, c.control.unitId, c.property, bytes));
        QWidget* w = widget(c.control);
        QString shown;
        // The shown text is taken according to the widget's type. Any other type leaves shown
        // empty, so the comparison fails.
        if (auto* l = qobject_cast<QLabel*>(w))
            shown = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            shown = e->text();
        else if (auto* b = qobject_cast<QPushButton*>(w))
            shown = b->text();
        EXPECT_EQ(shown, QString::fromUtf8(c.utf8));
        EXPECT_EQ(system.read(c.control.windowId, c.control.unitId, c.property), PropertyValue{bytes});
    }
}

// These are the values the layout starts with: 节分 holds "0", 按钮6 is captioned 设置, and 编辑框1 is
// empty.
TEST_F(MainWindowTest, readReturnsStoredTextsAsGbk) {
    EXPECT_EQ(system.read(m::id, m::节分.unitId, text), PropertyValue{std::string("0")});
    EXPECT_EQ(system.read(m::id, m::按钮6.unitId, caption), PropertyValue{ui::gbk("设置")});
    EXPECT_EQ(system.read(m::id, m::编辑框1.unitId, text), PropertyValue{std::string()});
}

// The text set in the widget after the write must be what the read returns. U+1F600 has no GBK
// form and becomes a single '?', not one per UTF-16 half.
TEST_F(MainWindowTest, userTypedTextReadsAsGbk) {
    auto* edit = qobject_cast<QLineEdit*>(widget(m::编辑框1));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(system.write(m::id, m::编辑框1.unitId, text, std::string("1")));
    edit->setText(QStringLiteral("端口\U0001F6002"));
    EXPECT_EQ(system.read(m::id, m::编辑框1.unitId, text), PropertyValue{ui::gbk("端口") + "?2"});
}

// Each stray byte shows as one U+FFFD, yet the read returns the original bytes rather than a
// re-encoding of what is displayed.
TEST_F(MainWindowTest, bytesThatAreNotGbkStillLandAndReadBackUnchanged) {
    // The literal is split because a hex escape consumes every hex digit that follows, so "\xff2"
    // would be one escape.
    const std::string broken = "1\xff"
                               "2\x81";
    ASSERT_TRUE(system.write(m::id, m::节秒.unitId, text, broken));
    EXPECT_EQ(qobject_cast<QLabel*>(widget(m::节秒))->text(), QStringLiteral("1\uFFFD"
                                                                             "2\uFFFD"));
    EXPECT_EQ(system.read(m::id, m::节秒.unitId, text), PropertyValue{broken});
}

} // namespace
} // namespace corelib
