// The Win32 window system over the console's real layouts, read back through Win32 itself:
// class names, texts and geometry of the controls, clicks and spinner steps reaching the program,
// property writes, the modal settings window, timer ticks and the runtime error box.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "corelib/key_binding.h"
#include "corelib/key_table.h"
#include "corelib/win32/key_events.h"
#include "corelib/win32/digit_font.h"
#include "corelib/win32/native_handle.h"
#include "corelib/window_system.h"
#include "image/gbk_text.h"
#include "image/window_layout_reader.h"
#include "image/window_layout_writer.h"
#include "runtime/properties.h"
#include "support/event_recorder.h"
#include "ui/code_offsets.h"
#include "ui/layout_builder.h"
#include "ui/main_window_layout.h"
#include "ui/settings_window_layout.h"
#include "ui/window_ids.h"

namespace corelib {
namespace {

namespace m = ui::mainWindow;
namespace s = ui::settingsWindow;
namespace code = ui::codeOffset;
using namespace std::chrono_literals;

constexpr std::uint32_t textProperty = runtime::number(runtime::Property::text);
constexpr std::uint32_t captionProperty = runtime::number(runtime::Property::caption);
constexpr std::uint32_t intervalProperty = runtime::number(runtime::interval);

// The layouts as the program image carries them: written to bytes and read back.
std::vector<image::Window> storedLayouts() {
    const auto bytes = image::writeWindowLayouts({ui::mainWindowLayout(), ui::settingsWindowLayout()});
    if (!bytes) return {};
    auto windows = image::readWindowLayouts(*bytes);
    return windows ? *windows : std::vector<image::Window>{};
}

// Straight from UTF-8 of the source, not through the window system's own conversion.
std::wstring wide(std::string_view utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

std::wstring storedText(const image::UnitRecord& r) {
    std::string gbk;
    if (const auto* p = std::get_if<image::LabelProperties>(&r.properties)) gbk = p->text;
    if (const auto* p = std::get_if<image::TransparentLabelProperties>(&r.properties)) gbk = p->caption;
    if (const auto* p = std::get_if<image::ButtonProperties>(&r.properties)) gbk = p->caption;
    if (const auto* p = std::get_if<image::EditBoxProperties>(&r.properties)) gbk = p->text;
    const auto utf8 = image::gbkToUtf8(gbk);
    return utf8 ? wide(*utf8) : L"<not GBK>";
}

std::string nameOf(const image::UnitRecord& r) { return image::gbkToUtf8(r.name).value_or("?"); }

std::wstring windowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

RECT placeInParent(HWND control) {
    RECT box;
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&box), 2);
    return box;
}

std::wstring fontFace(HWND control) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW asked{};
    GetObjectW(font, sizeof asked, &asked);
    return asked.lfFaceName;
}

// The face GDI really chose for the control's font: a face it does not have is replaced silently.
std::wstring realisedFace(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    return face;
}

// The weight of the face GDI really chose: a family with several weights may be matched by a
// lighter face than the one asked for.
LONG realisedWeight(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    return metrics.tmWeight;
}

void pumpWaiting() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pumps messages until `done` holds; false when it did not within the time allowed.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds allowed = 5s) {
    const auto until = std::chrono::steady_clock::now() + allowed;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        pumpWaiting();
    }
    return true;
}

void pressArrow(HWND spinner, bool up) {
    RECT client;
    GetClientRect(spinner, &client);
    const int y = up ? client.bottom / 4 : client.bottom * 3 / 4;
    const LPARAM at = MAKELPARAM(client.right / 2, y);
    SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(spinner, WM_LBUTTONUP, 0, at);
}

class Win32WindowSystemTest : public ::testing::Test, protected testing_support::EventRecorder {
protected:
    HWND handle(runtime::ControlRef c) const { return widgetFor(system, c.windowId, c.unitId); }
    HWND handle(runtime::WindowRef w) const { return widgetFor(system, w.windowId, w.unitId); }
    std::string text(runtime::ControlRef c, std::uint32_t property = textProperty) const {
        const auto value = system.read(c.windowId, c.unitId, property);
        const auto* bytes = value ? std::get_if<std::string>(&*value) : nullptr;
        return bytes ? *bytes : "<no text>";
    }

