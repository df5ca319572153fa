# The Windows build (cross-built with cmake/mingw-w64-i686.cmake) around the shared folders: the
# .exe's resources, the image writer, the tests under Wine, the zip and the installer. No Qt here.

include(resources/windows/resources.cmake)
add_subdirectory(tools/image_writer)

if(KORVANE_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
  add_subdirectory(tests/corelib/win32)
endif()

# The zip a user unpacks anywhere: the executable and, once built, the runtime library beside it,
# without their debugging information.
set(KORVANE_ZIP ${CMAKE_BINARY_DIR}/korvane-timer-${PROJECT_VERSION}-win32.zip)
set(KORVANE_SHIPPED korvane-timer)
if(TARGET corelib_rtn)
  list(APPEND KORVANE_SHIPPED corelib_rtn)
endif()
set(KORVANE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(strip_commands)
set(shipped_names)
foreach(target IN LISTS KORVANE_SHIPPED)
  list(APPEND strip_commands COMMAND ${CMAKE_STRIP} --strip-debug -o ${KORVANE_PACKAGE_DIR}/$<TARGET_FILE_NAME:${target}>
       $<TARGET_FILE:${target}>)
  list(APPEND shipped_names $<TARGET_FILE_NAME:${target}>)
endforeach()
add_custom_command(OUTPUT ${KORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KORVANE_PACKAGE_DIR} ${KORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANE_PACKAGE_DIR}
  ${strip_commands}
  COMMAND ${CMAKE_COMMAND} -E chdir ${KORVANE_PACKAGE_DIR} ${CMAKE_COMMAND} -E tar cf ${KORVANE_ZIP} --format=zip -- ${shipped_names}
  DEPENDS ${KORVANE_SHIPPED}
  COMMENT "Packing korvane-timer-${PROJECT_VERSION}-win32.zip")
add_custom_target(windows_zip ALL DEPENDS ${KORVANE_ZIP})

# The installer of the same files.
add_subdirectory(installer)
