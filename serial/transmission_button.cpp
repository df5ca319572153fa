#include "transmission_button.h"

#include "port_object.h"
#include "runtime/generic_routines.h"
#include "runtime/services.h"
#include "ui/window_ids.h"

namespace serial {
namespace {
constexpr std::int32_t sendInterval = 100; // one frame per 100 ms
} // namespace

using namespace ui::mainWindow;
using runtime::Property;

void transmissionButtonClicked() {
    auto caption = runtime::readText(按钮5, Property::caption);
    auto& port = portObject();
    if (runtime::textEquals(caption.c_str(), captionStart)) {
        // The box text goes in as typed; the platform accepts only real port numbers.
        auto number = runtime::readText(编辑框1, Property::text);
        auto name = runtime::concatText({portPrefix, number.c_str()});
        const char* nameText = name.c_str();
        // One stop bit: one and a half with eight data bits is refused, which would leave the
        // line at whatever rate it had before.
        port->methods->open(&port, &nameText, linkRate, linkDataBits, stopBits::one, linkParity);
        runtime::writeInteger(时钟3, runtime::interval, sendInterval);
        return;
    }
    port->methods->close(&port);
    runtime::writeText(按钮5, Property::caption, captionStart);
    runtime::writeInteger(时钟3, runtime::interval, 0);
}

} // namespace serial