    // Clicks the settings button, whose handler opens the settings window as a dialog with the
    // shot-clock timer ticking; `onTick` then runs on each tick while the dialog is open.
    // Returns where loadDialog's result lands.
    std::shared_ptr<bool> openSettingsThen(std::function<void()> onTick) {
        auto returned = std::make_shared<bool>(false);
        onRaise = [this, returned, onTick = std::move(onTick)](std::uint32_t handler) {
            if (handler == code::settingsButton) {
                system.write(m::时钟2.windowId, m::时钟2.unitId, intervalProperty, std::int32_t{10});
                *returned = system.loadDialog(s::id);
            } else if (handler == code::shotClockTick && handle(s::self)) {
                onTick();
            }
        };
        PostMessageW(handle(m::按钮6), BM_CLICK, 0, 0);
        return returned;
    }

    // Runs the program's loop, closes the main window by `close` while the settings window is
    // open, and checks that both are gone once the loop has returned.
    void closeMainWithSettingsOpen(std::function<void()> close) {
        const auto returned = openSettingsThen(std::move(close));
        system.runMessageLoop(); // returns once the main window has closed
        EXPECT_TRUE(*returned);
        EXPECT_EQ(handle(m::self), nullptr);
        EXPECT_EQ(handle(s::self), nullptr);
        EXPECT_FALSE(IsWindow(FindWindowW(nullptr, L"设置时间")));
    }

    std::vector<image::Window> forms = storedLayouts();
    WindowSystem system{forms, sink()};

    void SetUp() override {
        ASSERT_EQ(forms.size(), 2u);
        ASSERT_TRUE(system.loadStartWindow(m::id));
    }
    void TearDown() override {
        system.closeAll();
        pumpWaiting();
    }
};

TEST_F(Win32WindowSystemTest, windowsHaveTheStoredCaptionAndOuterGeometry) {
    ASSERT_TRUE(system.loadWindow(s::id));
    const struct {
        runtime::WindowRef window;
        const wchar_t* caption;
        RECT outer;
    } cases[] = {
        {m::self, L"Korvane篮球计时器模拟工具", {50, 50, 515, 300}},
        {s::self, L"设置时间", {50, 50, 430, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.windowId);
        HWND window = handle(c.window);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(FindWindowW(nullptr, c.caption), window);
        EXPECT_EQ(windowText(window), c.caption);
        EXPECT_TRUE(IsWindowVisible(window));
        RECT outer;
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.left, c.outer.left);
        EXPECT_EQ(outer.top, c.outer.top);
        EXPECT_EQ(outer.right, c.outer.right);
        EXPECT_EQ(outer.bottom, c.outer.bottom);
        EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) << "the window must not be resizable";
    }
}

TEST_F(Win32WindowSystemTest, everyRecordBecomesItsControlAsStored) {
    ASSERT_TRUE(system.loadWindow(s::id));
    for (const image::Window& form : forms) {
        HWND window = widgetFor(system, form.windowId, form.self().unitId);
        int timers = 0;
        for (std::size_t i = 1; i < form.units.size(); ++i) {
            const image::UnitRecord& r = form.units[i];
            SCOPED_TRACE(nameOf(r));
            HWND control = widgetFor(system, form.windowId, r.unitId);
            if (r.typeId == image::typeId::timer) {
                EXPECT_EQ(control, nullptr);
                ++timers;
                continue;
            }
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(GetParent(control), window);
            const std::wstring expectedClass = r.typeId == image::typeId::button    ? L"Button"
                                               : r.typeId == image::typeId::editBox ? L"Edit"
                                               : r.typeId == image::typeId::spinner ? UPDOWN_CLASSW
                                                                                    : L"Static";
            EXPECT_EQ(_wcsicmp(className(control).c_str(), expectedClass.c_str()), 0) << className(control).size();
            const RECT box = placeInParent(control);
            EXPECT_EQ(box.left, r.left);
            EXPECT_EQ(box.top, r.top);
            EXPECT_EQ(box.right - box.left, r.width);
            EXPECT_EQ(box.bottom - box.top, r.height);
            if (r.typeId != image::typeId::spinner) {
                EXPECT_EQ(windowText(control), storedText(r));
            }
            EXPECT_EQ(IsWindowVisible(control) != FALSE, (r.flags & image::unitFlag::visible) != 0);
            EXPECT_EQ(IsWindowEnabled(control) != FALSE, (r.flags & image::unitFlag::disabled) == 0);
        }
        EXPECT_EQ(timers, form.windowId == m::id ? 3 : 0);
    }
}

