# Library commands that need no window system: shared by the runtime library and the headless
# runtime the tests use.
add_library(korvane_commands STATIC library_commands.cpp dll_command_table.cpp program_loader.cpp)
korvane_folder_headers(korvane_commands corelib)
target_link_libraries(korvane_commands PUBLIC korvane_platform korvane_image korvane_runtime)

# The runtime library itself, loaded by the launcher as corelib.rtn from beside the executable.
add_library(corelib_rtn SHARED runtime_library.cpp handler_times.cpp display_check.cpp desktop_notifications.cpp)
set_target_properties(corelib_rtn PROPERTIES
  OUTPUT_NAME corelib PREFIX "" SUFFIX ".rtn"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(corelib_rtn PRIVATE korvane_icon_resources korvane_window_system korvane_commands korvane_image korvane_runtime Qt6::Widgets Qt6::DBus)
target_link_options(corelib_rtn PRIVATE -Wl,--no-undefined)
