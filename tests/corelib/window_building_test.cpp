/*
 * Tests that loading a stored window image builds a matching Qt widget tree. MainWindowTest checks
 * the main window against its own records: every non-timer record becomes a child widget with the
 * stored geometry, text and visibility. It also checks that later records stack above earlier ones
 * and that separator glyphs end before their neighbours. OddWindowTest builds a small synthetic
 * window through oddWindow and loads it in SetUp before each test. That window covers default
 * properties, enabling and focus flags, an unknown type id, a spinner, and font and colour blocks.
 * storedText and shownText let records and widgets be compared as QStrings.
 */
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "window_test_support.h"
#include "runtime/properties.h"

namespace corelib {
namespace {

using namespace testing_support;
namespace m = ui::mainWindow;

// Decodes the GBK text of the four property kinds that carry one: labels and edit boxes store it
// as text, transparent labels and buttons as caption. Any other kind yields an empty string.
QString storedText(const image::UnitRecord& r) {
    if (const auto* p = std::get_if<image::LabelProperties>(&r.properties)) return fromGbk(p->text);
    if (const auto* p = std::get_if<image::TransparentLabelProperties>(&r.properties)) return fromGbk(p->caption);
    if (const auto* p = std::get_if<image::ButtonProperties>(&r.properties)) return fromGbk(p->caption);
    if (const auto* p = std::get_if<image::EditBoxProperties>(&r.properties)) return fromGbk(p->text);
    return {};
}

// Returns a sentinel rather than an empty string for any other widget class, so an unexpected
// widget never matches an empty stored text by accident.
QString shownText(const QWidget* w) {
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (const auto* b = qobject_cast<const QPushButton*>(w)) return b->text();
    return QStringLiteral("<no text widget>");
}

TEST_F(MainWindowTest, windowHasCaptionOuterSizeAndPosition) {
    QWidget* window = widgetFor(system, m::self.windowId, m::self.unitId);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvane篮球计时器模拟工具"));
    // The stored geometry is the outer one. The offscreen platform pretends to a thin frame, so
    // the client must have shrunk by it.
    EXPECT_EQ(window->frameGeometry(), QRect(50, 50, 465, 250));
    EXPECT_LE(window->width(), 465);
    EXPECT_LE(window->height(), 250);
    // Equal minimum and maximum sizes are how a fixed size shows in Qt.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window must not be resizable";
}

TEST_F(MainWindowTest, everyRecordBecomesItsWidgetAsStored) {
    QWidget* window = widgetFor(system, m::self.windowId, m::self.unitId);
    const image::Window& form = forms.front();
    // Index 0 is the window's own record, which the loop skips, leaving 20 controls.
    ASSERT_EQ(form.units.size(), 21u);
    int timers = 0;
    for (std::size_t i = 1; i < form.units.size(); ++i) {
        const image::UnitRecord& r = form.units[i];
        SCOPED_TRACE(fromGbk(r.name).toStdString());
        QWidget* w = widgetFor(system, form.windowId, r.unitId);
        // Timers get no widget; counting them lets the final check confirm that exactly three
        // records took this path.
        if (r.typeId == image::typeId::timer) {
            EXPECT_EQ(w, nullptr);
            ++timers;
            continue;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), window);
        // Stored left and top are taken relative to the parent window's client area, since
        // geometry() is in parent coordinates.
        EXPECT_EQ(w->geometry(), QRect(r.left, r.top, r.width, r.height));
        EXPECT_EQ(shownText(w), storedText(r));
        // isVisible also depends on the window being shown, which the first test asserts, so this
        // compares the visible flag bit alone.
        EXPECT_EQ(w->isVisible(), (r.flags & image::unitFlag::visible) != 0);
    }
    EXPECT_EQ(timers, 3);
}

// A few facts spelled out, in case the layout and the window system agree on something wrong.
TEST_F(MainWindowTest, knownControlsShowTheirTexts) {
    EXPECT_EQ(shownText(widget(m::按钮6)), QStringLiteral("设置"));
    EXPECT_EQ(shownText(widget(m::按钮3)), QStringLiteral("开始/停止"));
    EXPECT_EQ(shownText(widget(m::透明标签1)), QStringLiteral("串口编号"));
    EXPECT_EQ(shownText(widget(m::透明标签2)), QStringLiteral("："));
    EXPECT_EQ(shownText(widget(m::节分)), QStringLiteral("0"));
    EXPECT_TRUE(widget(m::标签1)->isHidden());
    EXPECT_TRUE(widget(m::编辑框1)->isVisible());
}

TEST_F(MainWindowTest, displaysUseASevenSegmentFaceAtSixteenPixels) {
    for (const auto c : {m::节分, m::节秒, m::节跑秒, m::进攻秒, m::进攻跑秒}) {
        const QFont font = widget(c)->font();
        // QFontInfo reports the face actually resolved, so this fails if that font is not
        // available, even when the requested family is right.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DSEG7 Classic"));
        EXPECT_EQ(font.pixelSize(), 16);
    }
}

TEST_F(MainWindowTest, laterRecordsLieAboveEarlierOnes) {
    QWidget* window = widgetFor(system, m::self.windowId, m::self.unitId);
    // Points inside two overlapping controls; the later record must be the one on top.
    EXPECT_EQ(window->childAt(140, 140), widget(m::进攻跑秒));
    EXPECT_EQ(window->childAt(95, 70), widget(m::节秒));
    EXPECT_EQ(window->childAt(70, 15), widget(m::编辑框1));
}

// The separators are wider than their glyphs and overlap the box to their right; their ink
// must end before that box starts.
struct Overlap {
    runtime::ControlRef separator;
    runtime::ControlRef neighbour;
};

TEST_F(MainWindowTest, separatorInkStaysClearOfTheNeighbouringControl) {
    const Overlap overlaps[] = {
        {m::透明标签1, m::编辑框1}, {m::透明标签2, m::节秒}, {m::透明标签3, m::节跑秒}, {m::透明标签4, m::进攻跑秒}};
    for (const auto& o : overlaps) {
        QWidget* separator = widget(o.separator);
        SCOPED_TRACE(shownText(separator).toStdString());
        // The neighbour's left edge in the separator's own coordinates; for example, a separator
        // at x 100 and a neighbour at x 130 give 30.
        const int overlapStart = widget(o.neighbour)->x() - separator->x();
        ASSERT_GT(overlapStart, 0);
        const QImage image = separator->grab().toImage();
        int rightmostInk = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) rightmostInk = std::max(rightmostInk, x);
        EXPECT_GE(rightmostInk, 0) << "the separator draws nothing";
        // With overlapStart 30, ink may reach column 29 at most.
        EXPECT_LT(rightmostInk, overlapStart);
    }
}