// A few facts spelled out, in case the layout and the window system agree on something wrong.
TEST_F(Win32WindowSystemTest, knownControlsShowTheirTexts) {
    EXPECT_EQ(windowText(handle(m::按钮6)), L"设置");
    EXPECT_EQ(windowText(handle(m::按钮3)), L"开始/停止");
    EXPECT_EQ(windowText(handle(m::透明标签1)), L"串口编号");
    EXPECT_EQ(windowText(handle(m::透明标签2)), L"：");
    EXPECT_EQ(windowText(handle(m::节分)), L"0");
    EXPECT_FALSE(IsWindowVisible(handle(m::标签1)));
    EXPECT_TRUE(GetWindowLongW(handle(m::透明标签1), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
}

// The test machine has the face installed too, light and bold faces beside the regular one, so
// what is checked of the carried copy is that the system takes it, regular and not light.
TEST_F(Win32WindowSystemTest, displaysAndValueBoxesUseTheCarriedSevenSegmentFace) {
    EXPECT_TRUE(win32::registerDigitFont());
    ASSERT_TRUE(system.loadWindow(s::id));
    const struct {
        runtime::ControlRef control;
        LONG height;
    } cases[] = {{m::节分, -16},     {m::节秒, -16},    {m::节跑秒, -16}, {m::进攻秒, -16},
                 {m::进攻跑秒, -16}, {s::编辑框1, -20}, {s::编辑框5, -20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control.unitId);
        HWND control = handle(c.control);
        EXPECT_EQ(fontFace(control), L"DSEG7 Classic-Regular");
        EXPECT_EQ(realisedFace(control), L"DSEG7 Classic");
        EXPECT_EQ(realisedWeight(control), FW_NORMAL);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        LOGFONTW asked{};
        GetObjectW(font, sizeof asked, &asked);
        EXPECT_EQ(asked.lfHeight, c.height);
    }
    EXPECT_NE(fontFace(handle(m::按钮1)), L"DSEG7 Classic");
}

// The first control in tab order takes the focus, and gets it back when the window is active
// again after the settings window.
TEST_F(Win32WindowSystemTest, anActiveWindowGivesTheFocusToAControl) {
    HWND main = handle(m::self);
    SetForegroundWindow(main);
    pumpWaiting();
    EXPECT_EQ(GetFocus(), handle(m::按钮6));
    SetFocus(handle(m::按钮5));
    ASSERT_TRUE(system.loadWindow(s::id));
    pumpWaiting();
    EXPECT_TRUE(IsChild(handle(s::self), GetFocus())) << "the settings window's confirm button";
    system.destroyWindow(s::id);
    SetForegroundWindow(main);
    pumpWaiting();
    EXPECT_EQ(GetFocus(), handle(m::按钮5));
}

// What the screen shows inside a control's client area: its darkest pixel, and how many pixels
// are neither the background (the top left corner's colour) nor solid text.
struct Shades {
    int darkest = 3 * 255;
    int grey = 0;
};
constexpr int solid = 3 * 48;

Shades shadesOnScreen(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&client), 2);
    HDC screen = GetDC(nullptr);
    const COLORREF background = GetPixel(screen, client.left, client.top);
    Shades shades;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x) {
            const COLORREF c = GetPixel(screen, x, y);
            const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
            shades.darkest = std::min(shades.darkest, sum);
            if (c != background && sum >= solid) ++shades.grey;
        }
    ReleaseDC(nullptr, screen);
    return shades;
}

