# ---- korvane_window_system on Win32: windows, controls, timers and the message loop ----
# The seven-segment digit font rides in the library and is registered for the process alone.
set(KORVANE_DIGIT_FONT_FILE /usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf)
if(NOT EXISTS ${KORVANE_DIGIT_FONT_FILE})
  message(FATAL_ERROR "${KORVANE_DIGIT_FONT_FILE} is missing: install fonts-dseg")
endif()
configure_file(win32/digit_font.S.in ${CMAKE_CURRENT_BINARY_DIR}/win32/digit_font.S @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/win32/digit_font.S
  PROPERTIES OBJECT_DEPENDS ${KORVANE_DIGIT_FONT_FILE})
add_library(korvane_window_system STATIC
  win32/window_system.cpp
  win32/control_windows.cpp
  win32/tick_timer.cpp
  win32/wide_text.cpp
  win32/digit_font.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/win32/digit_font.S
  deadline_schedule.cpp
  event_dispatch.cpp
)
korvane_folder_headers(korvane_window_system corelib)
target_compile_definitions(korvane_window_system PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(korvane_window_system PUBLIC korvane_image korvane_runtime comctl32 gdi32 user32)
# ---- end korvane_window_system ----
