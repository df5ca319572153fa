// Building windows from the layouts, and the controls' properties, over the in-memory toolkit.
#include <variant>

#include "corelib/event_dispatch.h"
#include "image/gbk_text.h"
#include "runtime/properties.h"
#include "shared_window_fixture.h"
#include "ui/layout_builder.h"

namespace corelib {
namespace {

using namespace testing_support;
namespace m = ui::mainWindow;
namespace s = ui::settingsWindow;
// Property numbers used throughout. A timer keeps its interval under the text number.
constexpr std::uint32_t text = runtime::number(runtime::Property::text);
constexpr std::uint32_t caption = runtime::number(runtime::Property::caption);

class BuildingTest : public SharedWindowTest {
protected:
    // Each test starts with the main window loaded as the start window.
    void SetUp() override { ASSERT_TRUE(system.loadStartWindow(m::id)); }
};

// Each visual record becomes a control of its own window, built from that very record; a timer
// has no control but its interval; the window's own record makes the form.
TEST_F(BuildingTest, everyRecordOfBothLayoutsIsBuiltAsStored) {
    bool dialogChecked = false;
    // The checks are queued on the in-memory toolkit's script so they run while loadDialog is
    // still in progress, with both windows built. dialogChecked shows afterwards that they did
    // run.
    native->script.push_back([&] {
        for (const image::Window& layout : forms) {
            SCOPED_TRACE(layout.windowId);
            NativeHandle formHandle = system.nativeHandleFor(layout.windowId, layout.self().unitId);
            ASSERT_NE(formHandle, nullptr);
            const MemoryWindows::Form& built = MemoryWindows::formAt(formHandle);
            EXPECT_EQ(built.record, layout.self());
            EXPECT_TRUE(built.shown);
            EXPECT_EQ(built.modal, layout.windowId == s::id) << "only the dialog is modal";
            // Starts at 1 because the first record, as in the hand-built layouts below, is the
            // window itself, already checked as the form.
            for (std::size_t i = 1; i < layout.units.size(); ++i) {
                const image::UnitRecord& record = layout.units[i];
                SCOPED_TRACE(record.unitId);
                NativeHandle h = system.nativeHandleFor(layout.windowId, record.unitId);
                if (record.typeId == image::typeId::timer) {
                    EXPECT_EQ(h, nullptr);
                    // A timer has no native control, yet its interval reads as an integer under
                    // the text number.
                    EXPECT_EQ(system.typeOf(layout.windowId, record.unitId, text), PropertyType::integer);
                    continue;
                }
                // Only visual kinds get a native control. ASSERT stops the case here, so controlAt
                // is never given a null handle.
                ASSERT_EQ(h != nullptr, isVisualKind(record.typeId));
                EXPECT_EQ(MemoryWindows::controlAt(h).record, record);
                EXPECT_EQ(MemoryWindows::controlAt(h).form, &built);
            }
        }
        dialogChecked = true;
        // Destroying the dialog ends the dialog load, so the test can go on to check
        // dialogChecked.
        system.destroyWindow(s::id);
    });
    ASSERT_TRUE(system.loadDialog(s::id));
    EXPECT_TRUE(dialogChecked);
}

TEST(SharedWindowTabOrder, followsTheTabIndexWithTiesInStoredOrder) {
    using namespace image;
    Window w;
    w.windowId = 7;
    w.units.push_back(ui::unit(1, typeId::window, "", {0, 0, 100, 100}, unitFlag::visible, WindowProperties{}));
    // Units 10 to 13 get tab indices 2, 1, 0 and 1. Sorting by index gives 12 (0), then 11 and 13
    // (both 1, kept in stored order), then 10 (2).
    const std::uint32_t tabIndices[] = {2, 1, 0, 1};
    for (std::uint32_t i = 0; i < 4; ++i) {
        UnitRecord button = ui::unit(10 + i, typeId::button, "b", {0, 0, 50, 20}, unitFlag::visible | unitFlag::tabStop);
        button.tabIndex = tabIndices[i];
        w.units.push_back(button);
    }
    // The timer has no tabStop and is not visual. It takes no place in the order, and only the
    // four buttons count as controls.
    w.units.push_back(ui::unit(20, typeId::timer, "t", {0, 0, 0, 0}, 0));
    std::vector<Window> forms{w};
    auto owned = std::make_unique<testing_support::MemoryWindows>();
    auto* native = owned.get();
    // The empty second argument is the event sink; no events are raised in this test.
    WindowSystem system(forms, {}, std::move(owned));
    ASSERT_TRUE(system.loadStartWindow(7));
    const auto& order = testing_support::MemoryWindows::formAt(system.nativeHandleFor(7, 1)).tabOrder;
    std::vector<NativeHandle> expected;
    for (const std::uint32_t unitId : {12u, 11u, 13u, 10u}) expected.push_back(system.nativeHandleFor(7, unitId));
    EXPECT_EQ(order, expected);
    EXPECT_EQ(native->controls.size(), 4u);
}

TEST(SharedWindowLoad, unknownWindowIsNotLoadedAndHasNoUnitId) {
    std::vector<image::Window> forms{ui::mainWindowLayout()};
    auto owned = std::make_unique<testing_support::MemoryWindows>();
    auto* native = owned.get();
    WindowSystem system(forms, {}, std::move(owned));
    // None of the three loaders accepts a window id with no layout, and no form is created.
    EXPECT_FALSE(system.loadStartWindow(0x12345678));
    EXPECT_FALSE(system.loadWindow(0x12345678));
    EXPECT_FALSE(system.loadDialog(0x12345678));
    EXPECT_TRUE(native->forms.empty());
    EXPECT_EQ(system.ownUnitId(0x12345678), std::nullopt);
    EXPECT_EQ(system.ownUnitId(m::id), m::self.unitId);
}

struct TypeCase {
    const char* name;
    runtime::ControlRef control;
    std::uint32_t property;
    PropertyType expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

// Deriving from BuildingTest loads the main window before each case, so the controls exist when
// their types are asked.
class PropertyTypes : public BuildingTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(PropertyTypes, dependOnKindAndNumber) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(system.typeOf(c.control.windowId, c.control.unitId, c.property), c.expected);
}

// A property exists only for the right kind: text for labels and edit boxes, caption for buttons,
// and text as an integer for timers. The window itself, an unknown unit, and a known unit id under
// another window id have none.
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

TEST_F(BuildingTest, storedTextsReadBackAsTheirGbkBytes) {
    const image::UnitRecord* button = forms[0].find(m::按钮6.unitId);
    ASSERT_NE(button, nullptr);
    // Reading a stored caption gives the layout's raw GBK bytes, while the native control shows
    // the same caption as UTF-8.
    EXPECT_EQ(system.read(m::id, m::按钮6.unitId, caption),
              PropertyValue{std::get<image::ButtonProperties>(button->properties).caption});
    EXPECT_EQ(control(m::按钮6).text, "设置");
}

struct TextCase {
    const char* name;
    runtime::ControlRef control;
    std::uint32_t property;
    std::string written;
    std::string shown; // UTF-8
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextWrites : public BuildingTest, public ::testing::WithParamInterface<TextCase> {};

// What the program wrote is what it reads back, byte for byte, while the control still shows it;
// bytes that are not GBK are shown as replacement marks.
TEST_P(TextWrites, showAndReadBackTheWrittenBytes) {
    const TextCase& c = GetParam();
    ASSERT_TRUE(system.write(c.control.windowId, c.control.unitId, c.property, c.written));
    EXPECT_EQ(control(c.control).text, c.shown);
    EXPECT_EQ(system.read(c.control.windowId, c.control.unitId, c.property), PropertyValue{c.written});
}

// In notGbk, each of the two bytes after the digit shows as one replacement mark, yet a read still
// gives back the three bytes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrites,
    ::testing::Values(TextCase{"digits", m::节分, text, "12", "12"},
                      TextCase{"chinese", m::标签1, text, ui::gbk("串口已打开"), "串口已打开"},
                      TextCase{"transparentLabel", m::透明标签2, text, "-", "-"},
                      TextCase{"editBox", m::编辑框1, text, "COM3", "COM3"},
                      TextCase{"buttonCaption", m::按钮5, caption, ui::gbk("停止"), "停止"},
                      TextCase{"empty", m::节分, text, "", ""},
                      TextCase{"notGbk", m::节分, text, "1\xff\xb4", "1\uFFFD\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildingTest, textTheUserChangedReadsAsGbk) {
    // The first write leaves bytes that are not GBK behind. Once the control's own text changes,
    // as the user would change it, a read encodes the shown text to GBK instead of returning the
    // last written bytes.
    ASSERT_TRUE(system.write(m::id, m::编辑框1.unitId, text, std::string("1\xff")));
    control(m::编辑框1).text = "串口5";
    EXPECT_EQ(system.read(m::id, m::编辑框1.unitId, text), PropertyValue{ui::gbk("串口5")});
    // A character GBK cannot hold becomes '?' on reading, so "a" plus the emoji reads as "a?".
    control(m::编辑框1).text = "a\U0001F600";
    EXPECT_EQ(system.read(m::id, m::编辑框1.unitId, text), PropertyValue{std::string("a?")}) << "no GBK form";
}

// A timer's interval starts at 0. A negative write is accepted but reads back as 0.
TEST_F(BuildingTest, timerIntervalWritesAndReadsBack) {
    EXPECT_EQ(system.read(m::id, m::时钟1.unitId, text), PropertyValue{std::int32_t{0}});
    ASSERT_TRUE(system.write(m::id, m::时钟1.unitId, text, std::int32_t{100}));
    EXPECT_EQ(system.read(m::id, m::时钟1.unitId, text), PropertyValue{std::int32_t{100}});
    ASSERT_TRUE(system.write(m::id, m::时钟1.unitId, text, std::int32_t{-3}));
    EXPECT_EQ(system.read(m::id, m::时钟1.unitId, text), PropertyValue{std::int32_t{0}});
}

TEST_F(BuildingTest, writesThatDoNotFitAreRefused) {
    struct Case {
        const char* name;
        runtime::ControlRef control;
        std::uint32_t property;
        PropertyValue value;
    };
    // Each write is refused: a value of the wrong type, a property the kind lacks, an unknown
    // property or unit, or a unit id asked under another window id.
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
        // A read must fail only when the property does not exist. numberToLabel and textToTimer
        // still read their current values.
        if (system.typeOf(c.control.windowId, c.control.unitId, c.property) == PropertyType::none) {
            EXPECT_FALSE(system.read(c.control.windowId, c.control.unitId, c.property).has_value());
        }
    }
    // No refused write changed anything: the label still shows "0", the button keeps its stored
    // caption, and the timer reads 0.
    EXPECT_EQ(control(m::节分).text, "0");
    EXPECT_EQ(control(m::按钮1).text, "重置");
    EXPECT_EQ(system.read(m::id, m::时钟1.unitId, text), PropertyValue{std::int32_t{0}});
}

TEST_F(BuildingTest, closedWindowHasNoControls) {
    NativeHandle mainForm = handle(m::self);
    // After closeAll, every lookup, type query, read and write on the window's controls fails, as
    // for an unknown unit.
    system.closeAll();
    EXPECT_TRUE(MemoryWindows::formAt(mainForm).hidden);
    EXPECT_TRUE(MemoryWindows::formAt(mainForm).destroyed) << "closed outside any handler";
    EXPECT_EQ(handle(m::节分), nullptr);
    EXPECT_EQ(system.typeOf(m::id, m::节分.unitId, text), PropertyType::none);
    EXPECT_FALSE(system.read(m::id, m::节分.unitId, text).has_value());
    EXPECT_FALSE(system.write(m::id, m::节分.unitId, text, std::string("1")));
}

TEST(SharedWindowEvents, onlyFirstEventBindingsAreRaisedInStoredOrder) {
    using namespace image;
    Window w;
    w.windowId = 7;
    w.units.push_back(ui::unit(1, typeId::window, "", {0, 0, 100, 100}, unitFlag::visible, WindowProperties{}));
    UnitRecord button = ui::unit(2, typeId::button, "b", {0, 0, 50, 20}, unitFlag::visible);
    // The first field of a binding is an event index. A click raises only index-0 bindings, in
    // stored order: 0x30 then 0x10, while 0x40 is skipped.
    button.bindings = {{0, 0x30}, {1, 0x40}, {0, 0x10}};
    w.units.push_back(button);
    UnitRecord spinner = ui::unit(3, typeId::spinner, "s", {0, 0, 20, 40}, unitFlag::visible);
    // For the spinner, only 0x50 has index 0. Its step is reported with the delta given, and 0x60
    // never appears.
    spinner.bindings = {{0, 0x50}, {2, 0x60}};
    w.units.push_back(spinner);
    w.units.push_back(ui::unit(4, 0x7777, "odd", {0, 0, 10, 10}, unitFlag::visible)); // a kind not built
    std::vector<Window> forms{w};
    EventRecorder events;
    auto owned = std::make_unique<testing_support::MemoryWindows>();
    auto* native = owned.get();
    WindowSystem system(forms, events.sink(), std::move(owned));
    ASSERT_TRUE(system.loadStartWindow(7));
    native->click(system.nativeHandleFor(7, 2));
    native->step(system.nativeHandleFor(7, 3), -1);
    EXPECT_EQ(events.raised, (std::vector<std::uint32_t>{0x30, 0x10}));
    EXPECT_EQ(events.steps, (std::vector<EventRecorder::Step>{{0x50, -1}}));
    // A record of a kind that is not built gets neither a native handle nor any property.
    EXPECT_EQ(system.nativeHandleFor(7, 4), nullptr);
    EXPECT_EQ(system.typeOf(7, 4, text), PropertyType::none);
}

} // namespace
} // namespace corelib
