/*
 * Holds the program's one port object pointer, null until set.
 */
#include "port_object.h"

namespace serial {

SerialPort*& portObject() {
    static SerialPort* object = nullptr;
    return object;
}

} // namespace serial
