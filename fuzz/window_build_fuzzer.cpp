// Windows built on Qt's offscreen platform from whatever form data the layout reader accepts:
// every window opens with one live widget for each visual control and a timer for each timer,
// each text control shows its stored text, and closing takes them all away again.
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "corelib/qt/text_codec.h"
#include "corelib/qt/native_handle.h"
#include "corelib/window_system.h"
#include "fuzz/finding.h"
#include "image/window_layout_reader.h"

using fuzzing::requireHolds;
namespace typeId = image::typeId;

namespace {

// The runtime refuses windows it cannot show before it builds any; this harness keeps to the
// showable ones itself, so that it exercises building rather than the display's memory.
bool showable(const image::UnitRecord& unit) {
    constexpr std::int32_t farthest = 20000, largest = 4000;
    if (unit.left < -farthest || unit.left > farthest || unit.top < -farthest || unit.top > farthest) return false;
    if (unit.width < 0 || unit.width > largest || unit.height < 0 || unit.height > largest) return false;
    const std::optional<image::FontBlock>* font = nullptr;
    if (const auto* p = std::get_if<image::LabelProperties>(&unit.properties))
        font = &p->font;
    else if (const auto* p = std::get_if<image::ButtonProperties>(&unit.properties))
        font = &p->font;
    else if (const auto* p = std::get_if<image::EditBoxProperties>(&unit.properties))
        font = &p->font;
    return !font || !*font ||
           ((*font)->height > -1000 && (*font)->height < 1000 && (*font)->width > -1000 && (*font)->width < 1000);
}

bool isVisual(std::uint32_t type) {
    return type == typeId::label || type == typeId::transparentLabel || type == typeId::editBox ||
           type == typeId::button || type == typeId::spinner;
}

QApplication* application = nullptr;

void checkWindow(corelib::WindowSystem& system, const image::Window& form) {
    requireHolds(system.loadWindow(form.windowId), "a window with records opens");
    QWidget* window = widgetFor(system, form.windowId, form.self().unitId);
    requireHolds(window != nullptr && window->isWindow(), "the window's own record names its window");

    // A unit id names the last control built for it; kinds the window system does not know are
    // left out.
    std::map<std::uint32_t, const image::UnitRecord*> byId;
    for (std::size_t i = 1; i < form.units.size(); ++i)
        if (form.units[i].unitId != form.self().unitId &&
            (isVisual(form.units[i].typeId) || form.units[i].typeId == typeId::timer))
            byId[form.units[i].unitId] = &form.units[i];
    for (const auto& [unitId, unit] : byId) {
        QWidget* widget = widgetFor(system, form.windowId, unitId);
        if (isVisual(unit->typeId))
            requireHolds(widget != nullptr && widget->window() == window,
                         "every visual control has a widget in its window");
        else
            requireHolds(widget == nullptr, "a timer has no widget");
        // A timer's interval and a label's or box's text are property 8, a button's caption 10.
        const std::uint32_t property = unit->typeId == typeId::button ? 10 : 8;
        const auto type = system.typeOf(form.windowId, unitId, property);
        if (unit->typeId == typeId::timer) {
            const auto interval = system.read(form.windowId, unitId, property);
            requireHolds(interval && std::holds_alternative<std::int32_t>(*interval), "a timer has an interval");
        } else if (type == corelib::PropertyType::text) {
            const auto text = system.read(form.windowId, unitId, property);
            requireHolds(text && std::holds_alternative<std::string>(*text), "a text control has a text");
            // Whatever was stored shows, and reads back as what is shown.
            const QString shown = corelib::textFromGbk(std::get<std::string>(*text));
            requireHolds(corelib::textFromGbk(corelib::gbkFromText(shown)) == shown, "a shown text reads back");
        }
    }
}

} // namespace

// Qt keeps state for the whole process; made before the first input, it is not that input's leak.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    application = new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto forms = image::readWindowLayouts(std::span<const std::uint8_t>(data, size));
    if (!forms) return 0;
    for (const auto& form : *forms)
        for (const auto& unit : form.units)
            if (!showable(unit)) return 0;

    std::vector<QPointer<QWidget>> built;
    {
        corelib::WindowSystem system(*forms,
                                     corelib::EventSink{[](std::uint32_t) {}, [](std::uint32_t, std::int32_t) {}});
        std::set<std::uint32_t> seen;
        for (const auto& form : *forms) {
            // An id names its first window; one without records is not a window.
            if (!seen.insert(form.windowId).second) continue;
            if (form.units.empty()) {
                requireHolds(!system.loadWindow(form.windowId), "a window without records does not open");
                continue;
            }
            checkWindow(system, form);
            for (const auto& unit : form.units)
                if (QWidget* widget = widgetFor(system, form.windowId, unit.unitId)) built.emplace_back(widget);
        }
        QCoreApplication::processEvents();
        system.closeAll();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& widget : built) requireHolds(widget.isNull(), "closing every window destroys its widgets");
    return 0;
}
