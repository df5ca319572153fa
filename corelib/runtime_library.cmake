# Library commands that need no window system: shared by the runtime library and the headless
# runtime the tests use.
add_library(korvane_commands STATIC library_commands.cpp dll_command_table.cpp program_loader.cpp)
korvane_folder_headers(korvane_commands corelib)
target_link_libraries(korvane_commands PUBLIC korvane_platform korvane_image korvane_runtime)

# The runtime library itself, loaded by the launcher as corelib.rtn from beside the executable:
# the shared runtime and session, and this build's toolkit and notices. GetNewSock is its one export.
add_library(corelib_rtn SHARED runtime_library.cpp)
set_target_properties(corelib_rtn PROPERTIES OUTPUT_NAME corelib PREFIX "" SUFFIX ".rtn")
target_link_libraries(corelib_rtn PRIVATE korvane_session korvane_user_notices korvane_window_system korvane_commands
  korvane_image korvane_runtime)
# What the toolkit adds: its start, the export marking and how the library is linked.
include(${KORVANE_TOOLKIT_DIR}/runtime_library.cmake)
target_link_options(corelib_rtn PRIVATE -Wl,--no-undefined)
