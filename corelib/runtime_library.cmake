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
if(WIN32)
  target_sources(corelib_rtn PRIVATE win32/toolkit.cpp)
  target_compile_definitions(corelib_rtn PRIVATE "KORVANE_EXPORT=__declspec(dllexport)")
  # No import library: only the launcher loads it, by name.
  set_target_properties(corelib_rtn PROPERTIES IMPORT_PREFIX "" IMPORT_SUFFIX ".rtn.a")
else()
  target_sources(corelib_rtn PRIVATE qt/toolkit.cpp qt/display_check.cpp)
  set_target_properties(corelib_rtn PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(corelib_rtn PRIVATE "KORVANE_EXPORT=__attribute__((visibility(\"default\")))")
  target_link_libraries(corelib_rtn PRIVATE korvane_icon_resources Qt6::Widgets)
endif()
target_link_options(corelib_rtn PRIVATE -Wl,--no-undefined)