// The clock displays and the settings window's value boxes draw their digits solid black, with no
// grey pixel: not smoothed into grey by the digit font's thin segments, and not greyed as a disabled edit would
// draw them whatever colours its parent gives. The main window's displays come first, as the
// settings window opens over them.
TEST_F(Win32WindowSystemTest, digitsDrawSolidBlack) {
    const runtime::ControlRef mainDisplays[] = {m::节分, m::节秒, m::节跑秒, m::进攻秒, m::进攻跑秒};
    const runtime::ControlRef valueBoxes[] = {s::编辑框1, s::编辑框2, s::编辑框3, s::编辑框4, s::编辑框5};
    const auto check = [this](runtime::ControlRef control) {
        HWND shown = handle(control);
        ASSERT_TRUE(shown) << control.unitId;
        ASSERT_TRUE(system.write(control.windowId, control.unitId, textProperty, std::string("88")));
        RedrawWindow(GetParent(shown), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        pumpWaiting();
        const Shades shades = shadesOnScreen(shown);
        EXPECT_LT(shades.darkest, solid) << "control " << std::hex << control.unitId;
        EXPECT_EQ(shades.grey, 0) << "control " << std::hex << control.unitId;
    };
    for (const auto& display : mainDisplays) check(display);
    ASSERT_TRUE(system.loadWindow(s::id));
    ASSERT_FALSE(IsWindowEnabled(handle(s::编辑框1)));
    for (const auto& box : valueBoxes) check(box);
}

TEST_F(Win32WindowSystemTest, clickRaisesTheBoundHandlerEvenAtOffsetZero) {
    ASSERT_TRUE(system.loadWindow(s::id));
    const std::pair<runtime::ControlRef, std::uint32_t> buttons[] = {
        {m::按钮1, code::gameClockReset}, {m::按钮2, code::gameClockToggle},    {m::按钮3, code::shotClockToggle},
        {m::按钮4, code::shotClockReset}, {m::按钮5, code::transmissionButton}, {m::按钮6, code::settingsButton},
        {s::按钮1, code::confirmSettings}};
    static_assert(code::gameClockReset == 0);
    for (const auto& [button, handler] : buttons) {
        raised.clear();
        SendMessageW(handle(button), BM_CLICK, 0, 0);
        pumpWaiting();
        EXPECT_EQ(raised, std::vector<std::uint32_t>{handler}) << button.unitId;
    }
}

TEST_F(Win32WindowSystemTest, eachArrowPressStepsOnceBesideADisabledValueBox) {
    ASSERT_TRUE(system.loadWindow(s::id));
    const std::pair<runtime::ControlRef, std::uint32_t> spinners[] = {{s::调节器1, code::minutesSpin},
                                                                      {s::调节器2, code::secondsSpin},
                                                                      {s::调节器3, code::tenthsSpin},
                                                                      {s::调节器4, code::shotSecondsSpin},
                                                                      {s::调节器5, code::shotTenthsSpin}};
    for (const auto& [spinner, handler] : spinners) {
        steps.clear();
        // Many presses the same way, each one step.
        for (int i = 0; i < 4; ++i) pressArrow(handle(spinner), true);
        pressArrow(handle(spinner), false);
        pumpWaiting();
        const std::vector<Step> expected{{handler, 1}, {handler, 1}, {handler, 1}, {handler, 1}, {handler, -1}};
        EXPECT_EQ(steps, expected) << spinner.unitId;
    }
    EXPECT_TRUE(raised.empty());
}

TEST_F(Win32WindowSystemTest, textWritesShowAndReadBack) {
    const struct {
        const char* what;
        runtime::ControlRef control;
        std::uint32_t property;
        std::string written;
        std::wstring shown;
    } cases[] = {
        {"display digits", m::节分, textProperty, "12", L"12"},
        {"hidden label", m::标签1, textProperty, "00 00 0A", L"00 00 0A"},
        {"button caption", m::按钮5, captionProperty, ui::gbk("停止"), L"停止"},
        {"edit box", m::编辑框1, textProperty, "3", L"3"},
        {"transparent label", m::透明标签1, textProperty, ui::gbk("端口"), L"端口"},
        {"empty", m::节秒, textProperty, "", L""},
        // Not GBK: shown as a replacement mark, read back as written.
        {"stray byte", m::节跑秒, textProperty, "7\x81", L"7\xFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(system.write(c.control.windowId, c.control.unitId, c.property, c.written));
        EXPECT_EQ(windowText(handle(c.control)), c.shown);
        EXPECT_EQ(text(c.control, c.property), c.written);
    }
}

TEST_F(Win32WindowSystemTest, textTypedIntoTheBoxReadsAsGbk) {
    const struct {
        const wchar_t* typed;
        std::string read;
    } cases[] = {
        {L"7", "7"}, {L"串口", ui::gbk("串口")}, {L"\x0E01", "?"}, // no GBK form
    };
    system.write(m::编辑框1.windowId, m::编辑框1.unitId, textProperty, std::string("5"));
    for (const auto& c : cases) {
        SendMessageW(handle(m::编辑框1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typed));
        EXPECT_EQ(text(m::编辑框1), c.read);
    }
}

// The loop is blocked for ten intervals and more; draining the queue must then deliver every
// tick owed, each at or after its own deadline, neither merged nor early.
TEST_F(Win32WindowSystemTest, aBlockedTimerDeliversEveryOwedTickOnItsGrid) {
    using Clock = std::chrono::steady_clock;
    constexpr auto interval = 40ms;
    std::vector<Clock::time_point> ticks;
    onRaise = [&](std::uint32_t handler) {
        if (handler == code::gameClockTick) ticks.push_back(Clock::now());
    };
    const auto start = Clock::now();
    ASSERT_TRUE(system.write(m::时钟1.windowId, m::时钟1.unitId, intervalProperty, std::int32_t{40}));
    const auto started = Clock::now();
    std::this_thread::sleep_for(interval * 10 + 20ms);
    const auto drainFrom = Clock::now();
    pumpWaiting();
    const auto drainTo = Clock::now();
    // Owed by the time draining began, at least; at most what was due when it ended.
    EXPECT_GE(static_cast<long long>(ticks.size()), (drainFrom - started) / interval);
    EXPECT_LE(static_cast<long long>(ticks.size()), (drainTo - start) / interval);
    for (std::size_t k = 0; k < ticks.size(); ++k)
        EXPECT_GE(ticks[k] - start, interval * static_cast<int>(k + 1)) << "tick " << k + 1 << " came early";
    EXPECT_EQ(std::get<std::int32_t>(*system.read(m::时钟1.windowId, m::时钟1.unitId, intervalProperty)), 40);

    // Zero stops it: nothing more arrives however long the loop waits.
    ASSERT_TRUE(system.write(m::时钟1.windowId, m::时钟1.unitId, intervalProperty, std::int32_t{0}));
    const std::size_t stoppedAt = ticks.size();
    std::this_thread::sleep_for(interval * 3);
    pumpWaiting();
    EXPECT_EQ(ticks.size(), stoppedAt);
}

TEST_F(Win32WindowSystemTest, aNewIntervalStartsANewGridAndTicksKeepComing) {
    int ticks = 0;
    onRaise = [&](std::uint32_t handler) { ticks += handler == code::shotClockTick; };
    ASSERT_TRUE(system.write(m::时钟2.windowId, m::时钟2.unitId, intervalProperty, std::int32_t{1000}));
    ASSERT_TRUE(system.write(m::时钟2.windowId, m::时钟2.unitId, intervalProperty, std::int32_t{30}));
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 5; }));
    EXPECT_EQ(std::get<std::int32_t>(*system.read(m::时钟2.windowId, m::时钟2.unitId, intervalProperty)), 30);
}

