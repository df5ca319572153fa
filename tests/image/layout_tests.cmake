# The window-layout reader and writer, over the layouts the program declares.
korvane_test(window_layout_test image/window_layout_test.cpp image/window_layout_errors_test.cpp LIBRARIES korvane_ui)
