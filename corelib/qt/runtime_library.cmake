# The runtime library on Qt (included by corelib/runtime_library.cmake): the application object, the
# display check and the icon; every symbol hidden but GetNewSock.
target_sources(corelib_rtn PRIVATE ${CMAKE_CURRENT_LIST_DIR}/toolkit.cpp ${CMAKE_CURRENT_LIST_DIR}/display_check.cpp)
set_target_properties(corelib_rtn PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_compile_definitions(corelib_rtn PRIVATE "KORVANE_EXPORT=__attribute__((visibility(\"default\")))")
target_link_libraries(corelib_rtn PRIVATE korvane_icon_resources Qt6::Widgets)
