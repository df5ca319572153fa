/*
 * Turns the five clock displays into a scoreboard frame and writes it to the serial port object.
 * Each value is read as decimal text, clamped to 0–255 and made into at least two hexadecimal
 * digits. The fields are joined into the frame text, which is stored in 标签1, read back and
 * converted to bytes for the port. transmissionTick then matches 按钮5's caption and 时钟3 to the
 * port's open state.
 */
#include "frame.h"

#include "hex_text.h"
#include "runtime/commands.h"
#include "runtime/generic_routines.h"
#include "runtime/services.h"
#include "serial/port_object.h"
#include "serial/transmission_button.h"
#include "ui/window_ids.h"

namespace links {
namespace {

using namespace ui::mainWindow;
using runtime::Property;

using frameText::separator;

} // namespace

runtime::OwnedText frameField(const char* decimalText) {
    auto value = runtime::command::textToInt64(decimalText);
    // Clamped so that each field stays one byte: "300" becomes FF and "-4" becomes 00.
    if (value > 0xFF) value = 0xFF;
    if (value < 0) value = 0;
    auto digits = integerToHexText(value);
    // integerToHexText drops leading zeros, so 7 gives "7", padded here to "07".
    if (runtime::command::textLength(digits.get()) == 1)
        return runtime::concatText({frameText::fieldPadding, digits.c_str()});
    return digits;
}

void buildAndSendFrame() {
    auto minutes = runtime::readText(节分, Property::text);
    auto seconds = runtime::readText(节秒, Property::text);
    auto shotSeconds = runtime::readText(进攻秒, Property::text);
    auto shotTenths = runtime::readText(进攻跑秒, Property::text);
    auto tenths = runtime::readText(节跑秒, Property::text);
    // Shot-clock tenths then game-clock tenths, read as one decimal number: 6 and 3 give 63.
    auto combined = runtime::concatText({shotTenths.c_str(), tenths.c_str()});

    auto secondsField = frameField(seconds.c_str());
    auto minutesField = frameField(minutes.c_str());
    auto tenthsField = frameField(combined.c_str());
    auto shotField = frameField(shotSeconds.c_str());
    auto frameText =
        runtime::concatText({frameText::prefix, secondsField.c_str(), separator, minutesField.c_str(), separator,
                             tenthsField.c_str(), separator, shotField.c_str(), frameText::suffix});

    runtime::writeText(标签1, Property::text, frameText.c_str());
    // The bytes come from 标签1's text as read back, not from the composed text directly.
    auto stored = runtime::readText(标签1, Property::text);
    const char* storedText = stored.c_str();
    auto bytes = hexTextToBytes(storedText);
    auto& port = serial::portObject();
    runtime::ByteSetRef frame = bytes.get();
    port->methods->write(&port, &frame);
}

void transmissionTick() {
    buildAndSendFrame();
    auto& port = serial::portObject();
    // The port's state after the write decides the caption; a closed port also sets 时钟3's interval
    // to 0.
    if (port->methods->isOpen(&port)) {
        runtime::writeText(按钮5, Property::caption, serial::captionStop);
        return;
    }
    runtime::writeText(按钮5, Property::caption, serial::captionStart);
    runtime::writeInteger(时钟3, runtime::interval, 0);
}

} // namespace links