// The settings window opened from the settings button's handler: the main window is disabled
// and owns it, the main window's timer keeps ticking in the dialog's loop, and the confirm
// handler's close returns from loadDialog with the main window usable again.
TEST_F(Win32WindowSystemTest, modalDialogDisablesItsOwnerAndReturnsOnceClosed) {
    HWND main = handle(m::self);
    bool returned = false;
    bool mainDisabledInside = false;
    bool ownedByMain = false;
    int ticksInside = 0;
    onRaise = [&](std::uint32_t handler) {
        if (handler == code::settingsButton) {
            ASSERT_TRUE(system.write(m::时钟1.windowId, m::时钟1.unitId, intervalProperty, std::int32_t{20}));
            returned = system.loadDialog(s::id);
        } else if (handler == code::gameClockTick && ++ticksInside == 5) {
            HWND dialog = handle(s::self);
            ASSERT_NE(dialog, nullptr);
            mainDisabledInside = !IsWindowEnabled(main);
            ownedByMain = GetWindow(dialog, GW_OWNER) == main;
            EXPECT_FALSE(system.loadDialog(s::id)) << "open already";
            PostMessageW(handle(s::按钮1), BM_CLICK, 0, 0);
        } else if (handler == code::confirmSettings) {
            system.destroyWindow(s::id);
        }
    };
    PostMessageW(handle(m::按钮6), BM_CLICK, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return returned; }));
    EXPECT_TRUE(mainDisabledInside);
    EXPECT_TRUE(ownedByMain);
    EXPECT_GE(ticksInside, 5);
    EXPECT_EQ(handle(s::self), nullptr);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(std::count(raised.begin(), raised.end(), code::confirmSettings), 1);
}

