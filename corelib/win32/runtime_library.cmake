# The runtime library on Win32 (included by corelib/runtime_library.cmake): a DLL with GetNewSock
# exported and no import library, since only the launcher loads it, by name.
target_sources(corelib_rtn PRIVATE ${CMAKE_CURRENT_LIST_DIR}/toolkit.cpp)
target_compile_definitions(corelib_rtn PRIVATE "KORVANE_EXPORT=__declspec(dllexport)")
set_target_properties(corelib_rtn PROPERTIES IMPORT_PREFIX "" IMPORT_SUFFIX ".rtn.a")
