/*
 * Checks the settings window as loaded beside the main window: its caption, frame and non-modal
 * state; five spinners and five value boxes at fixed places and sizes; and boxes that are disabled
 * and show "0" in 20-pixel DSEG7 Classic digits drawn black. Spinners are checked to step by +1 on
 * their upper half and -1 on the lower half when pressed, to repeat only while held over the same
 * arrow, and to count a quick second press once. The ConsoleWindowsTest fixture collects steps and
 * raised events in steps and raised, which the tests clear and read back.
 */
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "ui/code_offsets.h"
#include "window_test_support.h"
#include "runtime/properties.h"

namespace corelib {
namespace {

using namespace testing_support;
namespace s = ui::settingsWindow;
namespace code = ui::codeOffset;

// Opened beside the main window, so the tests need no nested loop.
class SettingsWindowTest : public ConsoleWindowsTest {
protected:
    void SetUp() override {
        ConsoleWindowsTest::SetUp();
        // loadWindow, not loadDialog, is why windowHasItsCaptionAndOuterSize finds the window
        // non-modal.
        ASSERT_TRUE(system.loadWindow(s::id));
    }
};

// A spinner, its top-left corner in the window, and the handler offset its steps are reported
// with.
struct SpinnerCase {
    runtime::ControlRef spinner;
    QPoint place;
    std::uint32_t handler;
};
// Two rows, at y 32 and y 112, matching the rows of the value boxes below.
const SpinnerCase spinners[] = {
    {s::调节器1, {63, 32}, code::minutesSpin},      {s::调节器2, {179, 32}, code::secondsSpin},
    {s::调节器3, {295, 32}, code::tenthsSpin},      {s::调节器4, {122, 112}, code::shotSecondsSpin},
    {s::调节器5, {237, 112}, code::shotTenthsSpin},
};

struct BoxCase {
    runtime::ControlRef box;
    QPoint place;
};
const BoxCase boxes[] = {
    {s::编辑框1, {24, 32}},  {s::编辑框2, {140, 32}},  {s::编辑框3, {256, 32}},
    {s::编辑框4, {82, 112}}, {s::编辑框5, {198, 112}},
};

// Both points lie inside a 40 by 48 spinner: y 12 falls in the upper half (0 to 23), y 36 in the
// lower (24 to 47).
constexpr QPoint upperHalf{20, 12};
constexpr QPoint lowerHalf{20, 36};

TEST_F(SettingsWindowTest, windowHasItsCaptionAndOuterSize) {
    QWidget* window = settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("设置时间"));
    // frameGeometry includes the window frame, so 380 by 250 is the outer size, at 50,50.
    EXPECT_EQ(window->frameGeometry(), QRect(50, 50, 380, 250));
    EXPECT_EQ(window->windowModality(), Qt::NonModal) << "only a dialog load makes it modal";
}

TEST_F(SettingsWindowTest, spinnersSitAtTheirPlacesAndTakeNoFocus) {
    for (const auto& c : spinners) {
        // The handler offset names the failing spinner in the test output.
        SCOPED_TRACE(c.handler);
        QWidget* w = widget(c.spinner);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), QRect(c.place, QSize(40, 48)));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(SettingsWindowTest, valueBoxesShowZeroInTwentyPixelDigitsAndRefuseInput) {
    for (const auto& c : boxes) {
        auto* box = qobject_cast<QLineEdit*>(widget(c.box));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->geometry(), QRect(c.place, QSize(40, 48)));
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->focusPolicy(), Qt::NoFocus) << "a disabled box must not be tabbed into";
        EXPECT_EQ(box->text(), QStringLiteral("0"));
        EXPECT_EQ(QFontInfo(box->font()).family(), QStringLiteral("DSEG7 Classic"));
        EXPECT_EQ(box->font().pixelSize(), 20);
        // A click and typed keys reach the disabled box. Neither its shown text nor the text the
        // runtime reads may change from "0".
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, "12");
        EXPECT_EQ(box->text(), QStringLiteral("0"));
        EXPECT_EQ(system.read(s::id, c.box.unitId, runtime::number(runtime::Property::text)),
                  PropertyValue{std::string("0")});
    }
}