TEST_F(Win32WindowSystemTest, closingTheDialogByItsFrameCopiesNothingAndReturns) {
    const auto returned = openSettingsThen([&] { PostMessageW(handle(s::self), WM_CLOSE, 0, 0); });
    EXPECT_TRUE(pumpUntil([&] { return *returned; }));
    EXPECT_EQ(std::count(raised.begin(), raised.end(), code::confirmSettings), 0);
    EXPECT_TRUE(IsWindowEnabled(handle(m::self)));
}

TEST_F(Win32WindowSystemTest, closingTheMainWindowByItsFrameEndsTheLoopAndAnyDialog) {
    closeMainWithSettingsOpen([&] { PostMessageW(handle(m::self), WM_CLOSE, 0, 0); });
}

TEST_F(Win32WindowSystemTest, closingTheStartWindowFromTheRuntimeEndsTheLoopAndAnyDialog) {
    closeMainWithSettingsOpen([&] { system.closeStartWindow(); });
}

TEST_F(Win32WindowSystemTest, haltedSystemRaisesNothingMore) {
    system.write(m::时钟1.windowId, m::时钟1.unitId, intervalProperty, std::int32_t{10});
    system.halt();
    SendMessageW(handle(m::按钮1), BM_CLICK, 0, 0);
    std::this_thread::sleep_for(50ms);
    pumpWaiting();
    EXPECT_TRUE(raised.empty());
}

// The message box's text is its one static control with text (the icon's has none).
BOOL CALLBACK noteBoxText(HWND child, LPARAM into) {
    if (_wcsicmp(className(child).c_str(), L"Static") == 0 && !windowText(child).empty())
        *reinterpret_cast<std::wstring*>(into) = windowText(child);
    return TRUE;
}

// A layout the program did not write: only first-event bindings are raised, in stored order;
// a kind without a window and records without property blocks build all the same.
constexpr std::uint32_t keyF2 = 0x01000031; // key_binding.h numbers keys as the settings name them
constexpr std::uint32_t keySpace = 0x20;

// A key message as the keyboard sends it: the scan code, and for a press whether the key was
// down already (the keyboard's repeat).
void postKey(HWND to, WPARAM virtualKey, UINT scanCode, bool press, bool repeat = false) {
    LPARAM flags = 1 | (static_cast<LPARAM>(scanCode) << 16);
    if (!press) flags |= (1 << 30) | (1u << 31);
    if (repeat) flags |= 1 << 30;
    PostMessageW(to, press ? WM_KEYDOWN : WM_KEYUP, virtualKey, flags);
}