// A small window with the cases the main window does not have.
std::vector<image::Window> oddWindow() {
    using namespace image;
    Window w;
    // Must equal OddWindowTest::id, which SetUp loads as the start window.
    w.windowId = 0x52000001;
    WindowProperties self;
    self.caption = ui::gbk("杂项");
    self.background = 0x00ff0000; // blue
    // The first record is the window itself, carrying the caption and background colour.
    w.units.push_back(ui::unit(0x100, typeId::window, "", {10, 20, 200, 100}, unitFlag::visible, self));
    w.units.push_back(ui::unit(0x101, typeId::label, "plain", {0, 0, 50, 20}, unitFlag::visible));
    w.units.push_back(ui::unit(0x102, typeId::editBox, "locked", {0, 20, 50, 20},
                               unitFlag::visible | unitFlag::disabled | unitFlag::tabStop));
    w.units.push_back(ui::unit(0x103, typeId::button, "noTab", {0, 40, 50, 20}, unitFlag::visible));
    w.units.push_back(ui::unit(0x104, typeId::spinner, "spin", {0, 60, 50, 20}, unitFlag::visible));
    // 0x7777 is not one of the named type ids, so this record stands for an unknown kind, with raw
    // property bytes.
    w.units.push_back(ui::unit(0x105, 0x7777, "alien", {0, 80, 50, 20}, unitFlag::visible, RawProperties{{1, 2, 3}}));
    LabelProperties coloured;
    coloured.textColour = 0x000000ff; // red
    coloured.background = 0x0000ff00; // green
    FontBlock font;
    // The test below expects this negative height to become a pixel size of 20, and weight 700 to
    // become QFont::Bold.
    font.height = -20;
    font.weight = 700;
    font.italic = 1;
    font.faceName = FontBlock::faceFrom("DejaVu Sans");
    coloured.font = font;
    coloured.text = "x";
    w.units.push_back(ui::unit(0x106, typeId::label, "coloured", {60, 0, 50, 20}, unitFlag::visible, coloured));
    ButtonProperties big;
    big.font = font;
    big.caption = "Go";
    w.units.push_back(
        ui::unit(0x107, typeId::button, "big", {60, 40, 50, 20}, unitFlag::visible | unitFlag::tabStop, big));
    return {w};
}

