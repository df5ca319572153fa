#pragma once

namespace app {

// The program's main: sets up, shows the main window, runs the message loop, ends with 0.
void entryRoutine();

// Runs once when the program ends.
void shutDownRoutine();

// A new closed port object in `serial::portObject()`.
void createPortObject();

// The start-up steps before the first window, apart from registering the shut-down routine.
void setGlobals();

} // namespace app