class Win32KeysTest : public Win32WindowSystemTest {
protected:
    void SetUp() override {
        Win32WindowSystemTest::SetUp();
        system.setKeyBindings({{{keySpace, 0}, m::id, m::按钮2.unitId}, {{keyF2, 0}, m::id, m::按钮3.unitId}});
    }
    // Runs the program's loop over what has been posted, then ends it from a timer tick, which
    // comes once the queue is empty; `atEnd` runs first, with every window still there.
    void runPosted(std::function<void()> atEnd = {}) {
        onRaise = [this, atEnd = std::move(atEnd)](std::uint32_t handler) {
            if (handler != code::shotClockTick) return;
            if (atEnd) atEnd();
            system.closeStartWindow();
        };
        system.write(m::时钟2.windowId, m::时钟2.unitId, intervalProperty, std::int32_t{30});
        system.runMessageLoop();
    }
    long long raisedOf(std::uint32_t handler) const { return std::count(raised.begin(), raised.end(), handler); }
};

// A bound key clicks its button from the edit box, which never types it; an unbound key types.
TEST_F(Win32KeysTest, aBoundKeyClicksItsButtonAndNoControlGetsIt) {
    HWND box = handle(m::编辑框1);
    postKey(box, VK_SPACE, 0x39, true);
    postKey(box, VK_SPACE, 0x39, false);
    postKey(box, VK_F2, 0x3c, true);
    postKey(box, VK_F2, 0x3c, false);
    postKey(box, 'A', 0x1e, true);
    postKey(box, 'A', 0x1e, false);
    std::wstring typed;
    runPosted([&] { typed = windowText(box); });
    EXPECT_EQ(raisedOf(code::gameClockToggle), 1);
    EXPECT_EQ(raisedOf(code::shotClockToggle), 1);
    EXPECT_EQ(typed, L"a");
}

// A focused button is not clicked by a key bound to another one either.
TEST_F(Win32KeysTest, aFocusedButtonIsNotClickedByABoundKey) {
    HWND settings = handle(m::按钮6);
    postKey(settings, VK_SPACE, 0x39, true);
    postKey(settings, VK_SPACE, 0x39, false);
    runPosted();
    EXPECT_EQ(raisedOf(code::gameClockToggle), 1);
    EXPECT_EQ(raisedOf(code::settingsButton), 0);
}

TEST_F(Win32KeysTest, aHeldKeyClicksOnce) {
    HWND box = handle(m::编辑框1);
    postKey(box, VK_SPACE, 0x39, true);
    for (int i = 0; i < 5; ++i) postKey(box, VK_SPACE, 0x39, true, true);
    postKey(box, VK_SPACE, 0x39, false);
    // A later press is a new one: messages carry the time they were posted at.
    Sleep(50);
    postKey(box, VK_SPACE, 0x39, true);
    postKey(box, VK_SPACE, 0x39, false);
    runPosted();
    EXPECT_EQ(raisedOf(code::gameClockToggle), 2) << "two presses, however long the first was held";
}