class OddWindowTest : public WindowSystemTest {
protected:
    OddWindowTest() : WindowSystemTest(oddWindow()) {}
    // Every test in this fixture needs the window loaded first; a failed load stops the test here.
    void SetUp() override { ASSERT_TRUE(system.loadStartWindow(id)); }
    QWidget* at(std::uint32_t unitId) const { return widgetFor(system, id, unitId); }
    static constexpr std::uint32_t id = 0x52000001;
};

TEST_F(OddWindowTest, emptyBlocksGetDefaults) {
    auto* plain = qobject_cast<QLabel*>(at(0x101));
    ASSERT_NE(plain, nullptr);
    // The plain label has no properties block, so it must show empty text in Qt's default font.
    EXPECT_EQ(plain->text(), QString());
    EXPECT_EQ(plain->font(), QFont());
}

TEST_F(OddWindowTest, flagsSetEnablingAndFocus) {
    EXPECT_FALSE(at(0x102)->isEnabled());
    // The disabled flag wins over tabStop: the edit box takes no focus at all.
    EXPECT_EQ(at(0x102)->focusPolicy(), Qt::NoFocus);
    // Without tabStop a button takes no focus; with it, the big button below gets StrongFocus.
    EXPECT_EQ(at(0x103)->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(at(0x107)->focusPolicy(), Qt::StrongFocus);
}

// An unknown kind gets no widget; a spinner gets one. Neither has a property.
TEST_F(OddWindowTest, spinnersAndUnknownKindsHaveNoProperties) {
    EXPECT_EQ(at(0x105), nullptr);
    ASSERT_NE(at(0x104), nullptr);
    EXPECT_EQ(at(0x104)->geometry(), QRect(0, 60, 50, 20));
    for (const std::uint32_t unitId : {0x104u, 0x105u}) {
        EXPECT_EQ(system.typeOf(id, unitId, runtime::number(runtime::Property::text)), PropertyType::none);
        EXPECT_EQ(system.typeOf(id, unitId, runtime::number(runtime::Property::caption)), PropertyType::none);
        EXPECT_FALSE(system.read(id, unitId, runtime::number(runtime::Property::text)).has_value());
        // Writing property number 8 must also fail for both records.
        EXPECT_FALSE(system.write(id, unitId, 8, std::string("1")));
    }
}

TEST_F(OddWindowTest, fontsAndColoursComeFromTheBlocks) {
    QWidget* window = at(0x100);
    // The stored 0x00ff0000 must come out as pure blue, and 0x000000ff below as pure red.
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0, 0, 255));
    QWidget* coloured = at(0x106);
    EXPECT_EQ(coloured->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(coloured->palette().color(QPalette::Window), QColor(0, 255, 0));
    // A label paints its Window colour only with autoFillBackground set, so the green background
    // would otherwise not show.
    EXPECT_TRUE(coloured->autoFillBackground());
    for (QWidget* w : {coloured, at(0x107)}) {
        const QFont f = w->font();
        EXPECT_EQ(f.pixelSize(), 20);
        EXPECT_EQ(f.weight(), QFont::Bold);
        EXPECT_TRUE(f.italic());
        EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("DejaVu Sans"));
    }
}

} // namespace
} // namespace corelib