// A disabled line edit greys its text by default; the value must stay black on white.
TEST_F(SettingsWindowTest, disabledBoxDrawsBlackDigitsOnWhite) {
    QWidget* box = widget(s::编辑框1);
    const QImage image = box->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // A pixel 6 from the right edge, on the middle row, is taken as the box's background.
    const QColor centreRowBackground = image.pixelColor(image.width() - 6, image.height() / 2);
    EXPECT_EQ(centreRowBackground, QColor(Qt::white));
    int darkest = 255;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    EXPECT_LT(darkest, 40) << "the digit is drawn grey, not black";
}

TEST_F(SettingsWindowTest, pressOnTheUpperHalfStepsUpAndOnTheLowerHalfDown) {
    for (const auto& c : spinners) {
        // Each spinner is pressed once in each half. steps is cleared each time, so the expected
        // vector holds just that press's step.
        for (const auto& [point, step] : {std::pair{upperHalf, 1}, std::pair{lowerHalf, -1}}) {
            SCOPED_TRACE(testing::Message() << c.handler << " at " << point.y());
            steps.clear();
            QWidget* w = widget(c.spinner);
            QTest::mousePress(w, Qt::LeftButton, {}, point);
            EXPECT_EQ(steps, (std::vector<Step>{{c.handler, step}})) << "the step comes with the press";
            QTest::mouseRelease(w, Qt::LeftButton, {}, point);
            EXPECT_EQ(steps.size(), 1u) << "the release must not step again";
        }
    }
    // Presses on spinners report steps only; no event binding is raised.
    EXPECT_TRUE(raised.empty());
}

// A quick second press arrives as a double click, in place of its press or after it. Either way
// it is one more step, not two and not none.
TEST_F(SettingsWindowTest, quickSecondPressStepsOnceMore) {
    using Type = QEvent::Type;
    const std::vector<Type> sequences[] = {
        {Type::MouseButtonPress, Type::MouseButtonRelease, Type::MouseButtonPress, Type::MouseButtonDblClick,
         Type::MouseButtonRelease},
        {Type::MouseButtonPress, Type::MouseButtonRelease, Type::MouseButtonDblClick, Type::MouseButtonRelease},
    };
    QWidget* w = widget(s::调节器2);
    for (const auto& sequence : sequences) {
        steps.clear();
        for (const Type type : sequence) {
            // Presses and double clicks carry the left button as held, and releases carry no
            // buttons, as real mouse events do.
            const bool down = type != Type::MouseButtonRelease;
            QMouseEvent event(type, lowerHalf, w->mapToGlobal(lowerHalf), Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, {});
            QCoreApplication::sendEvent(w, &event);
        }
        // Both orders must give exactly two -1 steps on the seconds spinner.
        EXPECT_EQ(steps, (std::vector<Step>(2, {code::secondsSpin, -1}))) << sequence.size() << " events";
    }
}

TEST_F(SettingsWindowTest, holdingAnArrowRepeatsUntilReleased) {
    QWidget* w = widget(s::调节器3);
    QTest::mousePress(w, Qt::LeftButton, {}, upperHalf);
    // Holding for one second must add at least one repeat to the step made on the press. The exact
    // count depends on timing, so only a lower bound is checked.
    QTest::qWait(1000);
    QTest::mouseRelease(w, Qt::LeftButton, {}, upperHalf);
    const auto held = steps.size();
    EXPECT_GE(held, 2u);
    EXPECT_EQ(steps, (std::vector<Step>(held, {code::tenthsSpin, 1})));
    // Waiting half a second after the release shows that no timer keeps stepping.
    QTest::qWait(500);
    EXPECT_EQ(steps.size(), held) << "stepping went on after the release";
}

TEST_F(SettingsWindowTest, holdingStopsRepeatingWhileThePointerIsOffTheArrow) {
    QWidget* w = widget(s::调节器4);
    QTest::mousePress(w, Qt::LeftButton, {}, lowerHalf);
    // The pointer moves onto the upper arrow while the lower one is held. Only the step made on
    // the press may count: no repeat of it and no upper step.
    QTest::mouseMove(w, upperHalf); // still held, but over the other arrow
    QTest::qWait(1000);
    QTest::mouseRelease(w, Qt::LeftButton, {}, upperHalf);
    EXPECT_EQ(steps, (std::vector<Step>{{code::shotSecondsSpin, -1}}));
}

} // namespace
} // namespace corelib