// With the settings window up, a bound key does nothing, there or in the main window.
TEST_F(Win32KeysTest, noBoundKeyWorksWhileTheSettingsWindowIsUp) {
    bool posted = false;
    const auto returned = openSettingsThen([&] {
        if (std::exchange(posted, true)) return;
        for (HWND to : {handle(s::按钮1), handle(m::编辑框1)}) {
            postKey(to, VK_SPACE, 0x39, true);
            postKey(to, VK_SPACE, 0x39, false);
            Sleep(50); // two presses, not one held
        }
        PostMessageW(handle(s::self), WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(pumpUntil([&] { return *returned; }));
    EXPECT_EQ(raisedOf(code::gameClockToggle), 0);
    EXPECT_EQ(raisedOf(code::confirmSettings), 0);
}

BOOL CALLBACK noteKeyTips(HWND window, LPARAM into) {
    if (_wcsicmp(className(window).c_str(), TOOLTIPS_CLASSW) == 0) *reinterpret_cast<HWND*>(into) = window;
    return TRUE;
}

TEST_F(Win32KeysTest, eachBoundButtonsTooltipNamesItsKeys) {
    HWND tips = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), noteKeyTips, reinterpret_cast<LPARAM>(&tips));
    ASSERT_NE(tips, nullptr);
    const struct {
        runtime::ControlRef button;
        const wchar_t* tip;
    } cases[] = {{m::按钮2, L"快捷键：Space"}, {m::按钮3, L"快捷键：F2"}, {m::按钮1, L""}};
    for (const auto& c : cases) {
        wchar_t text[80] = {};
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = handle(m::self);
        tool.uId = reinterpret_cast<UINT_PTR>(handle(c.button));
        tool.lpszText = text;
        SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
        EXPECT_EQ(std::wstring(text), c.tip) << c.button.unitId;
    }
}

// The keys the settings can name reach the key rules as the same key from the keyboard.
TEST(Win32KeyMessages, virtualKeysAreTheKeysTheSettingsName) {
    const struct {
        const char* name;
        WPARAM virtualKey;
        bool extended;
    } cases[] = {{"F1", VK_F1, false},       {"F5", VK_F5, false},       {"F12", VK_F12, false},
                 {"Space", VK_SPACE, false}, {"G", 'G', false},          {"7", '7', false},
                 {"7", VK_NUMPAD7, false},   {"Esc", VK_ESCAPE, false},  {"Return", VK_RETURN, false},
                 {"Enter", VK_RETURN, true}, {"PgDown", VK_NEXT, false}, {"Del", VK_DELETE, true}};
    for (const auto& c : cases) {
        const auto parsed = parseKeys(c.name);
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(win32::keyOfVirtualKey(c.virtualKey, c.extended), parsed->front().key) << c.name;
    }
    EXPECT_EQ(win32::keyOfVirtualKey(VK_SHIFT, false), 0u) << "a modifier alone is no key";
}

TEST(Win32WindowSystemLayouts, oddRecordsBuildAndOnlyFirstEventBindingsAreRaised) {
    using namespace image;
    Window w;
    w.windowId = 7;
    w.units.push_back(ui::unit(1, typeId::window, "", {0, 0, 200, 100}, unitFlag::visible));
    UnitRecord button = ui::unit(2, typeId::button, "b", {0, 0, 50, 20}, unitFlag::visible);
    button.bindings = {{0, 0x30}, {1, 0x40}, {0, 0x10}};
    w.units.push_back(button);
    w.units.push_back(ui::unit(3, 0x10099, "unknown", {0, 30, 50, 20}, unitFlag::visible));
    w.units.push_back(ui::unit(4, typeId::label, "bare", {60, 0, 50, 20}, unitFlag::visible));
    w.units.push_back(ui::unit(5, typeId::timer, "idle", {0, 0, 0, 0}, 0));
    const std::vector<Window> forms{w};
    std::vector<std::uint32_t> raised;
    WindowSystem system(forms, EventSink{[&](std::uint32_t h) { raised.push_back(h); }, {}});
    ASSERT_TRUE(system.loadStartWindow(7));
    EXPECT_EQ(windowText(widgetFor(system, 7, 1)), L"");
    EXPECT_EQ(widgetFor(system, 7, 3), nullptr);
    EXPECT_EQ(windowText(widgetFor(system, 7, 4)), L"");
    EXPECT_EQ(std::get<std::int32_t>(*system.read(7, 5, intervalProperty)), 0);
    SendMessageW(widgetFor(system, 7, 2), BM_CLICK, 0, 0);
    EXPECT_EQ(raised, (std::vector<std::uint32_t>{0x30, 0x10}));
    EXPECT_FALSE(system.loadWindow(8));
    EXPECT_FALSE(system.loadDialog(8));
    EXPECT_FALSE(system.ownUnitId(8));
    EXPECT_EQ(system.ownUnitId(7), 1u);
}

TEST(Win32RuntimeErrorBox, showsTheReportAndReturnsOnceClosed) {
    std::wstring seen;
    std::thread closer([&] {
        for (int i = 0; i < 500; ++i) {
            if (HWND box = FindWindowW(L"#32770", L"运行时错误")) {
                EnumChildWindows(box, noteBoxText, reinterpret_cast<LPARAM>(&seen));
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
    });
    WindowSystem::showRuntimeError(6, 0x2900, 3);
    closer.join();
    EXPECT_EQ(seen, L"runtime error 6 in routine 0x2900 at position 3");
}

} // namespace
} // namespace corelib
