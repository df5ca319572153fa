#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "window_test_support.h"
#include "runtime/properties.h"

namespace corelib {
namespace {

using namespace testing_support;
namespace m = ui::mainWindow;
constexpr std::uint32_t text = runtime::number(runtime::Property::text);
constexpr std::uint32_t caption = runtime::number(runtime::Property::caption);

struct TypeCase {
    const char* name;
    runtime::ControlRef control;
    std::uint32_t property;
    PropertyType expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class PropertyTypes : public MainWindowTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(PropertyTypes, dependOnKindAndNumber) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(system.typeOf(c.control.windowId, c.control.unitId, c.property), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyTypes,
    ::testing::Values(TypeCase{"labelText", m::节分, text, PropertyType::text},
                      TypeCase{"hiddenLabelText", m::标签1, text, PropertyType::text},
                      TypeCase{"transparentLabelText", m::透明标签1, text, PropertyType::text},
                      TypeCase{"editBoxText", m::编辑框1, text, PropertyType::text},
                      TypeCase{"buttonCaption", m::按钮1, caption, PropertyType::text},
                      TypeCase{"timerInterval", m::时钟1, text, PropertyType::integer},
                      TypeCase{"labelHasNoCaption", m::节分, caption, PropertyType::none},
                      TypeCase{"buttonHasNoText", m::按钮1, text, PropertyType::none},
                      TypeCase{"timerHasNoCaption", m::时钟1, caption, PropertyType::none},
                      TypeCase{"unknownUnit", runtime::ControlRef{m::id, 0x1234}, text, PropertyType::none},
                      TypeCase{"unknownWindow", runtime::ControlRef{0x5201da13, m::节分.unitId}, text,
                               PropertyType::none},
                      TypeCase{"windowItself", runtime::ControlRef{m::id, m::self.unitId}, text, PropertyType::none}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST_F(MainWindowTest, readReturnsStoredTextsAsGbk) {
    EXPECT_EQ(system.read(m::id, m::节分.unitId, text), PropertyValue{std::string("0")});
    EXPECT_EQ(system.read(m::id, m::按钮6.unitId, caption), PropertyValue{ui::gbk("设置")});
    EXPECT_EQ(system.read(m::id, m::编辑框1.unitId, text), PropertyValue{std::string()});
}

TEST_F(MainWindowTest, userTypedTextReadsAsGbk) {
    auto* edit = qobject_cast<QLineEdit*>(widget(m::编辑框1));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(system.write(m::id, m::编辑框1.unitId, text, std::string("1")));
    edit->setText(QStringLiteral("端口\U0001F6002"));
    EXPECT_EQ(system.read(m::id, m::编辑框1.unitId, text), PropertyValue{ui::gbk("端口") + "?2"});
}

TEST_F(MainWindowTest, bytesThatAreNotGbkStillLandAndReadBackUnchanged) {
    const std::string broken = "1\xff"
                               "2\x81";
    ASSERT_TRUE(system.write(m::id, m::节秒.unitId, text, broken));
    EXPECT_EQ(qobject_cast<QLabel*>(widget(m::节秒))->text(), QStringLiteral("1\uFFFD"
                                                                             "2\uFFFD"));
    EXPECT_EQ(system.read(m::id, m::节秒.unitId, text), PropertyValue{broken});
}

TEST_F(MainWindowTest, timerIntervalWritesAndReadsBack) {
    EXPECT_EQ(system.read(m::id, m::时钟1.unitId, text), PropertyValue{std::int32_t{0}});
    ASSERT_TRUE(system.write(m::id, m::时钟1.unitId, text, std::int32_t{100}));
    EXPECT_EQ(system.read(m::id, m::时钟1.unitId, text), PropertyValue{std::int32_t{100}});
    ASSERT_TRUE(system.write(m::id, m::时钟1.unitId, text, std::int32_t{-3}));
    EXPECT_EQ(system.read(m::id, m::时钟1.unitId, text), PropertyValue{std::int32_t{0}});
}

TEST_F(MainWindowTest, writesThatDoNotFitAreRefused) {
    struct Case {
        const char* name;
        runtime::ControlRef control;
        std::uint32_t property;
        PropertyValue value;
    };
    const Case cases[] = {
        {"numberToLabel", m::节分, text, std::int32_t{5}},
        {"textToTimer", m::时钟1, text, std::string("100")},
        {"captionOfLabel", m::节分, caption, std::string("x")},
        {"textOfButton", m::按钮1, text, std::string("x")},
        {"unknownProperty", m::节分, 99, std::string("x")},
        {"unknownUnit", runtime::ControlRef{m::id, 0x1234}, text, std::string("x")},
        {"otherWindowsUnitId", runtime::ControlRef{0x5201da13, m::节分.unitId}, text, std::string("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(system.write(c.control.windowId, c.control.unitId, c.property, c.value));
        if (system.typeOf(c.control.windowId, c.control.unitId, c.property) == PropertyType::none) {
            EXPECT_FALSE(system.read(c.control.windowId, c.control.unitId, c.property).has_value());
        }
    }
    EXPECT_EQ(qobject_cast<QLabel*>(widget(m::节分))->text(), QStringLiteral("0"));
    EXPECT_EQ(system.read(m::id, m::时钟1.unitId, text), PropertyValue{std::int32_t{0}});
}

TEST_F(MainWindowTest, closedWindowHasNoControls) {
    system.closeAll();
    EXPECT_EQ(widget(m::节分), nullptr);
    EXPECT_EQ(system.typeOf(m::id, m::节分.unitId, text), PropertyType::none);
    EXPECT_FALSE(system.read(m::id, m::节分.unitId, text).has_value());
    EXPECT_FALSE(system.write(m::id, m::节分.unitId, text, std::string("1")));
}

} // namespace
} // namespace corelib
