// The program's one serial port object, created at start-up before any window exists.
#pragma once

#include "serial_port.h"

namespace serial {

SerialPort*& portObject();

} // namespace serial
