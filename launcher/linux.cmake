# The error box, loaded by the platform's failure report (platform/linux/error_box_library.h) only
# when the launcher cannot start the runtime.
add_library(korvane_error_box MODULE error_box/error_box.cpp)
set_target_properties(korvane_error_box PROPERTIES
  OUTPUT_NAME korvane-error-box PREFIX "" SUFFIX ".so"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(korvane_error_box PRIVATE Qt6::Widgets)
# The header it implements, without linking the platform library into the box.
target_include_directories(korvane_error_box PRIVATE $<TARGET_PROPERTY:korvane_platform,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_options(korvane_error_box PRIVATE -Wl,--no-undefined)
add_dependencies(korvane-timer korvane_error_box)

# Installed together in one private folder, since the launcher looks beside its own real file;
# bin/ gets a relative symlink to it.
install(TARGETS korvane-timer corelib_rtn korvane_error_box
  RUNTIME DESTINATION lib/korvane-timer
  LIBRARY DESTINATION lib/korvane-timer PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bin-link)
file(CREATE_LINK ../lib/korvane-timer/korvane-timer ${CMAKE_CURRENT_BINARY_DIR}/bin-link/korvane-timer SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/bin-link/korvane-timer DESTINATION bin)
